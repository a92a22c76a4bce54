// SPDX-License-Identifier: GPL-3.0-or-later
// Replays in the window: every race played to its result is kept (by the
// ReplayKeeper, off this thread), and a replay is watched with its own data,
// at its recorded pace, the player's own set-up put back afterwards.
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/data/file_io.h"
#include "core/race/pace.h"
#include "core/race/roster.h"
#include "shell/app/main_window.h"
#include "shell/app/replay_keeper.h"
#include "shell/app/slot_panel.h"
#include "shell/dialogs/player_setup.h"
#include "shell/dialogs/registration.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko {

// The recorder is listed before raceObserver_, as WindowRaceObserver is meant to hear the race
// after it, so the race is already recorded when RaceFinished asks the recorder for LastRace. Its
// file slots start empty and are filled by KeepLoadedFiles and KeepCharacterFile.
void TForm1::RecordRaces() {
  recorder_ = std::make_unique<ReplayRecorder>(*game_, services_.scheduler,
                                               std::array<Bytes, kReplayFiles>{});
  observers_ = std::make_unique<RaceObservers>(
      std::initializer_list<RaceObserver*>{recorder_.get(), &raceObserver_});
  // The session reports through observers_, which this window owns, so the list must stay alive
  // for as long as the session can still call it.
  game_->session.observer = observers_.get();
  raceObserver_.phaseChanged = [this](Phase phase) { PhaseChanged(phase); };
  raceObserver_.resultShown = [this] { RaceFinished(); };
  // Drops are only let in here; dragEnterEvent and dropEvent still turn away anything but a single
  // local file at the title.
  setAcceptDrops(true);
}

// Each replay slot is paired with the data set's own file name for it, so the replay carries the
// same four files the race is played with.
void TForm1::KeepLoadedFiles(const RaceData& loaded) {
  // Read again as they were just loaded: a replay carries the files whole.
  const std::pair<ReplayFileSlot, const char*> files[] = {{Character1, kCharacterFiles[0]},
                                                          {Character2, kCharacterFiles[1]},
                                                          {TileFile, kTileFile},
                                                          {BoardFile, kBoardFile}};
  for (const auto& [slot, file] : files) {
    FileReadResult read = ReadWholeFile(loaded.PathOf(file));
    // A file that cannot be read leaves its slot as it was: the bytes set before, or empty.
    if (read.ok()) recorder_->SetFile(slot, std::move(read.bytes));
  }
}

void TForm1::KeepCharacterFile(int index, const std::string& path) {
  FileReadResult read = ReadWholeFile(path);
  // Index 0 fills Character1; any other index fills Character2.
  if (read.ok()) recorder_->SetFile(index == 0 ? Character1 : Character2, std::move(read.bytes));
}

void TForm1::PhaseChanged(Phase phase) {
  if (watched_) {
    // The feeder is told the race started before it hears Opening itself, so it is ready when the
    // first phase arrives.
    if (phase == Phase::Opening) watched_->feeder->RaceStarted();
    watched_->feeder->PhaseChanged(phase);
  }
  // Only one stall is ever pending: an earlier wake-up is cancelled before a new one is set.
  if (phase == Phase::ComputerSpinning && stallMs_ > 0) {
    // Half way through the reel's two seconds.
    if (stallCall_) services_.scheduler.Cancel(stallCall_);
    stallCall_ = services_.scheduler.WakeAt(
        services_.scheduler.NowMs() + kPace.computerSpin + kPace.computerStop / 2, [this] {
          stallCall_ = 0;
          // If the race has left ComputerSpinning by the time the wake-up comes, nothing stalls.
          if (game_->session.CurrentPhase() != Phase::ComputerSpinning) return;
          std::fprintf(stderr, "marupeko: the window stalls %d ms for a test\n", stallMs_);
          std::this_thread::sleep_for(std::chrono::milliseconds(stallMs_));
        });
  }
}

// A watched race is compared against its recording, never handed to the keeper. Once the player
// has been told it went another way, later results are not compared again.
void TForm1::RaceFinished() {
  if (watched_) {
    if (watched_->told) return;
    const ReplayVerdict verdict =
        CompareRace(watched_->loaded.replay, recorder_->LastRace(), watched_->feeder->Stuck());
    if (!verdict.matches) WatchedRaceWentAnotherWay(verdict);
    return;
  }
  // With no keeper (services_.replays null), finished races are recorded but not written anywhere.
  if (services_.replays)
    services_.replays->Keep(recorder_->LastRace(), QDateTime::currentDateTime());
}

void TForm1::WatchedRaceWentAnotherWay(const ReplayVerdict& verdict) {
  // Set before anything else, so that neither onStuck nor RaceFinished tells the player a second
  // time.
  watched_->told = true;
  std::fprintf(stderr, "marupeko: the replay went another way at turn %d: %s\n", verdict.turn,
               verdict.difference.c_str());
  // Told once the game's step has returned: a message box runs an event loop.
  const std::string text = "このリプレイは記録どおりに進みませんでした。\n" +
                           std::to_string(verdict.turn) +
                           "ターン目から違う進み方をしています。\n（" + verdict.difference + "）";
  QMetaObject::invokeMethod(
      this, [this, text] { services_.messages.ShowMessage(text); }, Qt::QueuedConnection);
}

// No own set-up is saved here: StopWatching returns before restoring anything when `only` is set,
// and the window ends with the replay.
void TForm1::WatchOnly(LoadedReplay replay) {
  watched_ = std::make_unique<Watched>();
  watched_->loaded = std::move(replay);
  watched_->only = true;
}

