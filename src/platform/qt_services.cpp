#include "platform/qt_services.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <utility>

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

namespace {
constexpr int kModuleDelayMs = 300;
}  // namespace

QtSound::QtSound(QString moduleDir) : moduleDir_(std::move(moduleDir)) {}

QtSound::~QtSound() {
  backend_.reset();  // before the module that holds its code goes
}

bool QtSound::Open(int slot, const std::string& path) {
  if (slot < 0 || slot > 1) return false;
  sounds_[slot] = ReadWavFile(path);
  if (!sounds_[slot]) return false;
  // Loaded a moment after the title is up, well before any footstep.
  QTimer::singleShot(kModuleDelayMs, &context_, [this] { LoadModule(); });
  return true;
}

void QtSound::LoadModule() {
  if (tried_) return;
  tried_ = true;
  // Beside the game in the build tree, or in lib/marupeko when installed.
  const QString dir = moduleDir_.isEmpty() ? QCoreApplication::applicationDirPath() : moduleDir_;
  for (const QString& name : {dir + "/marupeko_sound", dir + "/../lib/marupeko/marupeko_sound"}) {
    auto module = std::make_unique<QLibrary>(name);
    if (!module->load()) continue;
    if (auto create =
            reinterpret_cast<CreateFootstepBackend>(module->resolve(kCreateFootstepBackend))) {
      backend_.reset(create());
      module_ = std::move(module);
      break;
    }
  }
  if (backend_) {
    for (int slot = 0; slot < 2; ++slot)
      if (const auto& s = sounds_[slot])
        backend_->SetSound(slot, s->samples.data(), s->samples.size(), s->channels, s->rate);
    backend_->Start();
  }
  for (int slot = 0; slot < 2; ++slot)
    if (std::exchange(pending_[slot], false) && backend_) backend_->Play(slot);
}

void QtSound::Play(int slot) {
  // A footstep asked for while the last one still sounds starts it afresh.
  if (slot < 0 || slot > 1 || !sounds_[slot]) return;
  if (backend_) {
    backend_->Play(slot);
    return;
  }
  if (tried_) return;  // no module: silent
  // Loading the module here would make the game wait inside a handler: it is
  // loaded as soon as the event loop runs, and the footstep plays then.
  pending_[slot] = true;
  QTimer::singleShot(0, &context_, [this] { LoadModule(); });
}

}  // namespace marupeko
