// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes) {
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

}  // namespace

FileReadResult ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  FileReadResult result = ReadRegularFile(path, maxBytes);
  result.problem = FileReadProblem(result.status, maxBytes);
  return result;
}

namespace {

// Writes every byte to `fd`; the error number, or 0.
int WriteAll(int fd, ByteView bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += std::size_t(n);
  }
  return 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Result<> WriteWholeFile(const std::string& path, ByteView bytes) {
  auto fail = [&path](int why) { return Fail(path + ": " + std::strerror(why)); };
  // A link is followed, so that it stays a link to the file it names.
  std::string target = path;
  if (struct stat link{}; lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    if (char* real = realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return fail(EISDIR);
  if (exists && !S_ISREG(old.st_mode)) {
    // A device or a named pipe cannot be replaced: it is written to.
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    Descriptor out{fd};
    if (const int why = WriteAll(fd, bytes)) return fail(why);
    return {};
  }
  // A file its owner made read-only stays as it is.
  if (exists && access(target.c_str(), W_OK) != 0) return fail(errno);

  // Written beside the file under a name of its own, then renamed over it:
  // whoever reads the file sees the old bytes or the new, never a part. A
  // new file is created 0666 less the umask, as any other; a file replaced
  // keeps its permissions.
  static std::atomic<unsigned> attempt = 0;
  const std::string folder = FolderOf(target);
  std::string part;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    part = folder + "/.marupeko-" + std::to_string(getpid()) + "-" + std::to_string(attempt++) +
           ".part";
    fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(errno);
  int why = exists && fchmod(fd, old.st_mode & 07777) != 0 ? errno : 0;
  if (!why) why = WriteAll(fd, bytes);
  if (!why && fsync(fd) != 0) why = errno;
  if (close(fd) != 0 && !why) why = errno;
  if (!why && rename(part.c_str(), target.c_str()) != 0) why = errno;
  if (why) {
    unlink(part.c_str());
    return fail(why);
  }
  // The rename is on disk once the folder is.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

}  // namespace marupeko
