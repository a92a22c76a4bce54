// SPDX-License-Identifier: GPL-3.0-or-later
// Panel7, the slot panel: the arrow, the reel box, the player's name and the
// button, as the reel asks for them.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "core/race/slot_screen.h"
#include "shell/platform/widgets.h"
#include "shell/qt_data/image_list.h"

namespace marupeko {

class SlotPanel : public Panel, public SlotScreen {
 public:
  // Hidden until a slot opens.
  explicit SlotPanel(QWidget* parent);

  void Show(Point at) override;
  void Hide() override;
  void SetButton(SlotButton button, bool enabled) override;
  void FocusButton() override;
  void SetArrowTop(std::int32_t top) override;
  void SetName(const std::string& name) override;
  void DrawReelDigit(std::int32_t image, std::int32_t top) override;
  void ScrollReel() override;
  void ShowReel(const Rect& source, const Rect& at) override;
  Point Position() const override;
  // Moves the panel to `at`, kept inside its parent.
  void MoveInside(QPoint at);

  void PaintBox6Paint(QPainter& p);
  const QImage& ReelPicture() const { return reelBitmap_; }

  // A press of Button11: a click, or Return or Space while it has the focus.
  std::function<void()> onButtonClick;
  // True while the open slot's person plays at another machine: its button
  // is shown as for a player who waits.
  std::function<bool()> heldElsewhere;
  // A slot opened: a turn began.
  std::function<void()> onOpened;

 protected:
  // Dragging from any part but the button moves the panel; Return and Space
  // press the button.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DescribeButton();
  SlotButton button_ = SlotButton::Start;
  Panel *Panel8 = nullptr, *Panel9 = nullptr, *Panel10 = nullptr;
  ImageBox* Image1 = nullptr;
  PaintBox* PaintBox6 = nullptr;
  QLabel *Label23 = nullptr, *Label24 = nullptr;
  QPushButton* Button11 = nullptr;
  ImageList ImageList6{28, 30};
  QImage reelBitmap_;
  QPoint dragOffset_;  // from the panel's top-left to the mouse, while dragging
  bool dragging_ = false;
  Rect shownSource_, shownAt_;
};

}  // namespace marupeko
