// SPDX-License-Identifier: GPL-3.0-or-later
// Replays in the window: every race played to its result is handed to the
// ReplayKeeper (which writes it off this thread), and a replay is watched
// with its own data at its recorded pace, the player's own set-up put back
// afterwards. The window's menus start, restart and end what the desk sets
// up.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/race_data.h"
#include "core/platform/scheduler.h"
#include "core/platform/services.h"
#include "core/race/game.h"
#include "core/race/replay.h"
#include "shell/board/board_screen.h"

namespace marupeko {

class ReplayKeeper;

// Hears the race for the window, after the replay recorder.
class WindowRaceObserver : public RaceObserver {
 public:
  std::function<void(const RaceStart&)> raceStarted;
  std::function<void(Phase)> phaseChanged;
  std::function<void()> resultShown;
  void RaceStarted(const RaceStart& start) override {
    if (raceStarted) raceStarted(start);
  }
  void ResultShown(int, std::int64_t) override {
    if (resultShown) resultShown();
  }
  void PhaseChanged(Phase phase) override {
    if (phaseChanged) phaseChanged(phase);
  }
};

// What the player is told of a replay that cannot be watched: the file's
// name, then the reason; the path and the reason also go to standard error.
std::string ReplayRefusal(const std::string& path, const std::string& problem);

class ReplayDesk : public QObject {
 public:
  // Records every race played on `board`'s core from now on; `keeper`
  // keeps those played to their result (none: nothing is kept, --fresh).
  ReplayDesk(QObject* window, BoardScreen& board, Scheduler& scheduler, MessageBoxService& messages,
             ReplayKeeper* keeper);
  ~ReplayDesk() override;

  // The files of the data set just loaded, and a character file that now
  // plays for side `index`: their bytes go into the replays of the races
  // after.
  void KeepLoadedFiles(const RaceData& loaded);
  void KeepCharacterFile(int index, const std::string& path);

  // The window plays `replay` and nothing else: its data are taken instead
  // of the working folder's (TakeWatchedData, once the window is up).
  void WatchOnly(LoadedReplay replay);
  // The replay at `path`; none, the player told why, when it cannot be read.
  std::optional<LoadedReplay> Read(const QString& path);
  // Watches `replay` from the title: the player's own set-up is kept aside
  // and its data taken.
  void Watch(LoadedReplay replay);
  // The watched replay's pictures, data, names and controllers.
  void TakeWatchedData();
  bool Watching() const { return watched_ != nullptr; }
  bool WatchingOnly() const { return watched_ && watched_->only; }
  // The watched race goes back to its start; false, the player told why,
  // when it cannot.
  bool Rewind();
  // Watching ends. True when the player's own set-up is back (watching
  // from the title).
  bool Stop();

  // The race a journal holds is played again, with its data, names,
  // controllers and chance: the next race started takes its inputs. False,
  // nothing changed, when the reel cannot start from its chance.
  bool Continue(LoadedReplay journal);
  // Once that race has started: its inputs played at once, up to the last;
  // the race then goes on live. False when it could not get there.
  bool CatchUp();
  // The files this side's races are played with, as a race over a network
  // brings them.
  const std::array<Bytes, kReplayFiles>& Files() const { return recorder_.Files(); }
  // A race over a network: `race`'s data, names, controllers and chance are
  // taken, the player's own set-up kept aside, and `net` hears the race
  // with the recorder. False, nothing changed, when the reel cannot start
  // from the agreed chance.
  // `probe`, when given, hears the race after the lockstep.
  bool PlayOverNetwork(const LoadedReplay& race, RaceObserver& net, RaceObserver* probe = nullptr);
  // The race over the network is over: the player's own set-up is back.
  void EndNetwork();
  bool Networked() const { return networked_ != nullptr; }

  // Told each change of the race's phase, after the desk.
  std::function<void(Phase)> phaseHeard;

 private:
  void PhaseChanged(Phase phase);
  void RaceFinished();
  void WatchedRaceWentAnotherWay(const ReplayVerdict& verdict);

  BoardScreen& board_;
  Game& game_;
  Scheduler& scheduler_;
  MessageBoxService& messages_;
  ReplayKeeper* keeper_;
  WindowRaceObserver raceObserver_;
  ReplayRecorder recorder_;
  // The recorder, the journal, a race over a network's lockstep, then the
  // window.
  std::unique_ptr<RaceObservers> observers_;
  // What the player had before a watched replay or a race over a network
  // took other data.
  struct Own {
    Game::KeptSetup setup;
    std::vector<ImageList> pictures;
    std::array<Bytes, kReplayFiles> files;
  };
  Own KeepOwn() const;
  void PutBackOwn(const Own& own);
  std::unique_ptr<Own> networked_;
  // A replay being watched.
  struct Watched {
    LoadedReplay loaded;
    std::unique_ptr<ReplayPump> pump;
    std::vector<std::unique_ptr<RecordedSeat>> seats;
    bool only = false;  // the window plays this replay and nothing else
    bool told = false;  // the player has been told it went another way
    // The player's own set-up, put back when watching ends.
    Game::KeptSetup own;
    std::vector<ImageList> ownPictures;
  };
  std::unique_ptr<Watched> watched_;
  RaceJournal journal_;
  // A race continued from its journal, until it has caught up.
  struct Continued {
    LoadedReplay loaded;
    std::unique_ptr<ReplayPump> pump;
  };
  std::unique_ptr<Continued> continued_;
};

}  // namespace marupeko
