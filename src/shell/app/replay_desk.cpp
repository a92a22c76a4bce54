// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app/replay_desk.h"

#include <QDateTime>
#include <cstdio>

#include "core/data/file_io.h"
#include "core/race/roster.h"
#include "shell/app/replay_keeper.h"
#include "shell/platform/language.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko {

// The desk makes itself the game's session observer. Race events reach the recorder, the journal
// and raceObserver_, and raceObserver_ hands them on to whichever pump is playing a replay or a
// continued journal.
ReplayDesk::ReplayDesk(QObject* window, BoardScreen& board, Scheduler& scheduler,
                       MessageBoxService& messages, ReplayKeeper* keeper)
    : QObject(window),
      board_(board),
      game_(board.Race()),
      scheduler_(scheduler),
      messages_(messages),
      keeper_(keeper),
      recorder_(std::array<Bytes, kReplayFiles>{}),
      observers_(std::make_unique<RaceObservers>(
          std::initializer_list<RaceObserver*>{&recorder_, &journal_, &raceObserver_})),
      journal_(recorder_) {
  setObjectName("ReplayDesk");
  // game_ holds only a raw pointer to observers_. Each time observers_ is replaced the pointer is
  // set again, and the destructor clears it.
  game_.session.observer = observers_.get();
  // Only the player's own races: a replay watched is kept already, and a
  // race over a network cannot go on alone.
  journal_.begin = [this](const Replay& start) {
    // No journal begins without a keeper, while a replay is being watched, or while networked_
    // holds the player's own set-up during a network race.
    if (!keeper_ || watched_ || networked_) return false;
    keeper_->BeginJournal(start);
    return true;
  };
  journal_.write = [this](Bytes records) { keeper_->AppendJournal(std::move(records)); };
  journal_.ended = [this] {
    // Only a journal the player's own race could have begun is dropped; while a replay is watched
    // nothing is.
    if (keeper_ && !watched_) keeper_->DropJournal();
  };
  // A watched replay is fed only once it has a pump, which WatchOnly does not build. A continued
  // journal is fed whenever continued_ exists, since Continue always gives it one.
  raceObserver_.raceStarted = [this](const RaceStart& start) {
    if (watched_ && watched_->pump) watched_->pump->RaceStarted(start);
    if (continued_) continued_->pump->RaceStarted(start);
  };
  raceObserver_.phaseChanged = [this](Phase phase) { PhaseChanged(phase); };
  raceObserver_.resultShown = [this] { RaceFinished(); };
}

// The seats belong to watched_, so the game is taken off them before watched_ is destroyed. The
// observer pointer is cleared because observers_ dies with the desk.
ReplayDesk::~ReplayDesk() {
  if (watched_)
    for (int p = 0; p < kPlayers; ++p) game_.SetSeat(p, nullptr);
  watched_.reset();
  game_.session.observer = nullptr;
}

// Each file is read again from the path it was loaded from. A file that fails to read leaves its
// recorder slot as it was.
void ReplayDesk::KeepLoadedFiles(const RaceData& loaded) {
  // Read again as they were just loaded: a replay carries the files whole.
  const std::pair<ReplayFileSlot, const char*> files[] = {{Character1, kCharacterFiles[0]},
                                                          {Character2, kCharacterFiles[1]},
                                                          {TileFile, kTileFile},
                                                          {BoardFile, kBoardFile}};
  for (const auto& [slot, file] : files) {
    FileReadResult read = ReadWholeFile(loaded.PathOf(file));
    if (read.ok()) recorder_.SetFile(slot, std::move(read.bytes));
  }
}

// Index 0 fills Character1; any other index fills Character2.
void ReplayDesk::KeepCharacterFile(int index, const std::string& path) {
  FileReadResult read = ReadWholeFile(path);
  if (read.ok()) recorder_.SetFile(index == 0 ? Character1 : Character2, std::move(read.bytes));
}

