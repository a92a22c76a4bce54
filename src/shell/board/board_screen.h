// SPDX-License-Identifier: GPL-3.0-or-later
// The race screen: the two status panels, the board view in its frame, the
// log, the result over the board and the slot panel on top, with the core
// that plays the race on them. It is the core's RaceScreen, as the slot
// panel is its SlotScreen. Every widget carries its design name as its
// object name (player 2's stamina is "Label13", the board view "PaintBox5").
#pragma once

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/race/game.h"
#include "core/race/race_screen.h"
#include "shell/board/strip_painter.h"
#include "shell/platform/widgets.h"
#include "shell/qt_data/image_list.h"

namespace marupeko {

class SlotPanel;

inline constexpr int kClientWidth = 490;
inline constexpr int kClientHeight = 383;

// Footsteps that the player can switch off: plays through `sound` unless
// muted.
class SwitchableSound : public SoundService {
 public:
  explicit SwitchableSound(SoundService& sound) : sound_(sound) {}
  bool Open(int slot, const std::string& path) override { return sound_.Open(slot, path); }
  void Play(int slot) override {
    if (!muted) sound_.Play(slot);
  }
  bool muted = false;

 private:
  SoundService& sound_;
};

// One player's widgets and pictures.
struct PlayerWidgets {
  Panel* panel = nullptr;            // Panel1, Panel2: the status panel
  std::array<QLabel*, 10> labels{};  // Label1 ... Label10, Label11 ... Label20
  Panel* portraitFrame = nullptr;    // Panel4, Panel5
  ImageBox* portrait = nullptr;      // Image2, Image3
  ImageList sprites{50, 60};         // ImageList1, ImageList3
  ImageList portraits{100, 135};     // ImageList2, ImageList4

  // Label n of the panel, 1 to 10.
  QLabel* Label(int n) const { return labels[std::size_t(n - 1)]; }
};

// The font a result mark is drawn in, given the pixels it has to its right:
// 47 pixels high unless the mark is wider than its room.
QFont ResultMarkFont(const QString& mark, int room);

class BoardScreen : public QWidget, public RaceScreen {
 public:
  // Covers the whole of `client`, the window's 490 x 383 area, and shows it
  // through wherever none of its panels is. The panels start hidden, as at
  // the title.
  BoardScreen(QWidget* client, const CoreServices& services);

  // The race played on this screen; its footsteps go through Sound().
  Game& Race() { return *game_; }
  SlotPanel& Slot() { return *Panel7; }
  SwitchableSound& Sound() { return sound_; }
  // The pictures each side and the board are drawn with.
  PlayerWidgets& Player(int index) { return players_[std::size_t(index)]; }
  ImageList& Tiles() { return ImageList5; }
  // Side `index` (0 or 1) shows `archive`'s sprites and portraits from now
  // on; the archive's pixels are taken. The same for the board's tiles.
  void TakeCharacterPictures(int index, ArchiveReadResult& archive);
  void TakeTilePictures(ArchiveReadResult& archive);

  // The status panels, the board view and the log: up during a race.
  void ShowPanels(bool show);
  // The "×4" mark over the board view's bottom right corner, a widget of its
  // own: the strip underneath is never drawn on.
  void ShowFastMark(bool show);
  // A click on the board view.
  std::function<void()> onBoardClick;

  // --- as the core asks (RaceScreen) ---
  void DrawTiles(const std::array<std::int32_t, kStripTiles>& images) override;
  void RestoreBackground(int player, const Rect& at) override;
  void SaveBackground(int player, const Rect& at) override;
  void DrawSprite(int player, std::int32_t image, Point at) override;
  void RedrawView(std::int32_t quarter) override;
  void ShowLabels(int player, const PlayerLabels& shown) override;
  void ShowLog(const std::vector<std::string>& lines) override;
  void ShowPortrait(int player, std::int32_t image) override;
  void ShowResult(const RaceResultView& result) override;
  void ClearResult() override;

 private:
  void BuildStatusPanel(int index);
  void PaintBox5Paint(QPainter& p);
  // What a screen reader hears: each status value named with its caption,
  // the board view's whose turn (its name) and who is where (its
  // description). Set only when changed, each change an event it speaks.
  void NameStatusValues(int player);
  void DescribeBoard();

  SwitchableSound sound_;
  // Components, bottom to top.
  std::array<PlayerWidgets, 2> players_;
  Panel* Panel3 = nullptr;
  PaintBox* PaintBox5 = nullptr;  // the board view
  QLabel* fastMark_ = nullptr;    // "×4" over the board view while fast play is on
  QPlainTextEdit* Memo1 = nullptr;
  SlotPanel* Panel7 = nullptr;
  ImageList ImageList5{80, 150};  // tiles

  StripPainter strip_;
  std::int32_t shownQuarter_ = 0;  // of the strip, as the core last showed it
  std::optional<RaceResultView> result_;
  std::array<PlayerLabels, 2> shownLabels_;  // as last shown, to name them again
  // Built after the widgets, since the reel is drawn at once; as a member it
  // goes before them.
  std::unique_ptr<Game> game_;
};

}  // namespace marupeko
