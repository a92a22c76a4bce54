// SPDX-License-Identifier: GPL-3.0-or-later
// The maker's preview: a window that shows a character, a set of tiles or a
// board as the game reads it, and shows it again a moment after its folder
// changes. Everything is read with the game's own readers and drawn with
// its role tables and strip painter.
#pragma once

#include <QFileSystemWatcher>
#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <string>

#include "pack.h"

namespace marupeko::pack {

// What a path given to the preview holds: a data file, or a source folder
// of the file type it packs into. `problem` says why it is neither.
struct PreviewTarget {
  FileType type = FileType::Unknown;
  bool folder = false;
  std::string problem;
};

PreviewTarget PreviewTargetOf(const QString& path);

struct PreviewContent;
class PreviewPage;

class PreviewWindow : public QScrollArea {
  Q_OBJECT
 public:
  // How long the window waits after a change in the folder before it reads
  // it again: an editor's save is often a few changes in a row.
  static constexpr int kSettleMs = 40;

  explicit PreviewWindow(const QString& path, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  // Reads the files again and draws them.
  void Reload();
  // Problems shown in place of the pictures; empty when everything read.
  QStringList Problems() const;
  // The roles marked on the page, as "name: missing" or "name: refused".
  QStringList Marks() const;
  // What check says in one line, kept in view under the page.
  QString Summary() const;

 signals:
  void Reloaded();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Watch();

  QString path_;
  PreviewTarget target_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  std::unique_ptr<PreviewContent> content_;
  PreviewPage* page_ = nullptr;
  QLabel* summary_ = nullptr;
};

// `marupeko-pack preview PATH`: the window, until it is closed. A path that
// is not a data file or a source folder is told on stderr (exit status 1).
int RunPreview(const QString& path);

}  // namespace marupeko::pack