// phaseHeard is optional and is told after both pumps.
void ReplayDesk::PhaseChanged(Phase phase) {
  if (watched_ && watched_->pump) watched_->pump->PhaseChanged(phase);
  if (continued_) continued_->pump->PhaseChanged(phase);
  if (phaseHeard) phaseHeard(phase);
}

// The chance is restored first. If it is refused, false is returned with the game, board and
// recorder untouched; otherwise the journal's pictures, data, controls, names and files are taken
// and a pump is built to play it on.
bool ReplayDesk::Continue(LoadedReplay journal) {
  if (!game_.RestoreChance(journal.replay.chance)) return false;
  continued_ = std::make_unique<Continued>();
  Continued& c = *continued_;
  c.loaded = std::move(journal);
  RaceData& carried = c.loaded.data;
  for (std::size_t i = 0; i < kPlayers; ++i)
    board_.TakeCharacterPictures(int(i), carried.characters[i].archive);
  board_.TakeTilePictures(carried.tiles.archive);
  game_.TakeRaceData(carried);
  const Replay& replay = c.loaded.replay;
  for (int p = 0; p < kPlayers; ++p) {
    SetControl(game_, p, replay.players[std::size_t(p)].control);
    Rename(game_, p, replay.players[std::size_t(p)].name);
    board_.ShowLabels(p, game_.State().labels[std::size_t(p)]);
  }
  // The race's replay carries the files it was played with.
  for (std::size_t slot = 0; slot < kReplayFiles; ++slot)
    recorder_.SetFile(ReplayFileSlot(slot), replay.files[slot]);
  // The pump reads c.loaded.replay, which lives in continued_ for as long as the pump does, not
  // the moved-from journal.
  c.pump = std::make_unique<ReplayPump>(game_, scheduler_, c.loaded.replay);
  return true;
}

// continued_ is dropped whatever the outcome, so a Continue is caught up at most once. With
// nothing continued the result is false.
bool ReplayDesk::CatchUp() {
  if (!continued_) return false;
  const bool there = marupeko::CatchUp(scheduler_, *continued_->pump, game_);
  continued_.reset();
  return there;
}

// A watched race is compared with its replay and only told about when it differs. An own race is
// handed to the keeper with the time it ended.
void ReplayDesk::RaceFinished() {
  if (watched_) {
    // Already told, by the stuck handler or an earlier result: no second message.
    if (watched_->told) return;
    const ReplayVerdict verdict =
        CompareRace(watched_->loaded.replay, recorder_.LastRace(), watched_->pump->Stuck());
    if (!verdict.matches) WatchedRaceWentAnotherWay(verdict);
    return;
  }
  if (keeper_) keeper_->Keep(recorder_.LastRace(), QDateTime::currentDateTime());
}

void ReplayDesk::WatchedRaceWentAnotherWay(const ReplayVerdict& verdict) {
  watched_->told = true;
  std::fprintf(stderr, "marupeko: the replay went another way at turn %d: %s\n", verdict.turn,
               verdict.difference.c_str());
  // Told once the game's step has returned: a message box runs an event loop.
  const std::string text = Say("messages",
                               "このリプレイは記録どおりに進みませんでした。\n%"
                               "1ターン目から違う進み方をしています。\n（%2）")
                               .arg(verdict.turn)
                               .arg(FromUtf8(verdict.difference))
                               .toStdString();
  // Queued so the box opens only after the game's step has returned to the event loop.
  QMetaObject::invokeMethod(
      this, [this, text] { messages_.ShowMessage(text); }, Qt::QueuedConnection);
}

// Pictures go in a fixed order: sprites then portraits for each player, then the tiles. PutBackOwn
// and Stop read them back by index, with the tiles at 4.
ReplayDesk::Own ReplayDesk::KeepOwn() const {
  Own own{game_.KeepSetup(), {}, recorder_.Files()};
  for (int i = 0; i < kPlayers; ++i) {
    own.pictures.push_back(board_.Player(i).sprites);
    own.pictures.push_back(board_.Player(i).portraits);
  }
  own.pictures.push_back(board_.Tiles());
  return own;
}

