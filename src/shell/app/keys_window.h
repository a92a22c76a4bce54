// SPDX-License-Identifier: GPL-3.0-or-later
// The list of the game's keys (F1): a small window, in Japanese with the
// English beside each; Escape or OK closes it.
#pragma once

#include <QDialog>

namespace marupeko {

class KeysWindow : public QDialog {
 public:
  explicit KeysWindow(QWidget* parent);
};

}  // namespace marupeko
