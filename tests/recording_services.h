// SPDX-License-Identifier: GPL-3.0-or-later
// Screens and services that record what the core asks of them, for tests
// that drive the core on a manual clock.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/data/wav.h"
#include "core/platform/services.h"
#include "core/race/race_screen.h"
#include "core/race/slot_screen.h"

namespace marupeko {

class RecordingMessages : public MessageBoxService {
 public:
  void ShowMessage(const std::string& text) override {
    shown.push_back(text);
    if (onShow) onShow(text);
  }
  // Asked boxes are recorded with what was shown, answered with `answer`.
  bool Ask(const std::string& text, const std::string& /*yes*/,
           const std::string& /*no*/) override {
    ShowMessage(text);
    return answer;
  }
  std::vector<std::string> shown;
  std::function<void(const std::string&)> onShow;  // as the box would be up
  bool answer = true;
};

class RecordingSound : public SoundService {
 public:
  bool Open(int slot, const std::string& path) override {
    opened[slot] = CheckWavFile(path) == WavFileStatus::Playable;
    return opened[slot];
  }
  void Play(int slot) override { played.push_back(slot); }
  bool opened[2] = {false, false};
  std::vector<int> played;
};

// The player at the file chooser: each ask is recorded with what the window
// showed at that moment, and answered with the next scripted choice (an
// empty one cancels).
class ScriptedFileChooser : public FileChooser {
 public:
  struct Ask {
    std::string folder, previous;
  };
  std::string ChooseCharacterFile(const std::string& folder, const std::string& previous) override {
    asked.push_back({folder, previous});
    if (onAsk) onAsk();
    if (answers.empty()) return {};
    std::string answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  std::vector<std::string> answers;
  std::vector<Ask> asked;
  std::function<void()> onAsk;  // as the chooser would be up
};

// Both screens as one, each call written as a line: "save 0 95,30".
class RecordingScreen : public RaceScreen, public SlotScreen {
 public:
  std::vector<std::string> calls;

  void DrawTiles(const std::array<std::int32_t, kStripTiles>& images) override {
    std::string line = "tiles";
    for (std::int32_t image : images) {
      line += ' ';
      line += std::to_string(image);
    }
    calls.push_back(line);
  }
  void RestoreBackground(int player, const Rect& at) override {
    calls.push_back("restore " + std::to_string(player) + " " + Xy(at.left, at.top));
  }
  void SaveBackground(int player, const Rect& at) override {
    calls.push_back("save " + std::to_string(player) + " " + Xy(at.left, at.top));
  }
  void DrawSprite(int player, std::int32_t image, Point at) override {
    calls.push_back("sprite " + std::to_string(player) + " #" + std::to_string(image) + " " +
                    Xy(at.x, at.y));
  }
  void RedrawView(std::int32_t quarter) override {
    calls.push_back("view " + std::to_string(quarter));
  }
  void ShowLabels(int player, const PlayerLabels& shown) override {
    calls.push_back("labels " + std::to_string(player) + " " + shown.name + " " + shown.stamina +
                    " " + shown.speed + " " + shown.arrow + " " + shown.distance);
  }
  void ShowLog(const std::vector<std::string>& lines) override {
    calls.push_back("log " + std::to_string(lines.size()));
  }
  void ShowPortrait(int player, std::int32_t image) override {
    calls.push_back("portrait " + std::to_string(player) + " #" + std::to_string(image));
  }
  void ShowResult(const RaceResultView& result) override {
    calls.push_back("result " + std::to_string(result.winner));
  }
  void ClearResult() override { calls.push_back("clear result"); }

  void Show(Point at) override { calls.push_back("slot show " + Xy(at.x, at.y)); }
  void Hide() override { calls.push_back("slot hide"); }
  void SetButton(SlotButton button, bool enabled) override {
    const char* caption = button == SlotButton::Start      ? "Start"
                          : button == SlotButton::Computer ? "Computer"
                                                           : "Wait";
    calls.push_back(std::string("button ") + caption + (enabled ? "" : " disabled"));
  }
  void FocusButton() override { calls.push_back("button focus"); }
  void SetArrowTop(std::int32_t top) override { calls.push_back("arrow " + std::to_string(top)); }
  void SetName(const std::string& name) override { calls.push_back("name " + name); }
  void DrawReelDigit(std::int32_t image, std::int32_t top) override {
    calls.push_back("digit #" + std::to_string(image) + " at " + std::to_string(top));
  }
  void ScrollReel() override { calls.push_back("scroll reel"); }
  void ShowReel(const Rect& source, const Rect&) override {
    calls.push_back("reel from " + std::to_string(source.top));
  }
  Point Position() const override { return position; }
  Point position;

  // The calls since the last Take().
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

 private:
  static std::string Xy(std::int32_t x, std::int32_t y) {
    return std::to_string(x) + "," + std::to_string(y);
  }
};

}  // namespace marupeko
