// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/qt_data/qt_data.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

namespace marupeko {

QByteArray ToQt(ByteView bytes) {
  // Copies `bytes.size()` bytes into storage the array owns, so the view may go stale afterwards;
  // an empty view gives an empty array.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

ByteView AsBytes(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

std::string LocalPath(const QString& path) {
  // `encodeName` gives the path as the local file system's bytes, the form `ReadWholeFile` and
  // `WriteWholeFile` open; `QtPath` turns such bytes back with `decodeName`.
  return QFile::encodeName(path).toStdString();
}

QString QtPath(const std::string& path) {
  return QFile::decodeName(path.c_str());
}

QImage ImageFromPixels(std::vector<std::uint32_t> pixels, int width, int height,
                       QImage::Format format) {
  // The vector moves to the heap so its buffer outlives this call; `QImage` calls the lambda with
  // `owned` once the last copy sharing the buffer is gone. Each line is `width * 4` bytes, so
  // `pixels` must hold at least `width * height` values.
  auto* owned = new std::vector<std::uint32_t>(std::move(pixels));
  return QImage(
      reinterpret_cast<uchar*>(owned->data()), width, height, width * 4, format,
      [](void* info) { delete static_cast<std::vector<std::uint32_t>*>(info); }, owned);
}

std::vector<std::uint32_t> ImagePixels(const QImage& image) {
  // Converted first, so premultiplied or other formats come out as straight `0xAARRGGBB`; then
  // each row's first `width` pixels are appended in order.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  std::vector<std::uint32_t> pixels;
  pixels.reserve(std::size_t(argb.width()) * std::size_t(argb.height()));
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
    pixels.insert(pixels.end(), line, line + argb.width());
  }
  return pixels;
}

Result<Bytes> ReadFile(const QString& path, std::size_t maxBytes) {
  FileReadResult file = ReadWholeFile(LocalPath(path), maxBytes);
  if (!file.ok()) return Fail(path.toStdString() + ": " + file.problem);
  return std::move(file.bytes);
}

Result<> WriteFile(const QString& path, ByteView bytes) {
  return WriteWholeFile(LocalPath(path), bytes);
}

Result<> SavePicture(const QImage& image, const QString& path, const char* format) {
  QByteArray encoded;
  // Encoded in memory first: a picture that fails to encode leaves the file untouched, and a good
  // one is written in a single `WriteFile` call.
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image))
    return Fail(path.toStdString() + ": " + writer.errorString().toStdString());
  return WriteFile(path, AsBytes(encoded));
}

void FillImageLists(ArchiveReadResult& archive, ImageList& masked, ImageList* plain) {
  for (ArchiveImage& img : archive.images) {
    if (img.kind == kMaskedImage) {
      ApplyWhiteMask(img.pixels);
      // After the mask, transparent pixels are 0, which reads the same premultiplied or not, and
      // the rest are opaque, so the premultiplied format takes the values unchanged.
      masked.Add(ImageFromPixels(std::move(img.pixels), img.width, img.height,
                                 QImage::Format_ARGB32_Premultiplied));
    } else if (img.kind == kPlainImage && plain) {
      plain->Add(
          ImageFromPixels(std::move(img.pixels), img.width, img.height, QImage::Format_RGB32));
    }
  }
}

}  // namespace marupeko
