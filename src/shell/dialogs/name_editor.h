// SPDX-License-Identifier: GPL-3.0-or-later
// TEditOr: a one-line name editor that reports Enter through its own OnChar
// event. Enter is never inserted and never beeps; taking the focus selects
// the whole text, so typing replaces the old name. It holds no more than a
// side's name can be (FitName): what goes past it, typed or pasted, is cut.
#pragma once

#include <QLineEdit>
#include <functional>

namespace marupeko {

class TEditOr : public QLineEdit {
 public:
  explicit TEditOr(QWidget* parent = nullptr);

  // Called with the editor when Enter (either key) is typed.
  std::function<void(TEditOr*)> OnChar;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
};

}  // namespace marupeko
