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
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  bool Held() const { return held_; }
  // True when the mark could not be made at all (the game then runs unguarded).
  bool Unavailable() const { return fd_ < 0; }
  static std::string PathFor(const std::string& name);

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace marupeko
