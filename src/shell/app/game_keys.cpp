// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app/game_keys.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QWindow>

#include "shell/app/keys_window.h"
#include "shell/platform/language.h"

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
    case Qt::Key_L:
    case Qt::Key_P:
    case Qt::Key_N:
    case Qt::Key_Escape:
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

GameKeys::GameKeys(QMainWindow& window, QAction& firstMenu, BoardScreen& board,
                   PacedScheduler* pace)
    : QObject(&window), window_(window), firstMenu_(firstMenu), board_(board), pace_(pace) {
  setObjectName("GameKeys");
  qApp->installEventFilter(this);
  auto* style = new KeyboardMenuBarStyle;
  style->setParent(this);
  window.menuBar()->setStyle(style);
}

void GameKeys::SetFastPlay(bool on) {
  fastPlay_ = on;
  if (pace_) pace_->SetRate(on ? kFastRate : 1);
  board_.ShowFastMark(on);
  if (fastPlaySwitched) fastPlaySwitched(on);
}

void GameKeys::SetMuted(bool on) {
  board_.Sound().muted = on;
  if (footstepsSwitched) footstepsSwitched(on);
}

bool GameKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    // Every window's keys pass here once, before any widget has them.
    if (!watched->isWindowType()) return false;
    // Ours when it came to the window or to a native window inside it.
    const QWindow* to = static_cast<QWindow*>(watched);
    while (to && to != window_.windowHandle()) to = to->parent();
    return GameKey(*static_cast<QKeyEvent*>(event), to != nullptr);
  }
  if (watched == &window_ && event->type() == QEvent::WindowDeactivate) heldKeys_.clear();
  return false;
}

void GameKeys::ShowKeys() {
  if (!keysWindow_) keysWindow_ = new KeysWindow(&window_);
  keysWindow_->show();
  keysWindow_->raise();
  keysWindow_->activateWindow();
}

bool GameKeys::GameKey(const QKeyEvent& key, bool ours) {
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
  const QWidget* focus = window_.focusWidget();
  if (qobject_cast<const QLineEdit*>(focus)) return false;  // the name editor types
  // The menu bar has the keyboard (after Alt) while a title is current;
  // after Escape it may keep the focus without a title.
  if (focus && focus == window_.menuBar() && window_.menuBar()->activeAction()) return false;
  // An open menu has the keyboard. On Wayland its keys come through the main
  // window, so the window's focus alone cannot tell.
  if (QApplication::activePopupWidget()) return false;
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (k == Qt::Key_Escape) return fresh && escapeKey && escapeKey();
  if (!fresh) return true;
  switch (k) {
    case Qt::Key_F:
      if (fastPlayAllowed && !fastPlayAllowed()) {
        if (noted) noted(Say("keys", "ネットワーク対戦の速さは部屋を作った側が決めます"));
        return true;
      }
      SetFastPlay(!FastPlay());
      if (noted) noted(FastPlay() ? Say("keys", "早送り（×4）入") : Say("keys", "早送り 切"));
      return true;
    case Qt::Key_M:
      SetMuted(!Muted());
      if (noted) noted(Muted() ? Say("keys", "足音 切") : Say("keys", "足音 入"));
      return true;
    case Qt::Key_L:
      if (languageSwitched) languageSwitched();
      return true;
    case Qt::Key_P:
      return pauseSwitched && pauseSwitched();
    case Qt::Key_N:
      if (!networkAsked) return false;
      networkAsked();
      return true;
    case Qt::Key_F1:
      ShowKeys();
      return true;
    case Qt::Key_F10:
      window_.menuBar()->setActiveAction(&firstMenu_);
      return true;
    default:  // Return, Enter, Space: the pause after a landing ends as with a click
      return onPauseKey && onPauseKey();
  }
}

}  // namespace marupeko