void ReplayDesk::PutBackOwn(const Own& own) {
  game_.PutBackSetup(own.setup);
  for (int i = 0; i < kPlayers; ++i) {
    board_.Player(i).sprites = own.pictures[2 * std::size_t(i)];
    board_.Player(i).portraits = own.pictures[2 * std::size_t(i) + 1];
  }
  board_.Tiles() = own.pictures[4];
  for (std::size_t slot = 0; slot < kReplayFiles; ++slot)
    recorder_.SetFile(ReplayFileSlot(slot), own.files[slot]);
  for (int i = 0; i < kPlayers; ++i) board_.ShowLabels(i, game_.State().labels[std::size_t(i)]);
}

// The own set-up is kept before SetUpRace changes anything, so a refused race puts it all back and
// returns false. SetUpRace works on a copy of race. The agreed replay's files go to the recorder
// so both sides record the same bytes.
bool ReplayDesk::PlayOverNetwork(const LoadedReplay& race, RaceObserver& net, RaceObserver* probe) {
  auto own = std::make_unique<Own>(KeepOwn());
  LoadedReplay taken = race;
  if (Result<> set = SetUpRace(game_, taken); !set.ok()) {
    std::fprintf(stderr, "marupeko: the race agreed over the network: %s\n", set.problem.c_str());
    PutBackOwn(*own);
    return false;
  }
  RaceData& carried = taken.data;
  for (std::size_t i = 0; i < kPlayers; ++i)
    board_.TakeCharacterPictures(int(i), carried.characters[i].archive);
  board_.TakeTilePictures(carried.tiles.archive);
  for (int p = 0; p < kPlayers; ++p) board_.ShowLabels(p, game_.State().labels[std::size_t(p)]);
  // Both sides' replays carry the agreed files: the same bytes on both.
  for (std::size_t slot = 0; slot < kReplayFiles; ++slot)
    recorder_.SetFile(ReplayFileSlot(slot), race.replay.files[slot]);
  // Holding own in networked_ marks a network race: journal_.begin refuses, and EndNetwork knows
  // what to restore.
  networked_ = std::move(own);
  // The network's observer and the probe join the list only for this race.
  observers_ = std::make_unique<RaceObservers>(
      std::initializer_list<RaceObserver*>{&recorder_, &journal_, &net, probe, &raceObserver_});
  game_.session.observer = observers_.get();
  return true;
}

// Does nothing outside a network race. The plain observer list comes back before the own set-up,
// and moving out of networked_ clears it, so journals may begin again.
void ReplayDesk::EndNetwork() {
  if (!networked_) return;
  observers_ = std::make_unique<RaceObservers>(
      std::initializer_list<RaceObserver*>{&recorder_, &journal_, &raceObserver_});
  game_.session.observer = observers_.get();
  const std::unique_ptr<Own> own = std::move(networked_);
  PutBackOwn(*own);
}

// Watching only keeps no own set-up and builds no pump here, and Stop then returns false with
// nothing put back.
void ReplayDesk::WatchOnly(LoadedReplay replay) {
  watched_ = std::make_unique<Watched>();
  watched_->loaded = std::move(replay);
  watched_->only = true;
}

// The own set-up and pictures are kept, in KeepOwn's order, before the replay's data replaces
// them.
void ReplayDesk::Watch(LoadedReplay replay) {
  watched_ = std::make_unique<Watched>();
  Watched& w = *watched_;
  w.loaded = std::move(replay);
  w.own = game_.KeepSetup();
  for (int i = 0; i < kPlayers; ++i) {
    w.ownPictures.push_back(board_.Player(i).sprites);
    w.ownPictures.push_back(board_.Player(i).portraits);
  }
  w.ownPictures.push_back(board_.Tiles());
  TakeWatchedData();
}

