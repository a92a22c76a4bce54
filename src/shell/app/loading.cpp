// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up loading: every data file is read once, on the first idle moment,
// behind the loading panel. The core reads and checks; the window takes the
// pictures and tells the player what could not be used.
#include <QFileInfo>
#include <cstdio>

#include "core/data/race_data.h"
#include "core/data/replay_file.h"
#include "shell/app/main_window.h"
#include "shell/app/replay_desk.h"
#include "shell/app/replay_keeper.h"
#include "shell/board/board_screen.h"
#include "shell/platform/language.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko {
namespace {

// The title picture: common bitmaps as the game's own reader decoded them,
// any other kind of bitmap by Qt's. A null image when there is none
// to show.
QImage TitlePicture(RaceData& data) {
  if (data.title.ok())
    return ImageFromPixels(std::move(data.title.pixels), data.title.width, data.title.height,
                           QImage::Format_RGB32);
  if (data.title.status == BmpStatus::Unsupported)
    return QImage::fromData(data.titleFile.data(), int(data.titleFile.size()), "BMP");
  return {};
}

// Told when no font has Japanese glyphs: the English part first, readable
// with any font, then the same in Japanese for whoever has one after all.
constexpr const char* kNoJapaneseFont =
    "No font with Japanese characters is installed, so the game's text shows as empty "
    "boxes.\n"
    "Install the package fonts-ipafont (sudo apt install fonts-ipafont) and start the "
    "game again.\n\n"
    "日本語のフォントがないので、文字が表示できません。\n"
    "fonts-ipafont を入れてから、もう一度起動してね。";

}  // namespace

void TForm1::StepProgress(int position, int count) {
  if (position == 0) ProgressBar1->SetRange(0, count);
  // Drawn at once, since the loading holds the event loop until it is done,
  // but no more often than a screen shows frames: each archive's empty bar
  // and full bar, and between them once a frame. Drawing every step made
  // the drawing take longer than the loading.
  const std::int64_t now = services_.scheduler.NowMs();
  const bool due = position == 0 || position >= count || now - lastBarPaintMs_ >= kFrameMs;
  ProgressBar1->SetPosition(position, due ? ProgressBar::Paint::Now : ProgressBar::Paint::Later);
  if (due) lastBarPaintMs_ = now;
}

void TForm1::SetProgress(int position) {
  ProgressBar1->SetPosition(position);
}

void TForm1::ShowLoading(bool show) {
  Panel6->setVisible(show);
}

void TForm1::TakeCharacterPictures(int index, ArchiveReadResult& archive) {
  board_->TakeCharacterPictures(index, archive);
}

void TForm1::FirstIdle() {
  idleCall_ = 0;
  if (loadingStarted_) return;  // runs once, even from a nested message loop
  if (desk_->Watching()) {
    // A replay carries its data: nothing is read from the working folder.
    loadingStarted_ = true;
    desk_->TakeWatchedData();
    Panel6->hide();
    K2Click();
    return;
  }
  LoadAllData();
}

void TForm1::ReportRefused(const RefusedFile& refused) {
  std::string text = RefusalMessage(refused.file);
  // A wrong header is told by the message itself; for every other reason the
  // player hears what is wrong as well.
  if (!refused.headerRefused && refused.fault != Fault::None)
    text += Say("messages", "\n（%1）").arg(FromUtf8(FaultReason(refused.fault))).toStdString();
  services_.messages.ShowMessage(text);
}

