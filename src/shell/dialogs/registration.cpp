// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dialogs/registration.h"

#include <filesystem>

#include "core/race/roster.h"
#include "shell/platform/language.h"

namespace marupeko {

std::string RegistrationFailureReason(const CharacterLoad& load) {
  // The same reasons as at start-up, in the player's words.
  if (load.status == LoadStatus::Missing) return SayText("messages", "ファイルがありません");
  // The checks run in this order: a missing file first, then a refused header, then a named fault,
  // and only then the general reason.
  if (load.archive.status == ArchiveStatus::HeaderRefused)
    return SayText("messages", "キャラクターファイルではありません");
  if (load.fault != Fault::None) return FaultReason(load.fault);
  return SayText("messages", "ファイルが壊れているか、このゲームの形に合っていません");
}

std::string RegistrationFailureMessage(const std::string& fileName, const CharacterLoad& load) {
  const std::string reason = RegistrationFailureReason(load);
  std::string text;
  // A missing file gets "could not open" with the reason; a named fault past the header goes in
  // brackets after the refusal; any other reason follows the refusal as a sentence of its own.
  if (load.status == LoadStatus::Missing)
    text = Say("messages", "%1を開けませんでした。\n%2。")
               .arg(FromUtf8(fileName), FromUtf8(reason))
               .toStdString();
  else if (load.archive.status != ArchiveStatus::HeaderRefused && load.fault != Fault::None)
    text =
        RefusalMessage(fileName) + Say("messages", "\n（%1）").arg(FromUtf8(reason)).toStdString();
  else
    text = RefusalMessage(fileName) + Say("messages", "\n%1。").arg(FromUtf8(reason)).toStdString();
  return text + SayText("messages", "\n\nキャラクターは今のままです。");
}

CharacterRegistration RegisterCharacterFile(Game& game, PanelHost& host, int player,
                                            const std::string& path) {
  CharacterRegistration done;
  // Each entry read is passed on to the loading bar, so the bar moves while the file is read.
  done.load =
      LoadCharacter(path, [&host](int entry, int count) { host.StepProgress(entry, count); });
  // The && means RegisterCharacter runs only for a load that is ok, so a failed read never reaches
  // the roster; player 1 or 2 becomes index 0 or 1.
  done.registered = done.load.ok() && RegisterCharacter(game, player - 1, done.load);
  if (done.registered) {
    // The pictures go to the window only once the roster has taken the character, and the
    // archive's pixels are taken with them.
    host.TakeCharacterPictures(player - 1, done.load.archive);
    host.KeepCharacterFile(player - 1, path);
    // The bar keeps this until the next read resets it.
    host.SetProgress(player + 1);
  }
  return done;
}

RegistrationPanel::RegistrationPanel(QWidget* parent, Game& game, PanelHost& host,
                                     FileChooser& files, MessageBoxService& messages)
    : Panel(parent, QRect(120, 136, 169, 161), Panel::Bevel::Raised, Panel::Bevel::None, 2),
      game_(game),
      host_(host),
      files_(files),
      messages_(messages) {
  setObjectName("Panel11");
  Wording(this, Words("menu", "キャラ登録"), TextPart::AccessibleName);
  hide();
  // Index n is Label(25 + n).
  auto& l = labels_;  // l[0] is Label25 ... l[10] is Label35
  l[10] = MakeLabel(this, {8, 8}, "", GothicFont(16));
  Wording(l[10], Words("setup", "プレイヤー１"));
  l[0] = MakeLabel(this, {16, 32}, "", GothicFont(16));
  Wording(l[0], Words("setup", "名前"));
  l[1] = MakeLabel(this, {64, 32}, "名前", GothicFont(16));
  const Phrase names[] = {Words("setup", "体力"), Words("setup", "矢印位置"),
                          Words("setup", "回転間隔"), Words("setup", "回転幅")};
  for (int k = 0; k < 4; ++k) {
    // Row k puts its caption in l[2 + 2k] and its value in l[3 + 2k], 16 pixels apart from y = 56;
    // k = 3, for example, is Label33 and Label34 at y = 104.
    l[std::size_t(2 + 2 * k)] = MakeLabel(this, {64, 56 + 16 * k}, "", GothicFont(12));
    Wording(l[std::size_t(2 + 2 * k)], names[k]);
    l[std::size_t(3 + 2 * k)] =
        MakeValueLabel(this, QRect(120, 56 + 16 * k, 39, 12), "0000", GothicFont(12));
  }
  for (int n = 0; n < 11; ++n) l[std::size_t(n)]->setObjectName(QString("Label%1").arg(25 + n));
  BitBtn1 = Named("BitBtn1", new QPushButton("OK", this));
  BitBtn1->setGeometry(8, 128, 57, 25);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  Button1 = Named("Button1", new QPushButton(this));
  Wording(Button1, Words("setup", "新たに読み込む"));
  Button1->setGeometry(72, 128, 91, 25);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  PressButtonsOnReturn(this);
  OnLanguageChange(this, [this] {
    // The panel is refilled for target_ only while it is visible, so its captions follow a change
    // of language.
    if (isVisible()) FillRegistrationPanel(target_);
  });
}

void RegistrationPanel::Open(int player, int heightDivisor) {
  const QSize outer = host_.OuterSize();
  // The division is by 3 for player 1 and by 2 for player 2; with an outer height of 480 that
  // gives (480 - 161) / 3 = 106 and (480 - 161) / 2 = 159.
  move((outer.width() - width()) / 2, (outer.height() - height()) / heightDivisor);
  FillRegistrationPanel(player);
  host_.EnableMenus(false);
  target_ = player;
  show();
  raise();
  FocusQuietly(BitBtn1);  // Return closes the panel as it was
}

void RegistrationPanel::FillRegistrationPanel(int player) {
  // An ASCII digit, although the panel's first caption has a full-width one.
  Label(35)->setText(Say("setup", "プレイヤー%1").arg(player));
  Label(35)->adjustSize();
  // For a player other than 1 or 2, only the title changes, and the other labels keep what they
  // showed before.
  if (!IsPlayer(player - 1)) return;
  const PlayerRecord& t = game_.State().templates[std::size_t(player - 1)];
  Label(26)->setText(FromUtf8(t.name));
  Label(26)->adjustSize();
  Label(28)->setText(QString::number(t.stamina));
  Label(30)->setText(QString::number(t.arrowRow));  // as stored: 0 is the top cell
  Label(32)->setText(QString::number(t.spinInterval));
  Label(34)->setText(QString::number(t.spinStep));
  // Each number named with its caption for a screen reader.
  for (int n = 28; n <= 34; n += 2)
    Label(n)->setAccessibleName(Label(n - 1)->text() + " " + Label(n)->text());
  Label(26)->setAccessibleName(Label(25)->text() + " " + Label(26)->text());
}

void RegistrationPanel::Button1Click() {
  // target_ is copied before the chooser opens, and that copy is the player the file is read for.
  const int player = target_;
  host_.ShowLoading(true);  // stays up behind the file chooser
  const std::string path = files_.ChooseCharacterFile(host_.StartFolder(), previous_);
  // An empty path means no file was chosen: the loading panel goes away and the panel stays as it
  // was.
  if (path.empty()) {
    host_.ShowLoading(false);
    return;
  }
  // The path is kept even if the read then fails, so the chooser offers it again.
  previous_ = path;
  hide();
  // The file chosen, wherever it lies; read and checked whole before the
  // player's character changes at all.
  CharacterRegistration done = RegisterCharacterFile(game_, host_, player, path);
  // The host is told only when the character was actually registered.
  if (done.registered) host_.CharacterRegistered(player, path);
  show();
  FillRegistrationPanel(player);
  host_.ShowLoading(false);
  Button1->setFocus(Qt::OtherFocusReason);  // hidden meanwhile, it lost the keyboard
  // The message comes only after the panel is back up and the loading panel is gone, and it names
  // the file alone, not its folder.
  if (!done.registered)
    messages_.ShowMessage(
        RegistrationFailureMessage(std::filesystem::path(path).filename().string(), done.load));
}

void RegistrationPanel::BitBtn1Click() {
  // OK stores nothing; it only closes the panel and switches the menu commands back on.
  hide();
  host_.EnableMenus(true);
}

}  // namespace marupeko
