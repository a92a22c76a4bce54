<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>about</name>
    <message>
        <source>このゲームはフリーソフトです。送金はいりません。

【遊び方】
「ファイル」→「ゲームスタート」でレースが始まります。
Start ボタンでスロットが回り、もう一度押すと止まります。
矢印の指す数だけ進みます。先にゴールした方の勝ち！
体力が 0 になると腹ぺこで、進める数が半分になります。
「プレイヤー登録」でコンピューター対戦や名前の変更を。

【データファイル】ゲームを起動したフォルダから読みます
map.ybd すごろく盤&#x3000;haikei.ymd マスの絵
sapolu.ycd / kirande.ycd プレイヤー１・２のキャラ
title.bmp タイトル絵&#x3000;effect01/02.wav 足音
marupeko-pack で自分だけのキャラや盤を作れます。

絵・音・盤面・プログラム：まるぺこ制作チーム</source>
        <translation>This game is free software. No payment needed.

[How to play]
File → Start game starts a race.
The Start button spins the reel; press it again to stop.
Walk as many squares as the arrow points to. First to the goal wins!
At 0 HP you are starving and walk half as far.
Players: play against the computer, or change names.

[Data files] read from the folder the game starts in
map.ybd the board   haikei.ymd the squares&apos; pictures
sapolu.ycd / kirande.ycd players 1 and 2
title.bmp the title picture   effect01/02.wav footsteps
Make characters and boards of your own with marupeko-pack.

Pictures, sounds, board and program: the Marupeko team</translation>
    </message>
    <message>
        <source>まるぺこ</source>
        <translation>Marupeko</translation>
    </message>
    <message>
        <source>すごろく かけっこ レース</source>
        <translation>A board game footrace</translation>
    </message>
    <message>
        <source>作&#x3000;まるぺこ制作チーム</source>
        <translation>By the Marupeko team</translation>
    </message>
    <message>
        <source>絵も音も盤面も、みんな手作りです</source>
        <translation>Pictures, sounds, board: all handmade</translation>
    </message>
    <message>
        <source>新しいキャラや盤は marupeko-pack で作れます</source>
        <translation>New characters and boards: marupeko-pack</translation>
    </message>
</context>
<context>
    <name>access</name>
    <message>
        <source>タイトル</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>ログ</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>盤</source>
        <translation>Board</translation>
    </message>
    <message>
        <source>プレイヤー１の状態</source>
        <translation>Player 1&apos;s status</translation>
    </message>
    <message>
        <source>プレイヤー２の状態</source>
        <translation>Player 2&apos;s status</translation>
    </message>
    <message>
        <source>プレイヤー１の名前</source>
        <translation>Player 1&apos;s name</translation>
    </message>
    <message>
        <source>プレイヤー２の名前</source>
        <translation>Player 2&apos;s name</translation>
    </message>
    <message>
        <source>プレイヤー１の顔</source>
        <translation>Player 1&apos;s face</translation>
    </message>
    <message>
        <source>プレイヤー２の顔</source>
        <translation>Player 2&apos;s face</translation>
    </message>
    <message>
        <source>盤：%1の勝ち</source>
        <translation>Board: %1 wins</translation>
    </message>
    <message>
        <source>盤：%1の番</source>
        <translation>Board: %1&apos;s turn</translation>
    </message>
    <message>
        <source>%1は%2マス目、%3は%4マス目</source>
        <translation>%1 on square %2, %3 on square %4</translation>
    </message>
    <message>
        <source>スロット</source>
        <translation>Reel</translation>
    </message>
    <message>
        <source>リール</source>
        <translation>Reel digits</translation>
    </message>
    <message>
        <source>矢印</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>スロットを回すプレイヤー</source>
        <translation>The player at the reel</translation>
    </message>
    <message>
        <source>リールを回す・止める</source>
        <translation>Spin or stop the reel</translation>
    </message>
    <message>
        <source>コンピューターの番</source>
        <translation>The computer&apos;s turn</translation>
    </message>
    <message>
        <source>少し待ってね</source>
        <translation>Just a moment</translation>
    </message>
</context>
<context>
    <name>board</name>
    <message>
        <source> 一時停止 </source>
        <translation> Paused </translation>
    </message>
    <message>
        <source> 一時停止（%1） </source>
        <translation> Paused (%1) </translation>
    </message>
