// SPDX-License-Identifier: GPL-3.0-or-later
// A screen and a sound that do nothing, for running the core where nothing is
// shown: benchmarks and the simulator.
#pragma once

#include "core/platform/services.h"
#include "core/race/race_screen.h"
#include "core/race/slot_screen.h"

namespace marupeko {

class NullScreen : public RaceScreen, public SlotScreen {
 public:
  NullScreen() : RaceScreen(true), SlotScreen(true) {}
  void DrawTiles(const std::array<std::int32_t, kStripTiles>&) override {}
  void RestoreBackground(int, const Rect&) override {}
  void SaveBackground(int, const Rect&) override {}
  void DrawSprite(int, std::int32_t, Point) override {}
  void RedrawView(std::int32_t) override {}
  void ShowLabels(int, const PlayerLabels&) override {}
  void ShowLog(const std::vector<std::string>&) override {}
  void ShowPortrait(int, std::int32_t) override {}
  void ShowResult(const RaceResultView&) override {}
  void ClearResult() override {}

  void Show(Point at) override { position_ = at; }
  void Hide() override {}
  void SetButton(SlotButton, bool) override {}
  void FocusButton() override {}
  void SetArrowTop(std::int32_t) override {}
  void SetName(const std::string&) override {}
  void DrawReelDigit(std::int32_t, std::int32_t) override {}
  void ScrollReel() override {}
  void ShowReel(const Rect&, const Rect&) override {}
  // The panel stays where it was shown: nobody drags it.
  Point Position() const override { return position_; }

 protected:
  // For a screen that draws some of it after all, on top of this one.
  explicit NullScreen(bool showsNothing) : RaceScreen(showsNothing), SlotScreen(showsNothing) {}

 private:
  Point position_;
};

// Opens every sound and plays none.
class NullSound : public SoundService {
 public:
  bool Open(int, const std::string&) override { return true; }
  void Play(int) override {}
};

}  // namespace marupeko
