// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "core/data/image_archive.h"
#include "pack.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko::pack {

// Lays out every non-empty picture of a .ycd or .ymd archive on one labelled grid. The sheet is
// refused if it would exceed kMaxSheetPixels, and otherwise saved as a PNG. The file type comes
// from the path alone.
Result<> ContactSheet(const QString& file, const QString& png) {
  const FileType type = TypeOfPath(file);
  if (type != FileType::Character && type != FileType::Tiles)
    return Fail(file.toStdString() + ": a contact sheet is made of a .ycd or .ymd file");
  const Result<Bytes> bytes = ReadFile(file);
  if (!bytes.ok()) return Fail(bytes.problem);
  const ArchiveReadResult archive =
      ReadImageArchive(*bytes, ArchiveLayout::AnySize(type == FileType::Character));
  if (!archive.ok()) return Fail(file.toStdString() + ": " + archive.problem);
  // Sprites first, then portraits, each in table order: one kind to a row,
  // with a single change of kind whatever the table's order. Rows are as wide
  // as the widest picture, at least kMinRowWidth.
  struct Cell {
    const ArchiveImage* image;
    int x, y;
  };
  constexpr int kPad = 10, kLabel = 20, kTitle = 34, kMinCell = 84, kMinRowWidth = 720;
  std::vector<const ArchiveImage*> order;
  for (const auto& img : archive.images)
    if (!img.pixels.empty()) order.push_back(&img);
  // The stable sort orders by kind and keeps table order within each kind.
  std::stable_sort(order.begin(), order.end(),
                   [](const ArchiveImage* a, const ArchiveImage* b) { return a->kind < b->kind; });
  int rowWidth = kMinRowWidth;
  // Widening the row lets even the widest picture sit alone in a row with padding on both sides.
  for (const ArchiveImage* img : order) rowWidth = std::max(rowWidth, img->width + 2 * kPad);
  std::vector<Cell> cells;
  // Positions are 64-bit so large archives cannot overflow before the size check refuses them.
  std::int64_t x = kPad, y = kTitle, rowHeight = 0, width = 0;
  int lastKind = -1;
  for (const ArchiveImage* img : order) {
    const int cellW = std::max(img->width, kMinCell);
    // x > kPad means the row already holds a cell. A new row starts on a change of kind or when
    // the next cell would pass rowWidth.
    if (x > kPad && (img->kind != lastKind || x + cellW + kPad > rowWidth)) {
      x = kPad;
      // The next row starts below the tallest picture, its label band and padding. For 60-high
      // sprites starting at 34, the next row starts at 34 + 60 + 20 + 10 = 124.
      y += rowHeight + kLabel + kPad;
      rowHeight = 0;
    }
    cells.push_back({img, int(x), int(y)});
    x += cellW + kPad;
    width = std::max(width, x);
    rowHeight = std::max<std::int64_t>(rowHeight, img->height);
    lastKind = img->kind;
  }
  const std::int64_t sheetWidth = std::max<std::int64_t>(width, 320);
  const std::int64_t sheetHeight = y + rowHeight + kLabel + kPad;
  // The budget is checked before the QImage is allocated.
  if (sheetWidth * sheetHeight > kMaxSheetPixels)
    return Fail(file.toStdString() + ": the contact sheet would be " + std::to_string(sheetWidth) +
                " x " + std::to_string(sheetHeight) + " pixels; at most " +
                std::to_string(kMaxSheetPixels) + " pixels are drawn");
  QImage sheet(int(sheetWidth), int(sheetHeight), QImage::Format_RGB32);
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
    // Pictures narrower than kMinCell are centred in their cell: a 50-wide sprite starts 17 pixels
    // in.
    const int left = cell.x + (cellW - img.width) / 2;
    std::vector<std::uint32_t> px = img.pixels;
    if (img.kind == kMaskedImage) {
      // Masked images show what the game shows: white is transparent.
      ApplyWhiteMask(px);
      // An 8-pixel checkerboard is drawn behind the picture, alternating on the parity of (cx +
      // cy) / 8. The last squares are clipped to the picture's edges.
      for (int cy = 0; cy < img.height; cy += 8)
        for (int cx = 0; cx < img.width; cx += 8)
          p.fillRect(left + cx, cell.y + cy, std::min(8, img.width - cx),
                     std::min(8, img.height - cy),
                     ((cx + cy) / 8) % 2 ? QColor(200, 200, 205) : QColor(250, 250, 252));
    }
    p.drawImage(
        left, cell.y,
        ImageFromPixels(std::move(px), img.width, img.height, QImage::Format_ARGB32_Premultiplied));
    // The name goes in the label band just under the picture, centred across the full cell width.
    p.drawText(cell.x, cell.y + img.height + 2, cellW, kLabel - 4,
               Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(img.name));
  }
  // Painting is ended before the sheet is saved.
  p.end();
  return SavePicture(sheet, png, "PNG");
}

}  // namespace marupeko::pack
