// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 932 (Shift-JIS) is how the data files store text; everything
// inside the game is UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/data/bytes.h"
#include "core/data/result.h"

namespace marupeko {

// Bytes that are not valid code page 932 become U+FFFD, one per bad byte.
std::string Cp932ToUtf8(ByteView bytes);

// Nothing when the text holds a character that code page 932 cannot encode
// (or is not valid UTF-8).
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// Encodes `utf8` for a NUL-terminated field of `fieldWidth` bytes; a failure
// names `what`.
Result<std::string> EncodeField(std::string_view utf8, std::size_t fieldWidth,
                                std::string_view what);

}  // namespace marupeko
