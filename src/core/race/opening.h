// SPDX-License-Identifier: GPL-3.0-or-later
// The opening: both characters walk onto the board and exchange five lines
// before the first turn, one step of the script on every tick of Timer1.
#pragma once

#include <array>
#include <cstdint>

#include "core/race/board_view.h"
#include "core/race/session.h"

namespace marupeko {

struct ScriptStep {
  std::int32_t action = 0;
  std::int32_t delayMs = 0;
  std::int32_t argument = 0;
};

inline constexpr int kScriptSteps = 50;

class Opening {
 public:
  // Fills the script.
  Opening(Session& session, BoardView& board);
  void FillOpeningScript();
  // From the script's first step: makes ScriptTick Timer1's handler; the
  // race set-up has set its interval.
  void Play();
  void ScriptTick();
  // The next step of the script.
  std::int32_t ScriptPos() const { return scriptPos_; }

 private:
  void Say(int speaker, std::int32_t line);

  Session& session_;
  BoardView& board_;
  std::array<ScriptStep, kScriptSteps> script_{};
  std::int32_t scriptPos_ = 0;
};

}  // namespace marupeko