// The full path goes to standard error, but the box shows only its last part: "replays/a.rep" is
// shown as "a.rep", then the refusal and the problem.
std::string ReplayRefusal(const std::string& path, const std::string& problem) {
  const std::string shown = PrintablePath(path);
  std::fprintf(stderr, "marupeko: %s: %s\n", shown.c_str(), problem.c_str());
  const std::size_t slash = shown.rfind('/');
  return (slash == std::string::npos ? shown : shown.substr(slash + 1)) +
         Say("messages", "\nこのファイルはリプレイとして再生できません。\n（%1）")
             .arg(FromUtf8(problem))
             .toStdString();
}

// On failure the player is told at once and nothing is returned to watch.
std::optional<LoadedReplay> ReplayDesk::Read(const QString& path) {
  const std::string file = LocalPath(path);
  marupeko::Result<LoadedReplay> loaded = LoadReplayToWatch(file);
  if (!loaded.ok()) {
    messages_.ShowMessage(ReplayRefusal(file, loaded.problem));
    return std::nullopt;
  }
  return *std::move(loaded);
}

void ReplayDesk::TakeWatchedData() {
  RaceData& carried = watched_->loaded.data;
  for (std::size_t i = 0; i < kPlayers; ++i)
    board_.TakeCharacterPictures(int(i), carried.characters[i].archive);
  board_.TakeTilePictures(carried.tiles.archive);
  game_.TakeRaceData(carried);
  const Replay& replay = watched_->loaded.replay;
  for (int p = 0; p < kPlayers; ++p) {
    SetControl(game_, p, replay.players[std::size_t(p)].control);
    Rename(game_, p, replay.players[std::size_t(p)].name);
  }
  // The seats are rebuilt with the new pump they read from. The second argument is true just for a
  // player the replay records as a Person.
  watched_->seats.clear();
  watched_->pump = std::make_unique<ReplayPump>(game_, scheduler_, replay);
  for (int p = 0; p < kPlayers; ++p) {
    watched_->seats.push_back(std::make_unique<RecordedSeat>(
        *watched_->pump, replay.players[std::size_t(p)].control == Control::Person));
    game_.SetSeat(p, watched_->seats.back().get());
  }
  // When the pump is stuck, the race so far (Current, not LastRace) is compared with the replay
  // and told about, at most once per showing.
  watched_->pump->onStuck = [this] {
    if (!watched_->told)
      WatchedRaceWentAnotherWay(
          CompareRace(watched_->loaded.replay, recorder_.Current(), watched_->pump->Stuck()));
  };
}

// watched_ must exist. told is cleared so each showing may tell once. If the chance cannot be
// restored, the player is told and false is returned.
bool ReplayDesk::Rewind() {
  // Every showing starts from the chance the race began with.
  watched_->told = false;
  if (game_.RestoreChance(watched_->loaded.replay.chance)) return true;
  messages_.ShowMessage(SayText("messages", "このリプレイは再生できません。") +
                        "\n（the reel's state at the race's start is not one the reel can have）");
  return false;
}

// Returns true only when an own set-up was put back. StopWatching uses this to restore fast play
// and mute; nothing watched, or watching only, gives false.
bool ReplayDesk::Stop() {
  if (!watched_) return false;
  const bool only = watched_->only;
  std::unique_ptr<Watched> w = std::move(watched_);
  // The game is taken off the seats before they are destroyed, and the seats before the pump they
  // read from.
  for (int p = 0; p < kPlayers; ++p) game_.SetSeat(p, nullptr);
  w->seats.clear();
  w->pump.reset();
  if (only) return false;
  // The player's own set-up, as it was before watching.
  game_.PutBackSetup(w->own);
  for (int i = 0; i < kPlayers; ++i) {
    board_.Player(i).sprites = w->ownPictures[2 * std::size_t(i)];
    board_.Player(i).portraits = w->ownPictures[2 * std::size_t(i) + 1];
  }
  board_.Tiles() = w->ownPictures[4];
  for (int i = 0; i < kPlayers; ++i) board_.ShowLabels(i, game_.State().labels[std::size_t(i)]);
  return true;
}

}  // namespace marupeko
