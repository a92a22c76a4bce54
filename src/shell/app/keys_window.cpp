// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app/keys_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "shell/platform/widgets.h"

namespace marupeko {
namespace {

struct KeyLine {
  const char* key;
  const char* japanese;
  const char* english;
};

constexpr KeyLine kKeys[] = {
    {"F", "早送り（４倍）の入・切", "Fast play (×4) on or off"},
    {"M", "足音の入・切", "Footsteps on or off"},
    {"F1", "この一覧", "This list of keys"},
    {"F10", "メニューを開く", "Open the menu"},
    {"Return / Space", "スロットのボタンを押す", "Press the slot's button"},
    {"Return / Space", "着地の後の間を終える", "End the pause after a landing"},
    {"Return / Space", "タイトルでゲームスタート", "Start a race from the title"},
    {"F10 → やり直す", "レースを始めからやり直す", "Restart the race"},
    {"F10 → タイトルへ戻る", "タイトルに戻る", "Back to the title"},
    {"F10 → 閉じる", "ゲームを終える", "Quit the game"},
};

}  // namespace

KeysWindow::KeysWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("KeysWindow");
  setWindowTitle("キー操作 (Keys)");
  setFont(GothicFont(12));
  auto* grid = new QGridLayout(this);
  grid->setHorizontalSpacing(12);
  int row = 0;
  for (const KeyLine& line : kKeys) {
    auto* key = new QLabel(QString::fromUtf8(line.key), this);
    key->setFont(GothicFont(12, true));
    grid->addWidget(key, row, 0);
    grid->addWidget(new QLabel(QString::fromUtf8(line.japanese), this), row, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(line.english), this), row, 2);
    ++row;
  }
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("KeysOk");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  grid->addWidget(ok, row, 0, 1, 3, Qt::AlignCenter);
  grid->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace marupeko
