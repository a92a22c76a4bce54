// SPDX-License-Identifier: GPL-3.0-or-later
// RaceState: everything the game knows about its players, characters, board,
// view, log and reel, and what each status label shows. One session owns it;
// the core objects read and write it, the window only shows what it says.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/board_map.h"
#include "data/roles.h"
#include "race/geometry.h"
#include "race/player_record.h"
#include "view/view_window.h"

namespace marupeko {

struct ScriptStep {
  std::int32_t action = 0;
  std::int32_t delayMs = 0;
  std::int32_t argument = 0;
};

// The stamina label's background: the window's button face, yellow or red.
enum class LabelColour { ButtonFace, Yellow, Red };

// What one status panel's value labels show (Label1, Label3, Label6, Label8
// and Label10 for player 1; Label11 ... Label20 for player 2). The first
// values are the captions the window is built with.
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
  std::int32_t winner = 0;
  // Drawn in this order: the left marks, player 1's portrait, the right
  // marks, player 2's portrait.
  std::array<ResultMark, 2> left, right;
  std::array<std::int32_t, 2> portrait{};  // image of each player's portrait list
  std::array<Point, 2> portraitAt{};
  friend bool operator==(const RaceResultView&, const RaceResultView&) = default;
};

inline constexpr int kSpeechLines = 7;
inline constexpr int kScriptSteps = 50;

struct RaceState {
  RaceState();

  // Load flags.
  std::array<bool, 2> sheetLoaded{};
  bool tilesLoaded = false;
  bool mapLoaded = false;
  std::array<bool, 2> soundReady{};

  // speech[0] for player 1's character, speech[1] for player 2's.
  std::array<std::array<std::string, kSpeechLines>, 2> speech;

  // The opening and the turn.
  std::int32_t scriptPos = 0;
  std::int32_t currentPlayer = 0;
  std::int32_t stepsLeft = 0;
  std::int32_t stepDir = 0;
  std::array<ScriptStep, kScriptSteps> openingScript{};

  // The view window: viewFirst, viewLast and viewQuarter, and the pan's goal.
  ViewWindow view;
  std::int32_t viewTarget = 0;

  std::array<PlayerRecord, 2> players;
  std::array<PlayerRecord, 2> templates;

  std::array<std::int32_t, 2> imageCount{};
  std::int32_t tileImageCount = 0;
  std::int32_t squareCount = 0;
  std::array<RoleTable, 2> roles{};
  TileRoleTable tileRoles{};
  std::int32_t registerTarget = 1;
  std::string startDir;
  std::vector<Square> squares;  // room for kMaxSquares
  std::array<std::uint8_t, 46> fileHeader{};
  std::array<std::vector<std::string>, 2> imageNames;
  std::vector<std::string> tileNames;

  SlotReelState reel;
  // The number (1 or 2) of the player whose slot opened last; 0 before any.
  std::int32_t activePlayer = 0;

  // The walk under way or last ended: its kind and UM_WALK's count.
  std::int32_t walkKind = 0;
  std::int32_t walkCount = 0;
  // The result on the board view, once the race is over.
  bool resultShown = false;
  RaceResultView result;

  // The message log, newest line first.
  std::vector<std::string> log;
  // What the status labels and portraits show.
  std::array<PlayerLabels, 2> labels;
  std::array<std::int32_t, 2> portrait{-1, -1};
};

// Every line of the log moves down one place; line 0 is empty until the
// caller writes it.
void PushLogLine(std::vector<std::string>& log);

}  // namespace marupeko
