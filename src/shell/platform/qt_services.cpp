// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/platform/qt_services.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <utility>

#include "shell/platform/language.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko {

namespace {

// Keeps a box centred on the screen by its outer size: the window manager's
// frame is known only once the box is up, and then it is centred again.
class ScreenCentring : public QObject {
 public:
  explicit ScreenCentring(QWidget* box) : QObject(box), box_(box) {
    box->installEventFilter(this);
    Centre();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) &&
        box_->isVisible() && box_->frameGeometry().size() != centredFor_)
      Centre();
    return false;
  }

 private:
  void Centre() {
    centredFor_ = box_->frameGeometry().size();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QSize s = screen->geometry().size();
      box_->move((s.width() - centredFor_.width()) / 2, (s.height() - centredFor_.height()) / 2);
    }
  }

  QWidget* box_;
  QSize centredFor_;
};

}  // namespace

std::unique_ptr<QDialog> BuildMessageBox(const std::string& text, QMessageBox::Icon icon,
                                         QWidget* parent) {
  auto box = std::make_unique<QDialog>(parent);
  box->setWindowTitle(QApplication::applicationName());
  box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(box.get());
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  int iconWidth = 0;
  if (icon != QMessageBox::NoIcon) {
    auto* picture = new QLabel;
    const QStyle::StandardPixmap kind =
        icon == QMessageBox::Critical  ? QStyle::SP_MessageBoxCritical
        : icon == QMessageBox::Warning ? QStyle::SP_MessageBoxWarning
                                       : QStyle::SP_MessageBoxInformation;
    const int side = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box.get());
    picture->setPixmap(box->style()->standardIcon(kind, nullptr, box.get()).pixmap(side, side));
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
    iconWidth = picture->sizeHint().width() + row->spacing();
  }
  auto* label = new QLabel(QString::fromStdString(text));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  // As wide as the longest line, wrapped where it would make the box wider
  // than the game window.
  const QMargins m = layout->contentsMargins();
  const int widest = kMaxMessageBoxWidth - m.left() - m.right() - iconWidth;
  int natural = 0;
  for (const QString& line : label->text().split('\n'))
    natural = std::max(natural, label->fontMetrics().horizontalAdvance(line) + 2);
  label->setFixedWidth(std::clamp(natural, 120, widest));
  row->addWidget(label);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->setCenterButtons(true);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);
  layout->addWidget(buttons);
  box->adjustSize();
  if (const int over = box->width() - kMaxMessageBoxWidth; over > 0) {
    label->setFixedWidth(label->width() - over);  // what the margins and spacing took
    box->adjustSize();
  }
  // Centred on the screen, not over the parent: a box that was moved is not
  // moved again when it is shown.
  new ScreenCentring(box.get());
  return box;
}

void QtMessageBox::ShowMessage(const std::string& text) {
  BuildMessageBox(text, QMessageBox::NoIcon, parent_)->exec();
}

bool QtMessageBox::Ask(const std::string& text, const std::string& yes, const std::string& no) {
  std::unique_ptr<QDialog> box = BuildMessageBox(text, QMessageBox::Question, parent_);
  auto* buttons = box->findChild<QDialogButtonBox*>();
  buttons->button(QDialogButtonBox::Ok)->setText(QString::fromStdString(yes));
  buttons->addButton(QString::fromStdString(no), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::rejected, box.get(), &QDialog::reject);
  box->adjustSize();
  return box->exec() == QDialog::Accepted;
}

std::string QtFileChooser::ChooseCharacterFile(const std::string& folder,
                                               const std::string& previous) {
  const QString start = QtPath(folder);
  QFileDialog dialog(QApplication::activeWindow(), Say("messages", "キャラクターファイルを開く"),
                     start, Say("messages", "キャラクターファイル (*.ycd)"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Every column whole: the name takes what the others leave.
  dialog.setViewMode(QFileDialog::Detail);
  dialog.resize(720, 440);
  if (auto* files = dialog.findChild<QTreeView*>("treeView")) {
    QHeaderView* columns = files->header();
    columns->setStretchLastSection(false);
    columns->setSectionResizeMode(QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  if (!previous.empty()) {
    const QFileInfo last(QtPath(previous));
    if (last.absoluteDir() == QDir(start)) {
      dialog.selectFile(last.fileName());
    } else if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) {
      // Still opening in the start-up folder, with the last file's whole
      // path in the name field: Enter reads it again.
      name->setText(last.absoluteFilePath());
    }
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return LocalPath(dialog.selectedFiles().front());
}

namespace {
constexpr int kModuleDelayMs = 300;
}  // namespace

QtSound::QtSound(QString moduleDir) : moduleDir_(std::move(moduleDir)) {}

bool QtSound::Open(int slot, const std::string& path) {
  if (slot < 0 || slot > 1) return false;
  Result<WavSound> sound = ReadWavFile(path);
  if (!sound.ok()) {
    sounds_[slot].reset();
    return false;
  }
  sounds_[slot] = *std::move(sound);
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
  // loaded as soon as the event loop runs. This footstep is not heard.
  QTimer::singleShot(0, &context_, [this] { LoadModule(); });
}

}  // namespace marupeko
