// SPDX-License-Identifier: GPL-3.0-or-later
// The races the game plays to their result, kept as replay files in the
// user's state folder: written on a thread of their own, so a race never
// waits for one, and only the newest kKept of the game's own files stay.
#pragma once

#include <QDateTime>
#include <QString>
#include <QThreadPool>
#include <string>

#include "core/data/replay_file.h"

namespace marupeko {

class ReplayKeeper {
 public:
  static constexpr int kKept = 50;

  explicit ReplayKeeper(QString folder);
  // Waits for the writes that have not finished.
  ~ReplayKeeper();
  ReplayKeeper(const ReplayKeeper&) = delete;
  ReplayKeeper& operator=(const ReplayKeeper&) = delete;

  // $XDG_STATE_HOME/marupeko/replays, or ~/.local/state/marupeko/replays.
  static QString DefaultFolder();
  // The file a race finished at `when` between players named `name1` and
  // `name2` is kept in (before a number is added to tell two apart).
  static QString FileName(const QDateTime& when, const std::string& name1,
                          const std::string& name2);
  // A file name the game gives its replays.
  static bool IsOurs(const QString& fileName);
  // Removes the oldest of the game's own replays in `folder` beyond `keep`,
  // by the date and time in their names; nothing else is touched. `spare`,
  // the file just written, is one of the `keep` and always stays.
  static void KeepNewest(const QString& folder, int keep, const QString& spare = {});

  const QString& Folder() const { return folder_; }
  // Writes `replay` as a race that finished at `when`, then keeps the
  // newest kKept. A failure is one line on standard error.
  void Keep(Replay replay, const QDateTime& when);
  // Until every write asked for has finished.
  void Wait();

  // The journal of the race running now, beside the folder of replays. Its
  // writes go after the others asked for, in order: begun, it is replaced
  // whole at once (never half written); records are appended.
  QString JournalPath() const;
  void BeginJournal(const Replay& start);
  void AppendJournal(Bytes records);
  void DropJournal();

 private:
  QString folder_;
  QThreadPool pool_;
};

}  // namespace marupeko
