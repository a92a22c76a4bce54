// SPDX-License-Identifier: GPL-3.0-or-later
// Marks a running copy of the game for the user's session: an advisory lock
// on a file in the user's runtime folder. The kernel drops the lock when the
// process ends, by a crash too, and only one process can hold it.
#pragma once

#include <string>

namespace marupeko {

class InstanceLock {
 public:
  // Tries to take the mark named `name`. Held() tells whether this process
  // is the running copy.
  explicit InstanceLock(const std::string& name);
  // The same with the lock file at `path`.
  struct AtPath {
    std::string path;
  };
  explicit InstanceLock(const AtPath& at);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  bool Held() const { return held_; }
  // True when no safe mark could be had (the game then runs unguarded): the
  // file cannot be made, or it is not a plain file of this user's that no
  // one else may open.
  bool Unavailable() const { return fd_ < 0; }
  // In the runtime folder when it is this user's own and private, otherwise
  // a per-user name in the shared temporary folder.
  static std::string PathFor(const std::string& name);

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace marupeko
