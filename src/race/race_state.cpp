// Race set-up, the status panels and the message log.
#include "app/main_window.h"

namespace marupeko {

void TForm1::RefreshStatusLabels() {
  for (int i = 0; i < 2; ++i) {
    const PlayerRecord& p = players[i];
    Label(i, 1)->setText(FromUtf8(p.name));
    Label(i, 1)->adjustSize();
    Label(i, 3)->setText(QString::number(p.stamina));
    // Speed shows RotationSpeed of the interval and step; the arrow row is stored from 0 but shown
    // from 1.
    Label(i, 6)->setText(QString::number(RotationSpeed(p.spinInterval, p.spinStep)));
    Label(i, 8)->setText(QString::number(p.arrowRow + 1));
  }
}

void TForm1::PushLogLine() {
  // Every line moves down one place; line 0 keeps the old top until the caller writes it.
  if (logLines.isEmpty())
    logLines.append(QString());
  else
    logLines.prepend(logLines.front());
  Memo1->setPlainText(logLines.join('\n'));
}

void TForm1::SetTopLogLine(const QString& text) {
  // On an empty log nothing is written, so PushLogLine has to run first.
  if (logLines.isEmpty()) return;
  logLines[0] = text;
  Memo1->setPlainText(logLines.join('\n'));
}

void TForm1::PlayFootstep(int playerNumber) {
  if (playerNumber != 1 && playerNumber != 2) return;
  // stepSound 1 plays sound slot 0 and stepSound 2 plays slot 1, each only once that sound is
  // ready; any other value is silent.
  const int sound = players[playerNumber - 1].stepSound;
  if (sound == 1 && soundReady[0]) services_.sound->Play(0);
  if (sound == 2 && soundReady[1]) services_.sound->Play(1);
}

void TForm1::SetupRace() {
  Timer1.SetInterval(300);
  scriptPos = 0;
  logLines.clear();
  Memo1->clear();
  for (int i = 0; i < 2; ++i) {
    PlayerRecord& p = players[i];
    // Each player is reset from their template and placed on square 1, with player 1 at y 30 and
    // slot top 190 and player 2 at y 60 and slot top 220.
    const PlayerRecord& t = templates[i];
    p.square = 1;
    p.x = 0;
    p.y = i == 0 ? 30 : 60;
    p.stamina = t.stamina;
    p.quarter = 0;
    p.frame = SpriteRole::Walk;
    p.arrowRow = t.arrowRow;
    p.spinInterval = t.spinInterval;
    p.spinStep = t.spinStep;
    p.slotLeft = 0;
    p.slotTop = i == 0 ? 190 : 220;
    p.state = PlayerState::Playing;
    p.hungry = false;
    p.stepSound = t.stepSound;
    p.name = t.name;
  }
  RefreshStatusLabels();
  view = ViewWindow{0, 7, 0};
  DrawTiles();
  PlaceSprite(players[0]);
  PlaceSprite(players[1]);
  SaveBackground(0);
  SaveBackground(1);
  DrawSprite(1);
  DrawSprite(2);
  for (int i = 0; i < 2; ++i) {
    ImageBox* portrait = i == 0 ? Image2 : Image3;
    QPainter painter(&portrait->Canvas());
    (i == 0 ? ImageList2 : ImageList4).Draw(painter, 0, 0, roles[i][SpriteRole::Ordinary]);
    portrait->update();
  }
  RedrawView();
}

}  // namespace marupeko
