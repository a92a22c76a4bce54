// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dialogs/name_editor.h"

#include <QKeyEvent>

namespace marupeko {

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
