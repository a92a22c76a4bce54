// SPDX-License-Identifier: GPL-3.0-or-later
// A list of same-size pictures drawn by index, as the game's image lists are.
#pragma once

#include <QImage>
#include <QPainter>
#include <vector>

namespace marupeko {

class ImageList {
 public:
  ImageList(int width, int height) : width_(width), height_(height) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return int(images_.size()); }
  // Masked images come with white made transparent (premultiplied ARGB),
  // plain ones opaque.
  void Add(QImage image) { images_.push_back(std::move(image)); }
  void Clear() { images_.clear(); }
  const QImage* At(int index) const {
    return index >= 0 && index < Count() ? &images_[std::size_t(index)] : nullptr;
  }
  // Draws image `index` with its top-left corner at (x, y); an index that is
  // not in the list draws nothing.
  void Draw(QPainter& p, int x, int y, int index) const {
    if (const QImage* img = At(index)) p.drawImage(x, y, *img);
  }

 private:
  int width_, height_;
  std::vector<QImage> images_;
};

}  // namespace marupeko
