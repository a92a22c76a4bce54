// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dialogs/name_editor.h"

#include <QKeyEvent>

#include "core/race/roster.h"

namespace marupeko {

TEditOr::TEditOr(QWidget* parent) : QLineEdit(parent) {
  // On every change, setText included: the name the player sees is the
  // name the side gets.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    const std::string typed = text.toStdString();
    const std::string fits = FitName(typed);
    if (fits.size() != typed.size()) setText(QString::fromStdString(fits));
  });
}

void TEditOr::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Ends here: the line edit never sees it, so no returnPressed and no
    // default button of a dialog around it.
    e->accept();
    if (OnChar) OnChar(this);
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TEditOr::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  selectAll();
}

}  // namespace marupeko
