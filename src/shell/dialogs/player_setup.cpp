// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dialogs/player_setup.h"

#include "core/race/roster.h"
#include "shell/platform/language.h"

namespace marupeko {
namespace {

// Tab reaches a side's choice at its checked button, as the arrow keys then
// move it: an unchecked one never takes the keyboard by Tab, where a Space
// would make it the choice unasked.
void TabOnlyToTheChoice(QRadioButton* a, QRadioButton* b) {
  const auto follow = [a, b] {
    for (QRadioButton* r : {a, b})
      r->setFocusPolicy(r->isChecked() ? Qt::StrongFocus : Qt::NoFocus);
  };
  QObject::connect(a, &QRadioButton::toggled, a, follow);
  QObject::connect(b, &QRadioButton::toggled, b, follow);
  follow();
}

// A button shows a name as typed: "&" is not a shortcut mark there.
QString Caption(const std::string& name) {
  return FromUtf8(name).replace('&', "&&");
}

}  // namespace

PlayerSetupPanel::PlayerSetupPanel(QWidget* parent, Game& game, PanelHost& host)
    : Panel(parent, QRect(416, -24, 265, 209)), game_(game), host_(host) {
  setObjectName("Panel12");
  Wording(this, Words("menu", "プレイヤー登録"), TextPart::AccessibleName);
  hide();
  const QFont f = GothicFont(16);
  for (int i = 0; i < 2; ++i) {
    Side& w = sides_[std::size_t(i)];
    w.group = new QGroupBox(this);
    Wording(w.group, i == 0 ? Words("setup", "プレイヤー１") : Words("setup", "プレイヤー２"),
            TextPart::Title);
    w.group->setObjectName(QString("GroupBox%1").arg(i + 1));
    w.group->setGeometry(8, i == 0 ? 8 : 88, 241, 73);
    w.group->setFont(f);
    w.computer = new QRadioButton(w.group);
    Wording(w.computer, Words("setup", "コンピューター"));
    w.computer->setObjectName(QString("RadioButton%1").arg(2 * i + 1));
    w.computer->setGeometry(16, 24, 113, 17);
    // The side's name once the panel opens.
    w.person = new QRadioButton(w.group);
    Wording(w.person, Words("setup", "ひと"));
    w.person->setObjectName(QString("RadioButton%1").arg(2 * i + 2));
    w.person->setGeometry(16, 48, 113, 17);
    w.person->setChecked(true);
    TabOnlyToTheChoice(w.computer, w.person);
    w.rename = new QPushButton(w.group);
    Wording(w.rename, Words("setup", "名前の変更"));
    w.rename->setObjectName(QString("Button%1").arg(i + 2));
    w.rename->setGeometry(144, 42, 89, 25);
    connect(w.rename, &QPushButton::clicked, this,
            i == 0 ? &PlayerSetupPanel::Button2Click : &PlayerSetupPanel::Button3Click);
    w.nameEdit = new TEditOr(w.group);
    w.nameEdit->setObjectName(QString("NameEdit%1").arg(i + 1));
    w.nameEdit->setGeometry(32, 42, 105, 24);
    w.nameEdit->hide();
    Wording(w.nameEdit,
            i == 0 ? Words("access", "プレイヤー１の名前") : Words("access", "プレイヤー２の名前"),
            TextPart::AccessibleName);
    if (i == 0)
      w.nameEdit->OnChar = [this](TEditOr* sender) { NameEdit1Char(sender); };
    else
      w.nameEdit->OnChar = [this](TEditOr* sender) { NameEdit2Char(sender); };
  }
  // Outside the group boxes: the window's own 12-pixel font.
  Button4 = Named("Button4", new QPushButton("OK", this));
  Button4->setGeometry(88, 176, 75, 25);
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  PressButtonsOnReturn(this);
  // The names are no words of the game: an open panel shows them again.
  OnLanguageChange(this, [this] {
    if (!isVisible()) return;
    for (std::size_t i = 0; i < 2; ++i)
      sides_[i].person->setText(Caption(game_.State().templates[i].name));
  });
}

void PlayerSetupPanel::K8Click() {
  host_.EnableMenus(false);
  const QSize outer = host_.OuterSize();
  move((outer.width() - width()) / 2, (outer.height() - height()) / 3);
  const RaceState& s = game_.State();
  for (std::size_t i = 0; i < 2; ++i) {
    Side& w = sides_[i];
    w.person->setText(Caption(s.templates[i].name));
    // Any other value leaves both buttons as they are.
    if (s.players[i].control == Control::Computer) w.computer->setChecked(true);
    if (s.players[i].control == Control::Person) w.person->setChecked(true);
  }
  show();
  raise();
  // OK first: Return closes the panel as it was; Tab goes round the sides.
  FocusQuietly(Button4);
}

void PlayerSetupPanel::StartRename(int index) {
  Side& w = sides_[std::size_t(index)];
  w.nameEdit->setText(FromUtf8(game_.State().templates[std::size_t(index)].name));
  w.nameEdit->show();
  // OK first, then this player's button, then the other's.
  Button4->setEnabled(false);
  w.rename->setEnabled(false);
  sides_[std::size_t(1 - index)].rename->setEnabled(false);
  w.nameEdit->setFocus();
  w.nameEdit->selectAll();  // also when the window itself has no focus yet
}

void PlayerSetupPanel::FinishRename(int index) {
  Side& w = sides_[std::size_t(index)];
  w.nameEdit->hide();
  if (Rename(game_, index, w.nameEdit->text().toStdString())) host_.Renamed(index + 1);
  w.person->setText(Caption(game_.State().templates[std::size_t(index)].name));
  sides_[0].rename->setEnabled(true);
  sides_[1].rename->setEnabled(true);
  Button4->setEnabled(true);
  // Back where the rename began, whichever way the focus went meanwhile.
  w.rename->setFocus(Qt::OtherFocusReason);
}

void PlayerSetupPanel::Button4Click() {
  hide();
  host_.EnableMenus(true);
  for (int i = 0; i < 2; ++i) {
    const Side& w = sides_[std::size_t(i)];
    if (w.computer->isChecked())
      SetControl(game_, i, Control::Computer);
    else if (w.person->isChecked())
      SetControl(game_, i, Control::Person);
  }
  host_.ControllersChosen();
}

}  // namespace marupeko