</context>
<context>
    <name>keys</name>
    <message>
        <source>早送り（×4）入</source>
        <translation>Fast play (×4) on</translation>
    </message>
    <message>
        <source>早送り 切</source>
        <translation>Fast play off</translation>
    </message>
    <message>
        <source>足音 切</source>
        <translation>Footsteps off</translation>
    </message>
    <message>
        <source>足音 入</source>
        <translation>Footsteps on</translation>
    </message>
    <message>
        <source>日本語</source>
        <translation>English</translation>
    </message>
    <message>
        <source>ネットワーク対戦の速さは部屋を作った側が決めます</source>
        <translation>Over a network, the host chooses the pace</translation>
    </message>
</context>
<context>
    <name>menu</name>
    <message>
        <source>やり直す</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>タイトルへ戻る</source>
        <translation>Back to title</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Return か Space でゲームスタート&#x3000;F1 でキーの一覧</source>
        <translation>Return or Space to start   F1 for the keys</translation>
    </message>
    <message>
        <source>データ読み込み中</source>
        <translation>Loading data</translation>
    </message>
    <message>
        <source>少し待ってね</source>
        <translation>Just a moment</translation>
    </message>
    <message>
        <source> リプレイ </source>
        <translation> Replay </translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>キャラ登録</source>
        <translation>Characters</translation>
    </message>
    <message>
        <source>プレイヤー１</source>
        <translation>Player 1</translation>
    </message>
    <message>
        <source>プレイヤー２</source>
        <translation>Player 2</translation>
    </message>
    <message>
        <source>プレイヤー登録</source>
        <translation>Players</translation>
    </message>
    <message>
        <source>ゲームスタート</source>
        <translation>Start game</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About</translation>
    </message>
    <message>
        <source>送金方法</source>
        <translation>How to pay</translation>
    </message>
</context>
<context>
    <name>messages</name>
    <message>
        <source>
&#x3000;プレイヤー１：</source>
        <translation>
  Player 1: </translation>
    </message>
    <message>
        <source>
&#x3000;プレイヤー２：</source>
        <translation>
  Player 2: </translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>
（%1）</source>
        <translation>
(%1)</translation>
    </message>
    <message>
        <source>次のファイルがないか使えないので、レースを始められません。</source>
        <translation>These files are missing or cannot be used, so no race can start:</translation>
    </message>
    <message>
        <source>
ゲームを起動したフォルダにファイルを置いてから、もう一度起動してね。</source>
        <translation>
Put them in the folder the game starts in, then start it again.</translation>
    </message>
    <message>
        <source>次のファイルは使えませんでした。</source>
        <translation>These files could not be used:</translation>
    </message>
    <message>
        <source>
ゲームはこのまま遊べます。</source>
        <translation>
The game can still be played.</translation>
    </message>
    <message>
        <source>前に登録したキャラクターのファイルが見つからないので、今回は元のキャラクターで遊びます。</source>
        <translation>A character file registered before is not there, so this time the original character plays:</translation>
    </message>
    <message>
        <source>
登録はそのままです。ファイルが戻れば、次の起動から使います。</source>
        <translation>
It stays registered: once the file is back, the next start uses it.</translation>
    </message>
    <message>
        <source>前に登録したキャラクターのファイルが使えないので、登録を外しました。</source>
        <translation>A character file registered before can no longer be used, so it is no longer registered:</translation>
    </message>
    <message>
        <source>
そのプレイヤーは元のキャラクターのままです。</source>
        <translation>
That player keeps the original character.</translation>
    </message>
    <message>
        <source>レースを始められません。次のファイルがないか使えません。</source>
        <translation>The race cannot start. These files are missing or cannot be used:</translation>
    </message>
    <message>
        <source>（プレイヤー１）</source>
        <translation> (player 1)</translation>
    </message>
    <message>
        <source>（プレイヤー２）</source>
        <translation> (player 2)</translation>
    </message>
    <message>
        <source>このリプレイは記録どおりに進みませんでした。
%1ターン目から違う進み方をしています。
（%2）</source>
        <translation>This replay did not go as recorded.
From turn %1 on, it went another way.
(%2)</translation>
    </message>
    <message>
        <source>
このファイルはリプレイとして再生できません。
（%1）</source>
        <translation>
This file cannot be played as a replay.
(%1)</translation>
    </message>
    <message>
        <source>このリプレイは再生できません。</source>
        <translation>This replay cannot be played.</translation>
    </message>
    <message>
        <source>ファイルがありません</source>
        <translation>the file is not there</translation>
    </message>
    <message>
        <source>キャラクターファイルではありません</source>
        <translation>not a character file</translation>
    </message>
    <message>
        <source>ファイルが壊れているか、このゲームの形に合っていません</source>
        <translation>the file is damaged or not in this game&apos;s form</translation>
    </message>
    <message>
        <source>%1を開けませんでした。
