// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace marupeko {
namespace {

// Only this user may have opened it: otherwise another user could hold the
// lock and keep this user's game from starting.
bool PrivateToUser(const struct stat& st) {
  return st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string InstanceLock::PathFor(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && PrivateToUser(st))
    return std::string(runtime) + "/" + name + ".lock";
  // No usable runtime folder: a per-user name in /tmp. Anyone can make a file
  // there first, so the file is checked once it is open (below).
  return "/tmp/" + name + "-" + std::to_string(geteuid()) + ".lock";
}

InstanceLock::InstanceLock(const std::string& name) : InstanceLock(AtPath{PathFor(name)}) {}

InstanceLock::InstanceLock(const AtPath& at) {
  // O_NOFOLLOW: a link planted there cannot redirect the open; O_NONBLOCK: a
  // named pipe or a device cannot make it wait.
  fd_ = open(at.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd_ < 0) return;
  struct stat st {};
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || !PrivateToUser(st) || st.st_nlink != 1) {
    // Not a file to trust: run unguarded rather than be stopped by it.
    close(fd_);
    fd_ = -1;
    return;
  }
  held_ = flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);  // closing drops the lock
}

}  // namespace marupeko
