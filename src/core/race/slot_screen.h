// SPDX-License-Identifier: GPL-3.0-or-later
// The slot panel as the reel sees it: a panel that shows and hides, a button,
// an arrow, the player's name and the reel's picture. Position() is its one
// read: where the player has dragged the panel to.
#pragma once

#include <cstdint>
#include <string>

#include "core/race/geometry.h"

namespace marupeko {

// What the slot's button offers: the start of a person's reel, the
// computer's turn, or the wait for the stop asked for. The screen words it.
enum class SlotButton { Start, Computer, Wait };

class SlotScreen {
 public:
  virtual ~SlotScreen() = default;

  // A panel that shows nothing at all (the simulator's): the reel then
  // leaves out the pictures of its turning, the state stays the same.
  bool ShowsNothing() const { return showsNothing_; }

  // Moves the panel's top-left corner to `at` and shows it.
  virtual void Show(Point at) = 0;
  virtual void Hide() = 0;
  virtual void SetButton(SlotButton button, bool enabled) = 0;
  // The keyboard focus goes to the button.
  virtual void FocusButton() = 0;
  // The arrow's top inside its panel.
  virtual void SetArrowTop(std::int32_t top) = 0;
  virtual void SetName(const std::string& name) = 0;

  // The reel picture, 28 x 120: draws digit `image` (0 to 5) with its top at
  // row `top`.
  virtual void DrawReelDigit(std::int32_t image, std::int32_t top) = 0;
  // Moves rows 0 to 89 of the reel picture down to rows 30 to 119, the
  // whole source read before anything is written.
  virtual void ScrollReel() = 0;
  // Shows rectangle `source` of the reel picture in the reel box at `at`.
  virtual void ShowReel(const Rect& source, const Rect& at) = 0;

  virtual Point Position() const = 0;

 protected:
  SlotScreen() = default;
  explicit SlotScreen(bool showsNothing) : showsNothing_(showsNothing) {}

 private:
  bool showsNothing_ = false;
};

}  // namespace marupeko
