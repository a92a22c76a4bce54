#include "data/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace marupeko {
namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

FileReadResult ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  FileReadResult result;
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return result;
  struct stat st {};
  // Only regular files: a FIFO or a device under a data file's name would hang or never end.
  if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) return result;
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    result.status = FileReadStatus::TooLarge;
    return result;
  }
  result.bytes.resize(static_cast<std::size_t>(st.st_size));
  const std::size_t got = std::fread(result.bytes.data(), 1, result.bytes.size(), f.get());
  result.bytes.resize(got);  // a file that shrank under us is read as far as it goes
  result.status = FileReadStatus::Ok;
  return result;
}

bool WriteWholeFile(const std::string& path, ByteView bytes, std::string* error) {
  File f(std::fopen(path.c_str(), "wb"));
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() ||
      std::fflush(f.get()) != 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace marupeko
