// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <filesystem>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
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
    result.error = errno;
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

std::string FileReadProblem(FileReadStatus status, int error, std::size_t maxBytes) {
  switch (status) {
    case FileReadStatus::Ok:
      return {};
    case FileReadStatus::Missing:
      return "no such file";
    case FileReadStatus::NotAFile:
      return "not a regular file (a folder, a named pipe or a device)";
    case FileReadStatus::Unreadable:
      // What the system said when it said something telling: a link that
      // names itself is neither a permission nor a read error.
      if (error == ELOOP) return std::string("cannot be read (") + std::strerror(error) + ")";
      return "cannot be read (no permission, or a read error)";
    case FileReadStatus::TooLarge:
      return "larger than " + std::to_string(maxBytes) + " bytes, the most a data file can be";
  }
  return {};
}

}  // namespace

FileReadResult ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  FileReadResult result = ReadRegularFile(path, maxBytes);
  result.problem = FileReadProblem(result.status, result.error, maxBytes);
  return result;
}

std::string PrintablePath(std::string_view path) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(path[i]); };
  std::string out;
  const auto escape = [&out](unsigned b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  };
  for (std::size_t at = 0; at < path.size();) {
    const unsigned lead = byte(at);
    if (lead == '\\') {
      out += "\\\\";
      ++at;
      continue;
    }
    if (lead < 0x20 || lead == 0x7F) {
      escape(lead);
      ++at;
      continue;
    }
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    bool valid = lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4 && at + length <= path.size());
    for (std::size_t k = 1; valid && k < length; ++k) valid = (byte(at + k) & 0xC0) == 0x80;
    // Overlong forms and surrogates are not UTF-8 either.
    if (valid && length == 3)
      valid = !(lead == 0xE0 && byte(at + 1) < 0xA0) && !(lead == 0xED && byte(at + 1) >= 0xA0);
    if (valid && length == 4)
      valid = !(lead == 0xF0 && byte(at + 1) < 0x90) && !(lead == 0xF4 && byte(at + 1) >= 0x90);
    // C1 controls (U+0080 to U+009F) move a terminal as the others do.
    if (valid && length == 2 && lead == 0xC2 && byte(at + 1) < 0xA0) valid = false;
    if (!valid) {
      escape(lead);
      ++at;
      continue;
    }
    out.append(path.substr(at, length));
    at += length;
  }
  return out;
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

constexpr const char* kPrivatePrefix = ".marupeko-";

// The process id in a name PrivateName made, or 0.
pid_t OwnerOf(const std::string& name) {
  if (name.rfind(kPrivatePrefix, 0) != 0) return 0;
  const char* p = name.c_str() + std::strlen(kPrivatePrefix);
  const auto digits = [](const char* from) {
    const char* q = from;
    while (*q >= '0' && *q <= '9') ++q;
    return q;
  };
  const char* pidEnd = digits(p);
  if (pidEnd == p || pidEnd - p > 9 || *pidEnd != '-') return 0;
  const char* countEnd = digits(pidEnd + 1);
  if (countEnd == pidEnd + 1 || *countEnd != '.') return 0;
  for (const char* suffix : {".part", ".unpack"})
    if (std::strcmp(countEnd, suffix) == 0) return pid_t(std::atol(p));
  return 0;
}

}  // namespace

std::string PrivateName(const std::string& suffix) {
  static std::atomic<unsigned> count = 0;
  return kPrivatePrefix + std::to_string(getpid()) + "-" + std::to_string(count++) + "." + suffix;
}

void RemoveLeftoversOfEndedProcesses(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> ended;
  while (const dirent* e = readdir(dir)) {
    const pid_t owner = OwnerOf(e->d_name);
    // A process that runs, under any user, answers; one that ended is gone.
    if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) ended.push_back(e->d_name);
  }
  closedir(dir);
  for (const std::string& name : ended) {
    std::error_code ignored;
    std::filesystem::remove_all(folder + "/" + name, ignored);
  }
}

WholeFileWriter::WholeFileWriter(const std::string& path) : path_(path), target_(path) {
  // A link is followed, so that it stays a link to the file it names.
  if (struct stat link{}; lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    if (char* real = realpath(path.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  struct stat old {};
  const bool exists = stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    error_ = EISDIR;
    return;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    // A device or a named pipe cannot be replaced: it is written to.
    device_ = true;
    fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) error_ = errno;
    return;
  }
  // A file its owner made read-only stays as it is.
  if (exists && access(target_.c_str(), W_OK) != 0) {
    error_ = errno;
    return;
  }
  folder_ = FolderOf(target_);
  RemoveLeftoversOfEndedProcesses(folder_);
  // A file of no name in the folder, given the target's name only when
  // whole: a process killed while writing leaves nothing behind. A new file
  // is created 0666 less the umask, as any other; a file replaced keeps its
  // permissions.
  fd_ = open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a named one beside the target,
    // which the next write into this folder removes should this process die.
    for (int tries = 0; fd_ < 0 && tries < 100; ++tries) {
      part_ = folder_ + "/" + PrivateName("part");
      fd_ = open(part_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) part_.clear();
  }
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  if (exists && fchmod(fd_, old.st_mode & 07777) != 0) error_ = errno;
}

WholeFileWriter::~WholeFileWriter() {
  if (fd_ >= 0) close(fd_);
  if (!part_.empty()) unlink(part_.c_str());
}

Result<> WholeFileWriter::Failure() const {
  return Fail(path_ + ": " + std::strerror(error_));
}

Result<> WholeFileWriter::Append(ByteView bytes) {
  if (!error_ && !done_) error_ = WriteAll(fd_, bytes);
  if (error_) return Failure();
  return {};
}

Result<> WholeFileWriter::Commit() {
  if (done_) return {};
  if (error_) return Failure();
  done_ = true;
  if (device_) return {};
  if (fsync(fd_) != 0) error_ = errno;
  // An unnamed file gets a private name of its own first: a link cannot
  // replace a file, a rename can.
  for (int tries = 0; !error_ && part_.empty() && tries < 100; ++tries) {
    const std::string name = folder_ + "/" + PrivateName("part");
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      part_ = name;
    else if (errno != EEXIST)
      error_ = errno;
  }
  if (close(fd_) != 0 && !error_) error_ = errno;
  fd_ = -1;
  if (!error_ && rename(part_.c_str(), target_.c_str()) != 0) error_ = errno;
  if (error_) return Failure();
  part_.clear();
  // The rename is on disk once the folder is.
  if (const int dir = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

Result<> WriteWholeFile(const std::string& path, ByteView bytes) {
  WholeFileWriter file(path);
  if (Result<> written = file.Append(bytes); !written.ok()) return written;
  return file.Commit();
}

}  // namespace marupeko
