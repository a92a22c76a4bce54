// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app/keys_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "shell/platform/language.h"
#include "shell/platform/widgets.h"

namespace marupeko {
namespace {

// One row of the keys list; menuItem is set only on the F10 rows, whose key text is then followed
// by that menu item's name in the chosen language.
struct KeyLine {
  const char* key;
  const char* menuItem;  // the menu's item the key opens the way to, in the chosen language
  const char* japanese;
  const char* english;
};

// Listed in both languages whichever the game speaks: a player who reads
// neither menu finds the L key here.
constexpr KeyLine kKeys[] = {
    {"F", nullptr, "早送り（４倍）の入・切", "Fast play (×4) on or off"},
    {"M", nullptr, "足音の入・切", "Footsteps on or off"},
    {"P", nullptr, "一時停止・再開", "Pause or resume the race"},
    {"L", nullptr, "日本語・英語の切り替え", "Japanese or English"},
    {"N", nullptr, "ネットワークで対戦する", "Race over a network"},
    {"F1", nullptr, "この一覧", "This list of keys"},
    {"F10", nullptr, "メニューを開く", "Open the menu"},
    {"Return / Space", nullptr, "スロットのボタンを押す", "Press the slot's button"},
    {"Return / Space", nullptr, "着地の後の間を終える", "End the pause after a landing"},
    {"Return / Space", nullptr, "タイトルでゲームスタート", "Start a race from the title"},
    {"F10 → ", QT_TRANSLATE_NOOP("menu", "やり直す"), "レースを始めからやり直す",
     "Restart the race"},
    {"F10 → ", QT_TRANSLATE_NOOP("menu", "タイトルへ戻る"), "タイトルに戻る", "Back to the title"},
    {"F10 → ", QT_TRANSLATE_NOOP("menu", "閉じる"), "ゲームを終える", "Quit the game"},
};

}  // namespace

// Lays out one grid row per kKeys entry (key, Japanese, English), then the OK button on the row
// after the last; with the 13 entries, OK goes on row 13, spanning all three columns.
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
    // Rows with a menu item get a key label that is reworded: the lambda joins the fixed key text
    // to the menu item's wording, runs once now, and runs again on each language change, tied to
    // the label.
    if (line.menuItem) {
      auto word = [key, line] {
        key->setText(QString::fromUtf8(line.key) + Say("menu", line.menuItem));
      };
      word();
      OnLanguageChange(key, word);
    }
    grid->addWidget(key, row, 0);
    grid->addWidget(new QLabel(QString::fromUtf8(line.japanese), this), row, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(line.english), this), row, 2);
    ++row;
  }
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("KeysOk");
  // As the default button, OK is pressed by Return.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  grid->addWidget(ok, row, 0, 1, 3, Qt::AlignCenter);
  // The dialog takes the grid's own size and cannot be resized by the player.
  grid->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace marupeko
