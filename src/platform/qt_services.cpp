#include "platform/qt_services.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "data/file_io.h"
#include "data/wav.h"

namespace marupeko {

void QtMessageBox::ShowMessage(const std::string& text) {
  // No icon, one OK button, the application's title, centred on the screen.
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                  QString::fromStdString(text), QMessageBox::Ok);
  box.adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    box.move(screen->geometry().center() - box.rect().center());
  box.exec();
}

bool QtSound::Open(int slot, const std::string& path) {
  if (slot < 0 || slot > 1) return false;
  const FileReadResult file = ReadWholeFile(path, 16u * 1024 * 1024);
  if (file.status != FileReadStatus::Ok || !WavProblem(file.bytes).empty()) return false;
  effects_[slot] = std::make_unique<QSoundEffect>();
  effects_[slot]->setSource(
      QUrl::fromLocalFile(QFileInfo(QString::fromStdString(path)).absoluteFilePath()));
  return true;
}

void QtSound::Play(int slot) {
  // A footstep asked for while the last one still sounds starts it afresh.
  if (slot >= 0 && slot <= 1 && effects_[slot]) effects_[slot]->play();
}

}  // namespace marupeko
