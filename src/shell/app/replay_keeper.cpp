// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app/replay_keeper.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/race/roster.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko {
namespace {

// A player's name as a part of a file name: no folder separators, no
// characters that file managers or other systems refuse, no spaces or
// control characters, not hidden, and short enough for both names and the
// date to fit any file system's 255 bytes.
QString SafeName(const std::string& name) {
  constexpr int kMaxBytes = 60;
  QString safe;
  int bytes = 0;
  // Held to a side's name first: a name read from a replay may be longer.
  for (const char32_t c : QString::fromStdString(FitName(name)).toUcs4()) {
    QString part = QString::fromUcs4(&c, 1);
    const QChar first = part.at(0);
    if (c < 0x20 || c == 0x7f || first.isSpace() || first.category() == QChar::Other_Format ||
        QStringLiteral("/\\:*?\"<>|").contains(part))
      part = QStringLiteral("-");
    if (safe.isEmpty() && part == QStringLiteral(".")) part = QStringLiteral("-");
    bytes += int(part.toUtf8().size());
    if (bytes > kMaxBytes) break;
    safe += part;
  }
  return safe.isEmpty() ? QStringLiteral("-") : safe;
}

const QRegularExpression& OurName() {
  static const QRegularExpression name(
      QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(?:-(\\d+))?_.+\\.mprp$"));
  return name;
}

void Warn(const QString& line) {
  std::fprintf(stderr, "marupeko: the race's replay was not kept: %s\n", qUtf8Printable(line));
}

}  // namespace

ReplayKeeper::ReplayKeeper(QString folder) : folder_(std::move(folder)) {
  pool_.setMaxThreadCount(1);  // one write after another, in the order asked
}

ReplayKeeper::~ReplayKeeper() {
  Wait();
}

QString ReplayKeeper::DefaultFolder() {
  // As the XDG folders go, a relative path is ignored.
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty() || QDir::isRelativePath(state))
    state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/marupeko/replays");
}

QString ReplayKeeper::FileName(const QDateTime& when, const std::string& name1,
                               const std::string& name2) {
  return when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + '_' + SafeName(name1) + '_' +
         SafeName(name2) + QStringLiteral(".mprp");
}

bool ReplayKeeper::IsOurs(const QString& fileName) {
  return OurName().match(fileName).hasMatch();
}

void ReplayKeeper::KeepNewest(const QString& folder, int keep, const QString& spare) {
  struct Kept {
    QString name, stamp;
    int number;
  };
  std::vector<Kept> ours;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
    const QRegularExpressionMatch m = OurName().match(name);
    if (!m.hasMatch()) continue;
    // Counted among the kept, never removed: named in the future by a clock
    // set wrong, the others would push it out as soon as it was written.
    if (name == spare)
      --keep;
    else
      ours.push_back({name, m.captured(1), m.captured(2).toInt()});
  }
  keep = std::max(keep, 0);
  if (int(ours.size()) <= keep) return;
  std::sort(ours.begin(), ours.end(), [](const Kept& a, const Kept& b) {
    return a.stamp != b.stamp ? a.stamp > b.stamp : a.number > b.number;
  });
  for (std::size_t i = std::size_t(keep); i < ours.size(); ++i)
    if (!QFile::remove(folder + '/' + ours[i].name))
      Warn(QStringLiteral("%1/%2 could not be removed").arg(folder, ours[i].name));
}

void ReplayKeeper::Keep(Replay replay, const QDateTime& when) {
  auto race = std::make_shared<Replay>(std::move(replay));
  const QString folder = folder_;
  pool_.start([race, folder, when] {
    // The window's thread comes first: the write takes what is left.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
    if (!QDir().mkpath(folder)) return Warn(folder + QStringLiteral(" could not be made"));
    const Result<Bytes> bytes = WriteReplay(*race);
    if (!bytes.ok()) return Warn(QString::fromStdString(bytes.problem));
    // Two races that end in one second are told apart by a number.
    const QString name = FileName(when, race->players[0].name, race->players[1].name);
    QString path = folder + '/' + name;
    for (int n = 2; QFileInfo::exists(path); ++n)
      path = folder + '/' + name.left(19) + '-' + QString::number(n) + name.mid(19);
    if (const Result<> written = WriteFile(path, *bytes); !written.ok())
      return Warn(QString::fromStdString(written.problem));
    KeepNewest(folder, kKept, QFileInfo(path).fileName());
  });
}

QString ReplayKeeper::JournalPath() const {
  return QFileInfo(folder_).path() + QStringLiteral("/race.mprj");
}

namespace {
void JournalFailed(const QString& path, const QString& why) {
  std::fprintf(stderr, "marupeko: the race's journal %s: %s\n", qUtf8Printable(path),
               qUtf8Printable(why));
}
}  // namespace

void ReplayKeeper::BeginJournal(const Replay& start) {
  auto race = std::make_shared<Replay>(start);
  const QString path = JournalPath();
  pool_.start([race, path] {
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
    const Result<Bytes> head = WriteJournalHead(*race);
    if (!head.ok()) return JournalFailed(path, QString::fromStdString(head.problem));
    if (!QDir().mkpath(QFileInfo(path).path()))
      return JournalFailed(path, QStringLiteral("no folder"));
    if (const Result<> written = WriteFile(path, *head); !written.ok())
      JournalFailed(path, QString::fromStdString(written.problem));
  });
}

void ReplayKeeper::AppendJournal(Bytes records) {
  auto kept = std::make_shared<Bytes>(std::move(records));
  const QString path = JournalPath();
  pool_.start([kept, path] {
    const auto fail = [&path](const QString& why) { JournalFailed(path, why); };
    // One write of a whole record: a kill leaves it whole or cut short,
    // and the reader leaves a cut one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return fail(QStringLiteral("cannot be opened to append"));
    const ssize_t n = ::write(fd, kept->data(), kept->size());
    if (n != ssize_t(kept->size())) fail(QStringLiteral("a record was not written whole"));
    ::close(fd);
  });
}

void ReplayKeeper::DropJournal() {
  const QString path = JournalPath();
  pool_.start([path] { QFile::remove(path); });
}

void ReplayKeeper::Wait() {
  pool_.waitForDone();
}

}  // namespace marupeko
