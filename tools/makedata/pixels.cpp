// SPDX-License-Identifier: GPL-3.0-or-later
#include "pixels.h"

#include <QPainter>

#include "shell/qt_data/qt_data.h"

namespace marupeko::makedata {
namespace {

std::uint32_t NotWhite(std::uint32_t rgb) {
  return rgb == 0xFFFFFFu ? 0xFEFEFEu : rgb;
}

}  // namespace

std::vector<std::uint32_t> SpritePixels(const QImage& image) {
  std::vector<std::uint32_t> px = ImagePixels(image);
  // The top byte of each ImagePixels word is taken as alpha. Below 128 the pixel becomes white,
  // and otherwise it keeps its colour with pure white moved to 0xFEFEFE.
  for (std::uint32_t& p : px) p = (p >> 24) < 128 ? 0xFFFFFFu : NotWhite(p & 0xFFFFFFu);
  return px;
}

std::vector<std::uint32_t> OpaquePixels(const QImage& image, QColor ground) {
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(ground);
  {
    QPainter p(&flat);
    p.drawImage(0, 0, image);
  }
  // The flattened image is RGB32, so its top byte is masked off and only the colour remains.
  std::vector<std::uint32_t> px = ImagePixels(flat);
  for (std::uint32_t& p : px) p = NotWhite(p & 0xFFFFFFu);
  return px;
}

}  // namespace marupeko::makedata
