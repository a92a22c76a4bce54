#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "data/file_io.h"
#include "data/image_archive.h"
#include "pack.h"

namespace marupeko::pack {

bool ContactSheet(const QString& file, const QString& png, QString* error) {
  const FileType type = TypeOfPath(file);
  if (type != FileType::Character && type != FileType::Tiles) {
    *error = file + ": a contact sheet is made of a .ycd or .ymd file";
    return false;
  }
  FileReadResult bytes = ReadWholeFile(QFile::encodeName(file).toStdString());
  if (bytes.status != FileReadStatus::Ok) {
    *error = file + ": cannot be read";
    return false;
  }
  ArchiveReadResult archive = ReadImageArchive(bytes.bytes, ArchiveLayout::AnySize());
  if (!archive.ok()) {
    *error = file + ": " + QString::fromStdString(archive.problem);
    return false;
  }
  std::vector<const ArchiveImage*> shown;
  int cellW = 0, cellH = 0;
  for (const auto& img : archive.images) {
    if (img.pixels.empty()) continue;
    shown.push_back(&img);
    cellW = std::max(cellW, img.width);
    cellH = std::max(cellH, img.height);
  }
  constexpr int kPad = 10, kLabel = 20, kTitle = 34;
  const int columns = std::max(1, std::min<int>(int(shown.size()), cellW <= 60 ? 10 : 6));
  const int rows = (int(shown.size()) + columns - 1) / columns;
  const int stepX = std::max(cellW, 84) + kPad, stepY = cellH + kLabel + kPad;
  QImage sheet(kPad + columns * stepX, kTitle + std::max(rows, 1) * stepY, QImage::Format_RGB32);
  sheet.fill(QColor(236, 236, 240));
  QPainter p(&sheet);
  QFont font("IPAPGothic");
  font.setPixelSize(13);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(kPad, 8, sheet.width() - 2 * kPad, 20, Qt::AlignLeft | Qt::AlignVCenter,
             QFileInfo(file).fileName() + "  —  " + QString::fromStdString(archive.header.name));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const ArchiveImage& img = *shown[i];
    const int x = kPad + int(i % std::size_t(columns)) * stepX + (stepX - kPad - img.width) / 2;
    const int y = kTitle + int(i / std::size_t(columns)) * stepY + (cellH - img.height);
    QImage picture(img.width, img.height, QImage::Format_ARGB32_Premultiplied);
    std::vector<std::uint32_t> px = img.pixels;
    if (img.kind == kMaskedImage) {
      // Masked images show what the game shows: white is transparent.
      ApplyWhiteMask(px);
      for (int cy = 0; cy < img.height; cy += 8)
        for (int cx = 0; cx < img.width; cx += 8)
          p.fillRect(x + cx, y + cy, std::min(8, img.width - cx), std::min(8, img.height - cy),
                     ((cx + cy) / 8) % 2 ? QColor(200, 200, 205) : QColor(250, 250, 252));
    }
    for (int row = 0; row < img.height; ++row)
      std::copy_n(px.data() + std::size_t(row) * std::size_t(img.width), img.width,
                  reinterpret_cast<std::uint32_t*>(picture.scanLine(row)));
    p.drawImage(x, y, picture);
    p.drawText(x - (stepX - kPad - img.width) / 2, y + img.height + 2, stepX - kPad, kLabel - 4,
               Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(img.name));
  }
  p.end();
  if (!sheet.save(png, "PNG")) {
    *error = png + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace marupeko::pack