void TForm1::LoadAllData() {
  loadingStarted_ = loadingRunning_ = true;
  // A refused file is reported at once, with the loading panel still up.
  RaceData loaded = LoadRaceData(
      startDir_, [this](int entry, int count) { StepProgress(entry, count); },
      [this](const RefusedFile& r) { ReportRefused(r); });
  for (int i = 0; i < 2; ++i)
    if (loaded.characters[std::size_t(i)].ok())
      board_->TakeCharacterPictures(i, loaded.characters[std::size_t(i)].archive);
  if (loaded.tiles.ok()) board_->TakeTilePictures(loaded.tiles.archive);
  board_->Race().TakeRaceData(loaded);
  desk_->KeepLoadedFiles(loaded);
  // What the player set up last time, behind the same loading panel.
  const KeptRestored kept = RestoreKept(loaded);

  Panel6->hide();
  std::vector<std::string> unavailable = loaded.unavailable;
  const QImage title = TitlePicture(loaded);
  if (title.isNull()) {
    // A kind of bitmap that Qt's reader could not read either.
    if (loaded.title.status == BmpStatus::Unsupported) unavailable.push_back(kTitleFile);
  } else {
    Image4->SetPicture(title);
    PlaceTitle();
  }
  Image4->show();  // without a picture it shows nothing
  loadingRunning_ = false;

  // Without a Japanese font nothing else can be read: that is told first.
  if (!JapaneseFontInstalled()) {
    std::fprintf(stderr, "marupeko: no font with Japanese characters is installed\n");
    services_.messages.ShowMessage(kNoJapaneseFont);
  }
  // A missing footstep only leaves those steps silent: nothing to tell the
  // player, but a line for whoever looks.
  for (const std::string& f : loaded.silentSounds)
    std::fprintf(stderr, "marupeko: %s is not there; those footsteps are silent\n", f.c_str());
  // Everything else that could not be used is told once, now the title is up.
  std::string text;
  if (!loaded.neededForRace.empty()) {
    text = SayText("messages", "次のファイルがないか使えないので、レースを始められません。");
    for (const auto& f : loaded.neededForRace) text += "\n　" + f;
    text += SayText("messages",
                    "\nゲームを起動したフォルダにファイルを置いてから、もう一度起動してね。");
  }
  if (!unavailable.empty()) {
    if (!text.empty()) text += "\n\n";
    text += SayText("messages", "次のファイルは使えませんでした。");
    for (const auto& f : unavailable) text += "\n　" + f;
    if (loaded.neededForRace.empty()) text += SayText("messages", "\nゲームはこのまま遊べます。");
  }
  if (!kept.skipped.empty()) {
    if (!text.empty()) text += "\n\n";
    text += SayText("messages",
                    "前に登録したキャラクターのファイルが見つからないので、"
                    "今回は元のキャラクターで遊びます。") +
            kept.skipped +
            SayText("messages", "\n登録はそのままです。ファイルが戻れば、次の起動から使います。");
  }
  if (!kept.forgotten.empty()) {
    if (!text.empty()) text += "\n\n";
    text += SayText("messages",
                    "前に登録したキャラクターのファイルが使えないので、登録を外しました。") +
            kept.forgotten + SayText("messages", "\nそのプレイヤーは元のキャラクターのままです。");
  }
  if (!text.empty()) services_.messages.ShowMessage(text);
  OfferToContinue();
  if (netAtStart_) {
    const NetStart start = *std::move(netAtStart_);
    netAtStart_.reset();
    RaceOverNetwork(start);
  }
}

void TForm1::OfferToContinue() {
  ReplayKeeper* keeper = services_.replays;
  if (!keeper || desk_->WatchingOnly()) return;
  const QString path = keeper->JournalPath();
  if (!QFileInfo::exists(path)) return;
  const std::string file = LocalPath(path);
  Result<LoadedReplay> journal = LoadJournal(file);
  if (!journal.ok()) {
    std::fprintf(stderr, "marupeko: %s: %s; dropped\n", PrintablePath(file).c_str(),
                 journal.problem.c_str());
    services_.messages.ShowMessage(
        SayText("messages", "前のレースの記録が読めないので、捨てました。") +
        Say("messages", "\n（%1）").arg(FromUtf8(journal.problem)).toStdString());
    keeper->DropJournal();
    return;
  }
  if (!services_.messages.Ask(
          SayText("messages", "前のレースが途中で終わっています。続きから遊びますか？"),
          SayText("messages", "続きから"), SayText("messages", "捨てる")) ||
      !desk_->Continue(*std::move(journal))) {
    keeper->DropJournal();
    return;
  }
  K2Click();
  // The steps played at once make no burst of footsteps.
  const bool muted = board_->Sound().muted;
  board_->Sound().muted = true;
  const bool there = desk_->CatchUp();
  board_->Sound().muted = muted;
  if (!there)
    std::fprintf(stderr, "marupeko: the race could not be played up to where it was closed\n");
}

}  // namespace marupeko
