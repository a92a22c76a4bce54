// SPDX-License-Identifier: GPL-3.0-or-later
// The game's application object: an error thrown by an event handler is
// shown in the error box and the game goes on.
#pragma once

#include <QApplication>
#include <functional>
#include <string>

namespace marupeko {

class GameApplication : public QApplication {
 public:
  GameApplication(int& argc, char** argv);

  // Delivers the event; an exception that escapes its handler is reported
  // and the event counts as not handled.
  bool notify(QObject* receiver, QEvent* event) override;

  // Writes `what` to standard error and shows it in the error box once the
  // event loop runs again. While a box is up or due, a later error goes to
  // standard error only: a handler that keeps throwing cannot stack boxes.
  void ReportError(const std::string& what);
  // How the box is shown; by default ShowErrorBox.
  void SetErrorBox(std::function<void(const std::string&)> show) { showBox_ = std::move(show); }

 private:
  std::function<void(const std::string&)> showBox_;
  bool boxUp_ = false;
};

// Qt's own words (the file dialog's buttons and columns, the standard
// buttons of a box) in `language` ("ja"), from the translations Qt installs
// beside itself. False, with a line on standard error, when they are not
// there: those words stay in English.
bool UseQtWords(const QString& language);

// A modal box with an error icon, the text and one OK button, captioned with
// the application's name; it belongs to `parent` when there is one.
void ShowErrorBox(const std::string& what, QWidget* parent = nullptr);

}  // namespace marupeko