%2。</source>
        <translation>Could not open %1:
%2.</translation>
    </message>
    <message>
        <source>
%1。</source>
        <translation>
(%1)</translation>
    </message>
    <message>
        <source>

キャラクターは今のままです。</source>
        <translation>

The character stays as it was.</translation>
    </message>
    <message>
        <source>もう起動してるって(^^;)</source>
        <translation>The game is already running (^^;)</translation>
    </message>
    <message>
        <source>キャラクターファイルを開く</source>
        <translation>Open a character file</translation>
    </message>
    <message>
        <source>キャラクターファイル (*.ycd)</source>
        <translation>Character files (*.ycd)</translation>
    </message>
    <message>
        <source>前のレースの記録が読めないので、捨てました。</source>
        <translation>The last race&apos;s record could not be read, so it was dropped.</translation>
    </message>
    <message>
        <source>前のレースが途中で終わっています。続きから遊びますか？</source>
        <translation>The last race was left unfinished. Continue it?</translation>
    </message>
    <message>
        <source>続きから</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>捨てる</source>
        <translation>Drop it</translation>
    </message>
</context>
<context>
    <name>net</name>
    <message>
        <source>ネットワーク対戦</source>
        <translation>Race over a network</translation>
    </message>
    <message>
        <source>部屋を作る</source>
        <translation>Host a race</translation>
    </message>
    <message>
        <source>相手のアドレス（アドレス:ポート も可）</source>
        <translation>The other player’s address (or address:port)</translation>
    </message>
    <message>
        <source>参加する</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>アドレスか、アドレス:ポート（1〜65535）を入れてね</source>
        <translation>Type an address, or address:port (1 to 65535)</translation>
    </message>
    <message>
        <source>相手と決めたレースを始められません。</source>
        <translation>The race agreed with the other player cannot start.</translation>
    </message>
    <message>
        <source>ポート %1 で待てません。
（%2）</source>
        <translation>Cannot wait on port %1.
(%2)</translation>
    </message>
    <message>
        <source>%1（ポート %2）には誰もいません。
（%3）</source>
        <translation>Nobody is at %1 (port %2).
(%3)</translation>
    </message>
    <message>
        <source>%1（ポート %2）には誰もいません。</source>
        <translation>Nobody is at %1 (port %2).</translation>
    </message>
    <message>
        <source>ポート %1 で参加する人を待っています（%2 から）
Esc でやめる</source>
        <translation>Waiting on port %1 for a player to join (since %2)
Esc to stop</translation>
    </message>
    <message>
        <source>%1（ポート %2）につないでいます（%3 から）
Esc でやめる</source>
        <translation>Connecting to %1 (port %2) (since %3)
Esc to stop</translation>
    </message>
    <message>
        <source>相手とレースのデータを確かめています（%1 から）</source>
        <translation>Checking the race’s data with the other player (since %1)</translation>
    </message>
    <message>
        <source>%1 を待っています（%2 から、%3 秒）</source>
        <translation>Waiting for %1 (since %2, %3 s)</translation>
    </message>
    <message>
        <source>
Esc でレースを終える（勝ち負けなし）</source>
        <translation>
Esc to end the race (nobody wins)</translation>
    </message>
    <message>
        <source>聞こえたゲーム（↑↓で選ぶ）</source>
        <translation>Games heard (↑↓ to choose)</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>race</name>
    <message>
        <source>体力</source>
        <translation>HP</translation>
    </message>
    <message>
        <source>スロット</source>
        <translation>Reel</translation>
    </message>
    <message>
        <source>回転速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>矢印位置</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>残りの距離</source>
        <translation>To goal</translation>
    </message>
</context>
<context>
    <name>setup</name>
    <message>
        <source>プレイヤー１</source>
        <translation>Player 1</translation>
    </message>
    <message>
        <source>プレイヤー２</source>
        <translation>Player 2</translation>
    </message>
    <message>
        <source>コンピューター</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>ひと</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>名前の変更</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>体力</source>
        <translation>HP</translation>
    </message>
    <message>
        <source>矢印位置</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>回転間隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>回転幅</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>新たに読み込む</source>
        <translation>Load new…</translation>
    </message>
    <message>
        <source>プレイヤー%1</source>
        <translation>Player %1</translation>
    </message>
</context>
</TS>
