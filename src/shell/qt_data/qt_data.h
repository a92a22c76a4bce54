// SPDX-License-Identifier: GPL-3.0-or-later
// The data library's bytes, pictures and files as Qt holds them, for the
// window and the tools alike.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/bytes.h"
#include "core/data/file_io.h"
#include "core/data/image_archive.h"
#include "core/data/result.h"
#include "shell/qt_data/image_list.h"

namespace marupeko {

// A copy of `bytes` in a QByteArray.
QByteArray ToQt(ByteView bytes);

// The bytes a QByteArray holds, for as long as it holds them unchanged.
ByteView AsBytes(const QByteArray& bytes);

// A path as the data library opens it: the file system's own bytes; and
// such a path back as Qt holds it.
std::string LocalPath(const QString& path);
QString QtPath(const std::string& path);

// Decoded pixels (0xAARRGGBB, row-major) as a picture of `format`, without a
// copy: the picture keeps the vector alive for as long as it is shared.
QImage ImageFromPixels(std::vector<std::uint32_t> pixels, int width, int height,
                       QImage::Format format);

// Moves an archive's pictures into the lists the game draws from: masked ones
// with white made transparent, plain ones into `plain` when there is one.
void FillImageLists(ArchiveReadResult& archive, ImageList& masked, ImageList* plain);

// Reads a regular file whole, up to `maxBytes`; the problem names the path.
Result<Bytes> ReadFile(const QString& path, std::size_t maxBytes = kMaxDataFileBytes);

// A picture's pixels as 0xAARRGGBB with straight alpha, row-major.
std::vector<std::uint32_t> ImagePixels(const QImage& image);

// Writes through WriteWholeFile, so that a failure leaves the file as it was.
Result<> WriteFile(const QString& path, ByteView bytes);

// Encodes `image` in `format` ("PNG", "BMP") and writes it like WriteFile.
Result<> SavePicture(const QImage& image, const QString& path, const char* format);

}  // namespace marupeko
