// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/words.h"

#include <array>
#include <cstddef>
#include <vector>

namespace marupeko {
namespace {

// Each row pairs a Word with its two texts. The static asserts below require a row's position to
// equal its id, which lets Text index kWords directly.
struct WordRow {
  Word id;
  const char* japanese;
  const char* english;
};

// English is a native player's words rather than the Japanese word for word,
// and short enough for the room the Japanese has (the log's one line). A
// result mark is one Japanese character; English says it in one word, the
// second mark left empty.
constexpr WordRow kWords[] = {
    {Word::None, "", ""},
    {Word::SquareBack, "{n} マス戻る", "Back {n}"},
    {Word::SquareStamina, "{n} 体力が上がった", "Gained {n} HP"},
    {Word::SquareSlot, "スロットの回転がゆっくりになった", "The reel slowed down"},
    {Word::SquareRest, "一回休み", "Miss a turn"},
    {Word::SquareAdvance, "さらに {n} マス進む", "On {n} more"},
    {Word::SquareGoal, "やったー、ゴールイン", "Yay, made it!"},
    {Word::HungerLine, "腹減った～～(x x)", "So hungry... (x x)"},
    {Word::GoalLine, "やったー＼(^O^)／、ゴーール", "Yay \\(^O^)/ GOAL!"},
    // Three spaces, the word, two ideographic spaces.
    {Word::EndLine, "   しゅうりょう　　", "   The end"},
    {Word::WinMark1, "勝", "WIN"},
    {Word::WinMark2, "ち", ""},
    {Word::LossMark1, "負", "LOSE"},
    {Word::LossMark2, "け", ""},
    {Word::FaultNotAFile, "ふつうのファイルではありません", "not a regular file"},
    {Word::FaultUnreadable, "ファイルを読むことができません", "the file cannot be read"},
    {Word::FaultTooLarge, "ファイルが大きすぎます（{n}MB まで）",
     "the file is too large (up to {n} MB)"},
    {Word::FaultCutShort, "ファイルが途中で切れています", "the file is cut short"},
    {Word::FaultWrongHeader, "このゲームのデータではありません", "not this game's data"},
    {Word::FaultTooManyImages, "絵の数が多すぎます（150 枚まで）", "too many pictures (up to 150)"},
    {Word::FaultWrongImageSize, "絵の大きさが合っていません", "a picture has the wrong size"},
    {Word::FaultImagesTooLarge, "絵が大きすぎます", "the pictures are too large"},
    {Word::FaultRegionsOverlap, "ファイルの中身が重なり合っています", "parts of the file overlap"},
    {Word::FaultRegionsApart, "ファイルの中身がずれています", "parts of the file are out of place"},
    {Word::FaultSheet, "キャラクターの設定が壊れています", "the character's settings are broken"},
    {Word::FaultCharacterValues, "キャラクターのスロットの設定が使えない値です",
     "the character's reel settings cannot be used"},
    {Word::FaultTooManySquares, "マスの数が多すぎます（120 マスまで）",
     "too many squares (up to 120)"},
    {Word::FaultSquareValue, "マスの値が大きすぎます", "a square's value is too large"},
    {Word::FaultUnplayable, "この盤ではレースがゴールできません",
     "no race can reach the goal on this board"},
    {Word::Refused, "{file}はこのゲームには使えないデータです｡",
     "{file} holds data this game cannot use."},
    {Word::NetVersionsDiffer, "ゲームのバージョンが違います（こちら {mine}、相手 {theirs}）",
     "The games' versions differ (this one {mine}, the other {theirs})"},
    {Word::NetProtocolDiffers, "通信の版が違います（こちら {mine}、相手 {theirs}）",
     "The games speak different protocols (this one {mine}, the other {theirs})"},
    {Word::NetSameRole, "両方が部屋を作ったか、両方が参加しようとしています",
     "Both sides are hosting, or both are joining"},
    {Word::NetFileRefused, "相手のデータが使えません（{why}）",
     "The other side's data cannot be used ({why})"},
    {Word::NetDataDiffer, "二台のデータが一致しません（{file}）",
     "The two machines' data differ ({file})"},
    {Word::NetRulesDiffer, "同じバージョン {version} ですが、二台のルールが違います",
     "Both are version {version}, but they play by different rules"},
    {Word::NetChanceBroken, "相手の乱数が約束したものと違います",
     "The other side's share of chance is not the one it promised"},
    {Word::NetBadPeer, "相手から読めない通信が届きました（{why}）",
     "The other side sent something this game cannot read ({why})"},
    {Word::NetSplit, "{turn} ターン目で二台のレースが食い違いました",
     "The two races went different ways at turn {turn}"},
    {Word::NetOtherRefused, "相手がレースを断りました: {why}", "The other side refused: {why}"},
    {Word::NetOtherLeft, "相手がいなくなりました", "The other side left"},
};

// This fails to compile when a Word is added without a row.
static_assert(std::size(kWords) == std::size_t(Word::Count), "one row per word");
// Being constexpr, this check runs at compile time, so rows out of order stop the build.
constexpr bool InOrder() {
  for (std::size_t i = 0; i < std::size(kWords); ++i)
    if (kWords[i].id != Word(i)) return false;
  return true;
}
static_assert(InOrder(), "rows in the order of their ids");

// Every call of Text(Word) reads this value, so changing it changes every later text. It has no
// locking.
Language current = Language::Japanese;

}  // namespace

void SetLanguage(Language language) {
  current = language;
}

Language CurrentLanguage() {
  return current;
}

// Any id past the table, such as Word::Count, gives an empty text rather than a read beyond
// kWords. The pointers returned are string literals, so they stay valid for the whole program.
const char* Text(Word word, Language language) {
  const std::size_t i = std::size_t(word);
  if (i >= std::size(kWords)) return "";
  return language == Language::English ? kWords[i].english : kWords[i].japanese;
}

const char* Text(Word word) {
  return Text(word, current);
}

// This is the one-pair form, with the same first-occurrence rule as the list form.
std::string TextWith(Word word, const char* key, const std::string& value) {
  return TextWith(word, {{key, value}});
}

// The text is scanned byte by byte. At each position, each pair not yet used is tried in order: a
// match appends the value and skips the mark, otherwise one byte is copied. With
// {{"mine","A"},{"theirs","B"}}, English NetVersionsDiffer ends "(this one A, the other B)". A key
// the text lacks is dropped silently.
std::string TextWith(Word word, std::initializer_list<std::pair<const char*, std::string>> values) {
  // Read from the word's own text, so that a value that holds "{key}" (a
  // name the other side sent) is never taken for a key.
  const std::string text = Text(word);
  std::string out;
  // There is one flag per pair, indexed like `values`. Each pair replaces at most one mark, so a
  // second "{n}" stays literal, and two pairs with the same key fill its first two occurrences.
  std::vector<bool> used(values.size());
  for (std::size_t at = 0; at < text.size();) {
    bool replaced = false;
    std::size_t i = 0;
    for (const auto& [key, value] : values) {
      const std::string mark = std::string("{") + key + "}";
      // compare clamps its length at the text's end, so a mark cut off there does not match.
      if (!used[i] && text.compare(at, mark.size(), mark) == 0) {
        out += value;
        at += mark.size();
        used[i] = replaced = true;
        break;
      }
      ++i;
    }
    // Marks are ASCII and UTF-8 multibyte sequences hold no '{', so copying one byte at a time
    // never splits a mark from Japanese text.
    if (!replaced) out += text[at++];
  }
  return out;
}

}  // namespace marupeko
