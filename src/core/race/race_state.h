// SPDX-License-Identifier: GPL-3.0-or-later
// The roster, what is set between races (the data read, the characters'
// values, lines and images, who plays each side), and the race's state on
// top of it (squares, stamina, hunger, whose turn, the reel, the log and
// what each status label shows). One session owns both; only the core
// writes them. The window, the tools and the setup panels read them through
// `Game::State()` and change the roster through the named functions of
// core/race/roster.h and `Game`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/board_map.h"
#include "core/data/roles.h"
#include "core/race/geometry.h"
#include "core/race/player_record.h"
#include "core/race/view_window.h"

namespace marupeko {

// The stamina label's background: the window's button face, yellow or red.
enum class LabelColour { ButtonFace, Yellow, Red };

// What one status panel's value labels show (Label1, Label3, Label6, Label8
// and Label10 for player 1; Label11 ... Label20 for player 2), and the
// stamina label's colour.
struct PlayerLabels {
  std::string name = "名前";
  std::string stamina = "100";
  LabelColour staminaColour = LabelColour::ButtonFace;
  std::string speed = "100";
  std::string arrow = "1";
  std::string distance = "100";
  friend bool operator==(const PlayerLabels&, const PlayerLabels&) = default;
};

// The slot reel: four cells of the reel picture (reelNext, then the three
// shown cells) and the rows of it that the reel box shows.
struct SlotReelState {
  std::int32_t reelNext = 0;
  std::array<std::int32_t, 3> reel{};
  std::int32_t reelOffset = 30;
  std::int32_t stopRequested = 0;
  Rect reelDst;
  Rect reelSrc;
};

// The win and loss marks and the portraits drawn over the board view when a
// race is over. The left side is player 1's, in red; the right side player
// 2's, in black.
struct ResultMark {
  std::string text;
  Point at;  // top-left of the character
  bool red = false;
  friend bool operator==(const ResultMark&, const ResultMark&) = default;
};
struct RaceResultView {
  std::int32_t winner = 0;  // the first finisher's index
  // Drawn in this order: the left marks, player 1's portrait, the right
  // marks, player 2's portrait.
  std::array<ResultMark, 2> left, right;
  std::array<std::int32_t, kPlayers> portrait{};  // image of each player's portrait list
  std::array<Point, kPlayers> portraitAt{};
  friend bool operator==(const RaceResultView&, const RaceResultView&) = default;
};

inline constexpr int kSpeechLines = 7;

struct Roster {
  Roster();

  // Load flags.
  std::array<bool, kPlayers> sheetLoaded{};
  bool tilesLoaded = false;
  bool mapLoaded = false;
  std::array<bool, kPlayers> soundReady{};

  // speech[0] for player 1's character, speech[1] for player 2's.
  std::array<std::array<std::string, kSpeechLines>, kPlayers> speech;
  // The same lines in English, spoken instead when English is chosen; a line
  // a character has none for is spoken as it is.
  std::array<std::vector<std::string>, kPlayers> englishSpeech;

  // Each character's starting values and the side's name; a race starts
  // from these.
  std::array<PlayerRecord, kPlayers> templates;

  std::array<std::int32_t, kPlayers> imageCount{};
  std::int32_t tileImageCount = 0;
  std::int32_t squareCount = 0;
  std::array<RoleTable, kPlayers> roles{};
  TileRoleTable tileRoles{};
  std::vector<Square> squares;  // room for kMaxSquares
  // The raw header of the last archive read; named in the design and kept
  // as the file has it, read by nothing.
  std::array<std::uint8_t, 46> fileHeader{};
  std::array<std::vector<std::string>, kPlayers> imageNames;
  std::vector<std::string> tileNames;
};

// A race, on the roster it runs with.
struct RaceState : Roster {
  RaceState();

  // The index of the player whose turn it is; -1 before the first.
  std::int32_t current = -1;

  // The view window: viewFirst, viewLast and viewQuarter.
  ViewWindow view;

  std::array<PlayerRecord, kPlayers> players;

  SlotReelState reel;
  // The index of the player whose slot opened last; -1 before any.
  std::int32_t slotPlayer = -1;
  // The result on the board view, once the race is over.
  bool resultShown = false;
  RaceResultView result;

  // The message log, newest line first.
  std::vector<std::string> log;
  // What the status labels and portraits show.
  std::array<PlayerLabels, kPlayers> labels;
  std::array<std::int32_t, kPlayers> portrait{-1, -1};
};

// The square at `index`, or one of no kind (SquareKind::Other) off the board.
inline const Square& SquareAt(const Roster& s, std::int32_t index) {
  static const Square kNoSquare;
  return index >= 0 && index < std::int32_t(s.squares.size()) ? s.squares[std::size_t(index)]
                                                              : kNoSquare;
}
// The square a walk ended on: the third of the strip, where the camera keeps
// the walker.
inline const Square& LandedSquare(const RaceState& s) {
  return SquareAt(s, s.view.first + 2);
}

// Every line of the log moves down one place; line 0 is empty until the
// caller writes it.
void PushLogLine(std::vector<std::string>& log);

}  // namespace marupeko
