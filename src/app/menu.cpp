// Menu commands and the switch between the title and race screens.
#include "app/main_window.h"
#include "dialogs/about.h"

namespace marupeko {

// Panel1, Panel2, Panel3 and Memo1 are always shown or hidden together.
void TForm1::ShowPanels(bool show) {
  for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Panel2),
                     static_cast<QWidget*>(Panel3), static_cast<QWidget*>(Memo1)})
    w->setVisible(show);
}

void TForm1::EnableMenus(bool enable) {
  // Sets the same state on all six actions; K2Click and K3Click change K2, K3, K4, K5, K8 and
  // Close1 one by one.
  for (QAction* a : {K2, K3, K4, K5, K8, Close1}) a->setEnabled(enable);
}

void TForm1::StopRaceTimers() {
  // The count rises before the timers stop, so every call, even one with nothing running, starts a
  // new generation.
  ++raceGeneration_;
  for (GameTimer* t : {&Timer1, &Timer2, &Timer3, &SlotTimer, &WaitNext}) t->SetInterval(0);
  PaintBox5->onClick = nullptr;  // a landing pause ends without its effect
}

void TForm1::K2Click() {
  // Until all four data flags are set, the menu command does nothing and leaves every widget as it
  // was.
  if (!sheetLoaded[0] || !sheetLoaded[1] || !tilesLoaded || !mapLoaded) return;
  Image4->hide();
  K4->setEnabled(false);
  K8->setEnabled(false);
  K3->setEnabled(true);
  K5->setEnabled(true);
  Close1->setEnabled(false);
  Panel7->hide();
  // The old race's timers and click handler are cleared before SetupRace builds the new state.
  StopRaceTimers();
  ShowPanels(true);
  SetupRace();
  // Timer1 drives the opening script; StopRaceTimers set its interval to 0 just before.
  Timer1.SetHandler([this] { ScriptTick(); });
  K2->setEnabled(false);
  // The reel picture is reset to its starting source area before PaintBox6 repaints.
  reelSrc = Rect{0, 30, 30, 120};
  PaintBox6->update();
}

void TForm1::K3Click() {
  ShowPanels(false);
  StopRaceTimers();
  Panel7->hide();
  K2->setEnabled(true);
  K4->setEnabled(true);
  K8->setEnabled(true);
  K3->setEnabled(false);
  K5->setEnabled(false);
  Close1->setEnabled(true);
  Image4->show();
}

void TForm1::Close1Click() {
  close();
}

void TForm1::K10Click() {
  // aboutPage is set before the about window opens: 1 here, 2 in K11Click.
  aboutPage = 1;
  if (aboutWindow_) aboutWindow_->exec();
}

void TForm1::K11Click() {
  aboutPage = 2;
  if (aboutWindow_) aboutWindow_->exec();
}

}  // namespace marupeko
