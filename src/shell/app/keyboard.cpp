// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own keys, taken before any widget has them: F for fast play, M
// for the footsteps, F1 for the list of keys, F10 for the menu, and Return or
// Space to end the pause after a landing. A key held down acts once: its
// repeats do nothing, wherever the focus goes meanwhile. In a name editor
// every key types.
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "shell/app/keys_window.h"
#include "shell/app/main_window.h"

namespace marupeko {
namespace {

// The menu bar's look while it has the keyboard (after Alt): the current
// title is drawn as while its menu is open, so the player sees where the
// keyboard is.
class KeyboardMenuBarStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarItem && item && widget && widget->hasFocus() &&
        (item->state & State_Selected)) {
      QStyleOptionMenuItem shown = *item;
      shown.state |= State_Sunken;
      QProxyStyle::drawControl(element, &shown, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

bool IsGameKey(int key) {
  switch (key) {
    case Qt::Key_F:
    case Qt::Key_M:
    case Qt::Key_F1:
    case Qt::Key_F10:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      return true;
    default:
      return false;
  }
}

}  // namespace

void TForm1::WatchKeys() {
  qApp->installEventFilter(this);
  auto* style = new KeyboardMenuBarStyle;
  style->setParent(this);
  menuBar()->setStyle(style);

  // Over the board view's top right corner, a widget of its own: the strip
  // underneath is never drawn on.
  fastMark_ = Named("FastMark", MakeLabel(Panel3, {0, 0}, "×4", GothicFont(12, true)));
  fastMark_->setAlignment(Qt::AlignCenter);
  fastMark_->setAutoFillBackground(true);
  QPalette palette = fastMark_->palette();
  palette.setColor(QPalette::Window, Qt::black);
  palette.setColor(QPalette::WindowText, QColor(255, 230, 0));
  fastMark_->setPalette(palette);
  fastMark_->setAttribute(Qt::WA_TransparentForMouseEvents);  // a click reaches the board
  fastMark_->setGeometry(2 + 480 - 28 - 4, 2 + 4, 28, 16);
  fastMark_->hide();
}

void TForm1::SetFastPlay(bool on) {
  fastPlay_ = on;
  // Watching a replay changes nothing the player keeps.
  if (!watched_) {
    kept_.fastPlay = on;
    Keep();
  }
  if (services_.pace) services_.pace->SetRate(on ? kFastRate : 1);
  fastMark_->setVisible(on);
  if (on) fastMark_->raise();
}

void TForm1::SetMuted(bool on) {
  sound_.muted = on;
  if (!watched_) {
    kept_.muted = on;
    Keep();
  }
}

void TForm1::ShowKeys() {
  if (!keysWindow_) keysWindow_ = new KeysWindow(this);
  keysWindow_->show();
  keysWindow_->raise();
  keysWindow_->activateWindow();
}

bool TForm1::GameKey(const QKeyEvent& key, bool ours) {
  const int k = key.key();
  if (key.type() == QEvent::KeyRelease) {
    if (!key.isAutoRepeat()) {
      heldKeys_.erase(k);
      releasedAt_[k] = key.timestamp();
    }
    return false;
  }
  // Fresh only when the key was up: whether or not the window system marks
  // a held key's repeats, they are not presses. An X server repeats a held
  // key as a release and a press with one timestamp; when the pair reaches
  // Qt in two reads it is not marked, but the time still tells.
  const auto released = releasedAt_.find(k);
  const bool repeatPair =
      key.timestamp() != 0 && released != releasedAt_.end() && released->second == key.timestamp();
  const bool fresh = !key.isAutoRepeat() && !repeatPair && heldKeys_.insert(k).second;
  if (repeatPair) heldKeys_.insert(k);
  if (!ours || !IsGameKey(k)) return false;
  const QWidget* focus = focusWidget();
  if (qobject_cast<const QLineEdit*>(focus)) return false;  // the name editor types
  // The menu bar has the keyboard (after Alt) while a title is current;
  // after Escape it may keep the focus without a title.
  if (focus && focus == menuBar() && menuBar()->activeAction()) return false;
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (!fresh) return true;
  switch (k) {
    case Qt::Key_F:
      SetFastPlay(!fastPlay_);
      return true;
    case Qt::Key_M:
      SetMuted(!sound_.muted);
      return true;
    case Qt::Key_F1:
      ShowKeys();
      return true;
    case Qt::Key_F10:
      menuBar()->setActiveAction(K1);
      return true;
    default:  // Return, Enter, Space: the pause after a landing ends as with a click
      if (watched_ || game_->session.CurrentPhase() != Phase::LandingPause) return false;
      game_->ClickBoard();
      return true;
  }
}

}  // namespace marupeko
