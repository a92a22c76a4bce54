// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace marupeko {
namespace {

// One conversion descriptor per call keeps this thread-safe and simple; text
// fields are short and rare, so the open cost does not matter.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

void AppendReplacement(std::string& out) {
  out += "\xEF\xBF\xBD";
}

// Converts all of `text`. A byte that cannot be converted is replaced by
// U+FFFD when `replaceBad`; otherwise the conversion fails.
bool Convert(const Converter& conv, std::string_view text, std::string& out, bool replaceBad) {
  std::vector<char> in(text.begin(), text.end());
  char* src = in.data();
  std::size_t srcLeft = in.size();
  char buf[256];
  while (srcLeft > 0) {
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    const std::size_t r = iconv(conv.get(), &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ, or EINVAL for a sequence cut off at the end.
    if (!replaceBad) return false;
    AppendReplacement(out);
    ++src;
    --srcLeft;
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

}  // namespace

std::string Cp932ToUtf8(ByteView bytes) {
  std::string out;
  // Image and kind names are ASCII: no converter needed for them.
  if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; }))
    return std::string(bytes.begin(), bytes.end());
  // Opening a converter costs more than converting a field: keep one per thread.
  thread_local Converter conv("UTF-8", "CP932");
  if (!conv.ok()) {  // no converter installed: keep ASCII, replace the rest
    for (auto b : bytes) {
      if (b < 0x80)
        out += char(b);
      else
        AppendReplacement(out);
    }
    return out;
  }
  iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Convert(conv, text, out, /*replaceBad=*/true);
  return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  Converter conv("CP932", "UTF-8");
  if (!conv.ok()) {
    for (char c : utf8)
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    return std::string(utf8);
  }
  std::string out;
  if (!Convert(conv, utf8, out, /*replaceBad=*/false)) return std::nullopt;
  return out;
}

Result<std::string> EncodeField(std::string_view utf8, std::size_t fieldWidth,
                                std::string_view what) {
  auto encoded = Utf8ToCp932(utf8);
  if (!encoded) return Fail(std::string(what) + " has a character that code page 932 cannot hold");
  if (encoded->find('\0') != std::string::npos)
    return Fail(std::string(what) + " contains a NUL character");
  if (encoded->size() >= fieldWidth)
    return Fail(std::string(what) + " is " + std::to_string(encoded->size()) +
                " bytes in code page 932; at most " + std::to_string(fieldWidth - 1) + " fit");
  return std::move(*encoded);
}

}  // namespace marupeko
