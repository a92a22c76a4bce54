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
  // Rows of one kind each, so sprites and portraits do not share a row.
  struct Cell {
    const ArchiveImage* image;
    int x, y;
  };
  constexpr int kPad = 10, kLabel = 20, kTitle = 34, kMinCell = 84, kMaxRowWidth = 720;
  std::vector<Cell> cells;
  int x = kPad, y = kTitle, rowHeight = 0, width = 0, lastKind = -1;
  for (const auto& img : archive.images) {
    if (img.pixels.empty()) continue;
    const int cellW = std::max(img.width, kMinCell);
    if (x > kPad && (img.kind != lastKind || x + cellW > kMaxRowWidth)) {
      x = kPad;
      y += rowHeight + kLabel + kPad;
      rowHeight = 0;
    }
    cells.push_back({&img, x, y});
    x += cellW + kPad;
    width = std::max(width, x);
    rowHeight = std::max(rowHeight, img.height);
    lastKind = img.kind;
  }
  QImage sheet(std::max(width, 320), y + rowHeight + kLabel + kPad, QImage::Format_RGB32);
  sheet.fill(QColor(236, 236, 240));
  QPainter p(&sheet);
  QFont font("IPAPGothic");
  font.setPixelSize(13);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(kPad, 8, sheet.width() - 2 * kPad, 20, Qt::AlignLeft | Qt::AlignVCenter,
             QFileInfo(file).fileName() + "  —  " + QString::fromStdString(archive.header.name));
  for (const Cell& cell : cells) {
    const ArchiveImage& img = *cell.image;
    const int cellW = std::max(img.width, kMinCell);
    const int left = cell.x + (cellW - img.width) / 2;
    QImage picture(img.width, img.height, QImage::Format_ARGB32_Premultiplied);
    std::vector<std::uint32_t> px = img.pixels;
    if (img.kind == kMaskedImage) {
      // Masked images show what the game shows: white is transparent.
      ApplyWhiteMask(px);
      for (int cy = 0; cy < img.height; cy += 8)
        for (int cx = 0; cx < img.width; cx += 8)
          p.fillRect(left + cx, cell.y + cy, std::min(8, img.width - cx),
                     std::min(8, img.height - cy),
                     ((cx + cy) / 8) % 2 ? QColor(200, 200, 205) : QColor(250, 250, 252));
    }
    for (int row = 0; row < img.height; ++row)
      std::copy_n(px.data() + std::size_t(row) * std::size_t(img.width), img.width,
                  reinterpret_cast<std::uint32_t*>(picture.scanLine(row)));
    p.drawImage(left, cell.y, picture);
    p.drawText(cell.x, cell.y + img.height + 2, cellW, kLabel - 4,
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
