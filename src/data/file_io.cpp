#include "data/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marupeko {
namespace {
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};
}  // namespace

FileReadResult ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  FileReadResult result;
  // Opening without waiting: opening a named pipe for reading would otherwise
  // block until someone writes to it. The type is tested on what was opened.
  Descriptor d{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (d.fd < 0) {
    result.status = errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing
                    : errno == ENXIO                    ? FileReadStatus::NotAFile
                                                        : FileReadStatus::Unreadable;
    return result;
  }
  struct stat st {};
  if (fstat(d.fd, &st) != 0) {
    result.status = FileReadStatus::Unreadable;
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.status = FileReadStatus::NotAFile;
    return result;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    result.status = FileReadStatus::TooLarge;
    return result;
  }
  result.bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < result.bytes.size()) {
    const ssize_t n = read(d.fd, result.bytes.data() + got, result.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.bytes.clear();
      result.status = FileReadStatus::Unreadable;  // a folder on some systems, an I/O error
      return result;
    }
    if (n == 0) break;  // a file that shrank under us is read as far as it goes
    got += std::size_t(n);
  }
  result.bytes.resize(got);
  result.status = FileReadStatus::Ok;
  return result;
}

std::string FileReadProblem(FileReadStatus status, std::size_t maxBytes) {
  switch (status) {
    case FileReadStatus::Ok:
      return {};
    case FileReadStatus::Missing:
      return "no such file";
    case FileReadStatus::NotAFile:
      return "not a regular file (a folder, a named pipe or a device)";
    case FileReadStatus::Unreadable:
      return "cannot be read (no permission, or a read error)";
    case FileReadStatus::TooLarge:
      return "larger than " + std::to_string(maxBytes) + " bytes, the most a data file can be";
  }
  return {};
}

Result<> WriteWholeFile(const std::string& path, ByteView bytes) {
  // Written beside the file under a name of its own, then renamed over it:
  // whoever reads the file sees the old bytes or the new, never a part.
  // Created with 0666 so that the umask decides, as for any new file.
  static std::atomic<unsigned> attempt = 0;
  std::string part;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    part = path + ".part-" + std::to_string(getpid()) + "-" + std::to_string(attempt++);
    fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Fail(path + ": " + std::strerror(errno));
  Descriptor out{fd};
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int why = n < 0 ? errno : EIO;
      unlink(part.c_str());
      return Fail(path + ": " + std::strerror(why));
    }
    done += std::size_t(n);
  }
  out.fd = -1;
  if (fsync(fd) != 0 || close(fd) != 0 || rename(part.c_str(), path.c_str()) != 0) {
    const int why = errno;
    unlink(part.c_str());
    return Fail(path + ": " + std::strerror(why));
  }
  return {};
}

}  // namespace marupeko
