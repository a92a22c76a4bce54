// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/game.h"

#include <algorithm>

#include "core/race/race_setup.h"
#include "core/race/roster.h"

namespace marupeko {

// Members are built in declaration order, so session exists before every object that takes it, and
// board before camera, opening and walk.
Game::Game(const CoreServices& services, RaceScreen& screen, SlotScreen& slot)
    : session(services, screen, slot),
      board(session),
      camera(session, board),
      opening(session, board),
      reel(session),
      walk(session, board),
      landing(session),
      turn(session, camera, reel),
      result(session) {
  // Every player gets a seat before any race or SetSeat call.
  SeatPlayers();
}

bool Game::SetSeat(int index, Seat* seat) {
  // An index that is not a player leaves the seats unchanged.
  if (!IsPlayer(index)) return false;
  seatSet_[std::size_t(index)] = seat;
  SeatPlayers();
  return true;
}

void Game::SeatPlayers() {
  for (std::size_t i = 0; i < kPlayers; ++i) {
    Seat* byControl = State().players[i].control == Control::Person
                          ? static_cast<Seat*>(&personHere_)
                          : static_cast<Seat*>(&computer_);
    // A seat given to SetSeat takes precedence; with nullptr the seat follows the player's
    // control, a person at this machine or the computer.
    session.seats[i] = seatSet_[i] ? seatSet_[i] : byControl;
  }
}

Game::~Game() {
  session.StopRaceTimers();
  // With the handlers cleared, no timer tick can reach a member that is already destroyed.
  for (GameTimer* t : session.Timers()) t->ClearHandler();
}

void Game::TakeRaceData(const RaceData& data) {
  RaceState& s = session.State();
  s.mapLoaded = data.board.ok();
  if (s.mapLoaded) {
    s.squareCount = data.board.board.squareCount;
    // Squares are stored at their own index, so a square the board does not list keeps its
    // previous contents.
    for (const Square& square : data.board.board.squares)
      s.squares[std::size_t(square.index)] = square;
  }

  for (std::size_t i = 0; i < kPlayers; ++i)
    s.soundReady[i] =
        data.soundPlayable[i] && session.Sound().Open(int(i), data.PathOf(kSoundFiles[i]));

  // Every archive that was not missing overwrites the header, so the last one present wins: the
  // tiles, then character 1, then character 0.
  auto keepHeader = [&s](const ArchiveLoad& load) {
    if (load.status != LoadStatus::Missing)
      std::copy(load.archive.header.raw.begin(), load.archive.header.raw.end(),
                s.fileHeader.begin());
  };
  for (std::size_t i = 0; i < kPlayers; ++i) {
    const CharacterLoad& load = data.characters[i];
    keepHeader(load);
    s.sheetLoaded[i] = load.ok();
    if (load.ok())
      PutCharacter(s, int(i), load);
    else
      s.roles[i] = SpriteRoleTable({}, 0);
  }

  keepHeader(data.tiles);
  s.tilesLoaded = data.tiles.ok();
  // A failed tile load keeps the previous names and count.
  if (s.tilesLoaded) {
    s.tileNames.clear();
    for (const ArchiveImage& image : data.tiles.archive.images) s.tileNames.push_back(image.name);
    s.tileImageCount = std::int32_t(data.tiles.archive.images.size());
  }

  // The roles are zeroed first, so no binding from an earlier load survives.
  s.tileRoles.fill(0);
  BindTileRoles(s.tileNames, s.tileRoles, s.tileImageCount);
}

bool Game::CanStartRace() const {
  const RaceState& s = State();
  return s.sheetLoaded[0] && s.sheetLoaded[1] && s.tilesLoaded && s.mapLoaded;
}

void Game::StopRace() {
  session.StopRaceTimers();
  session.Slot().Hide();
  result.Clear();
  session.EnterPhase(Phase::Idle);
}

void Game::StartRace() {
  raceRunning_ = true;
  session.Run([this] {
    StopRace();
    SeatPlayers();
    // The random engine and reel are captured before SetupRace and the opening run, which makes
    // ChanceAtStart the state the race began from.
    randomAtStart_ = session.Random();
    const SlotReelState& r = State().reel;
    // The engine part stays empty here; ChanceAtStart fills it from randomAtStart_ only when
    // asked.
    chanceAtStart_ = ChanceState{{}, r.reelNext, r.reel, r.reelOffset};
    SetupRace(session, board);
    walk.Reset();
    opening.Play();
    reel.ShowCellsInPlace();
    if (session.observer) {
      RaceStart start{{}, {}, *randomAtStart_, chanceAtStart_, session.NowMs()};
      for (std::size_t i = 0; i < kPlayers; ++i) {
        start.names[i] = State().players[i].name;
        start.controls[i] = State().players[i].control;
      }
      session.observer->RaceStarted(start);
    }
    session.EnterPhase(Phase::Opening);
  });
}

ChanceState Game::Chance() const {
  const SlotReelState& r = State().reel;
  return ChanceState{session.Random().SaveState(), r.reelNext, r.reel, r.reelOffset};
}

ChanceState Game::ChanceAtStart() const {
  ChanceState chance = chanceAtStart_;
  if (randomAtStart_) chance.engine = randomAtStart_->SaveState();
  return chance;
}

bool Game::RestoreChance(const ChanceState& chance) {
  // The reel is checked before the engine is touched: every digit must be in 0 to kReelDigits - 1
  // and the offset in 1 to kReelCell, so an offset of 0 returns false with nothing changed.
  auto digit = [](std::int32_t d) { return d >= 0 && d < kReelDigits; };
  if (!digit(chance.reelNext) || !std::all_of(chance.reel.begin(), chance.reel.end(), digit) ||
      chance.reelOffset < 1 || chance.reelOffset > kReelCell)
    return false;
  if (!session.Random().RestoreState(chance.engine)) return false;
  SlotReelState& r = session.State().reel;
  r.reelNext = chance.reelNext;
  r.reel = chance.reel;
  r.reelOffset = chance.reelOffset;
  reel.DrawCells();
  return true;
}

bool Game::PutBackSetup(const KeptSetup& kept) {
  if (raceRunning_) return false;
  // This copy allows a full rollback when the kept chance is rejected; seats are re-derived in
  // both cases, since the controls may differ.
  const RaceState before = State();
  session.State() = kept.state;
  const bool restored = RestoreChance(kept.chance);
  if (!restored) session.State() = before;
  SeatPlayers();
  return restored;
}

void Game::LeaveRace() {
  raceRunning_ = false;
  session.Run([this] { StopRace(); });
}

}  // namespace marupeko