bool TForm1::AtTitle() const {
  return LoadingDone() && !watched_ && !game_->RaceRunning() && !Panel11->isVisible() &&
         !Panel12->isVisible();
}

bool TForm1::WatchReplay(LoadedReplay replay) {
  // Returns false and changes nothing unless the window is at the title.
  if (!AtTitle()) return false;
  watched_ = std::make_unique<Watched>();
  Watched& w = *watched_;
  w.loaded = std::move(replay);
  w.own = game_->State();
  w.ownChance = game_->Chance();
  // StopWatching reads these back by position: player i's sprites at 2i, portraits at 2i+1 and the
  // tiles at 4. This order and the two players it assumes must stay in step with it.
  for (const PlayerWidgets& p : players_) {
    w.ownPictures.push_back(p.sprites);
    w.ownPictures.push_back(p.portraits);
  }
  w.ownPictures.push_back(ImageList5);
  // The replay's data must be in place before StartWatching starts the race.
  TakeWatchedData();
  StartWatching();
  return true;
}

void TForm1::WatchReplayFile(const QString& path) {
  // On failure the reason goes to standard error and to the player, and nothing else changes.
  marupeko::Result<LoadedReplay> loaded = LoadReplay(LocalPath(path));
  if (!loaded.ok()) {
    std::fprintf(stderr, "marupeko: %s: %s\n", qUtf8Printable(path), loaded.problem.c_str());
    services_.messages.ShowMessage("このファイルはリプレイとして再生できません。\n（" +
                                   loaded.problem + "）");
    return;
  }
  // If the window has left the title meanwhile, WatchReplay returns false and the file is quietly
  // not played.
  WatchReplay(*std::move(loaded));
}

void TForm1::TakeWatchedData() {
  loadingStarted_ = true;
  RaceData& carried = watched_->loaded.data;
  for (std::size_t i = 0; i < kPlayers; ++i)
    TakeCharacterPictures(int(i), carried.characters[i].archive);
  ImageList5.Clear();
  // The tile list is cleared first, so only the replay's tiles are in it.
  FillImageLists(carried.tiles.archive, ImageList5, nullptr);
  game_->TakeRaceData(carried);
  const Replay& replay = watched_->loaded.replay;
  for (int p = 0; p < kPlayers; ++p) {
    SetControl(*game_, p, replay.players[std::size_t(p)].control);
    Rename(*game_, p, replay.players[std::size_t(p)].name);
  }
  // onStuck compares with recorder_->Current(), the race so far, because a stuck race never
  // reaches a result for LastRace to hold.
  watched_->feeder = std::make_unique<ReplayFeeder>(*game_, services_.scheduler, replay);
  watched_->feeder->onStuck = [this] {
    if (!watched_->told)
      WatchedRaceWentAnotherWay(
          CompareRace(watched_->loaded.replay, recorder_->Current(), watched_->feeder->Stuck()));
  };
  Panel6->hide();
  loadingRunning_ = false;
}

void TForm1::StartWatching() {
  K2Click();
}

bool TForm1::RewindWatched() {
  // Every showing starts from the chance the race began with.
  const ReplayChance& c = watched_->loaded.replay.chance;
  // Cleared so that a new showing that goes another way is reported again.
  watched_->told = false;
  if (game_->RestoreChance(ChanceState{c.engine, c.reelNext, c.reel, c.reelOffset})) return true;
  services_.messages.ShowMessage(
      "このリプレイは再生できません。\n（the reel's state at the race's start is not one the reel "
      "can have）");
  // Read before StopWatching, which moves watched_ out and leaves it null.
  const bool only = watched_->only;
  StopWatching();
  if (only) close();
  return false;
}

void TForm1::StopWatching() {
  if (!watched_) return;
  const bool only = watched_->only;
  // From here Watching() is false; the feeder is dropped before any of the player's set-up is
  // restored.
  std::unique_ptr<Watched> w = std::move(watched_);
  w->feeder.reset();
  if (only) return;
  // The player's own set-up, as it was before watching.
  game_->State() = w->own;
  game_->RestoreChance(w->ownChance);
  for (std::size_t i = 0; i < 2; ++i) {
    players_[i].sprites = w->ownPictures[2 * i];
    players_[i].portraits = w->ownPictures[2 * i + 1];
  }
  ImageList5 = w->ownPictures[4];
  // Fast play and mute as the player keeps them.
  SetFastPlay(kept_.fastPlay);
  SetMuted(kept_.muted);
  // The labels are shown again from the restored state, not from the replay's.
  for (int i = 0; i < 2; ++i) ShowLabels(i, game_->State().labels[std::size_t(i)]);
}

void TForm1::dragEnterEvent(QDragEnterEvent* e) {
  const QList<QUrl> urls = e->mimeData()->urls();
  if (AtTitle() && urls.size() == 1 && urls.front().isLocalFile()) e->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* e) {
  const QList<QUrl> urls = e->mimeData()->urls();
  // Checked again on drop: the window may have left the title since the drag entered.
  if (!AtTitle() || urls.size() != 1 || !urls.front().isLocalFile()) return;
  e->acceptProposedAction();
  const QString path = urls.front().toLocalFile();
  // Watched once the drop is over: the file manager is not kept waiting.
  QMetaObject::invokeMethod(
      this, [this, path] { WatchReplayFile(path); }, Qt::QueuedConnection);
}

}  // namespace marupeko
