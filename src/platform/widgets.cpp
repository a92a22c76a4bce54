/*
 * Builds the window's basic widgets and fonts on Qt's widgets. Panel draws its bevels in the
 * palette's light and dark colours. PaintBox and ImageBox differ in who keeps the pixels: a
 * PaintBox hands every paint and left click to its callbacks, while an ImageBox keeps an RGB32
 * canvas of its own and draws it on each paint. ProgressBar keeps its position clamped to its
 * range and lets the current style draw it. The two label makers set a label's font and either fit
 * the label to its text or give it a fixed, right-aligned box.
 */
#include "platform/widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <algorithm>

namespace marupeko {

// The family is asked for by name; the style hint lets Qt's font matching choose a sans-serif face
// when that family is not installed.
QFont GothicFont(int pixelHeight, bool bold) {
  QFont f(QStringLiteral("IPAPGothic"));
  f.setPixelSize(pixelHeight);
  f.setBold(bold);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

QFont MinchoFont(int pixelHeight) {
  QFont f(QStringLiteral("IPAPMincho"));
  f.setPixelSize(pixelHeight);
  f.setStyleHint(QFont::Serif);
  return f;
}

Panel::Panel(QWidget* parent, QRect geometry, Bevel outer, Bevel inner, int bevelWidth)
    : QFrame(parent), outer_(outer), inner_(inner), bevelWidth_(bevelWidth) {
  setGeometry(geometry);
  setAutoFillBackground(true);
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  QRect r = rect();
  // Both bevels shrink the same rectangle by one pixel per ring, so the inner bevel starts where
  // the outer one ended: with bevelWidth 2, the outer rings take the edge pixels 0 and 1 and the
  // inner rings take 2 and 3.
  auto bevel = [&](Bevel b, int width) {
    if (b == Bevel::None) return;
    const QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark);
    const QColor& topLeft = b == Bevel::Raised ? light : dark;
    const QColor& bottomRight = b == Bevel::Raised ? dark : light;
    for (int i = 0; i < width; ++i) {
      p.setPen(topLeft);
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(bottomRight);
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
      r.adjust(1, 1, -1, -1);
    }
  };
  bevel(outer_, bevelWidth_);
  bevel(inner_, bevelWidth_);
}

PaintBox::PaintBox(QWidget* parent, QRect geometry) : QWidget(parent) {
  setGeometry(geometry);
  // Qt does not clear an opaque widget before painting it, so onPaint has to cover the whole box
  // or stale pixels stay visible.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (onPaint) onPaint(p);
}

void PaintBox::mouseReleaseEvent(QMouseEvent* e) {
  // A click is a press and release over the box, as a toolkit's OnClick is.
  if (onClick && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
    // The callback is copied before it runs, so a handler that replaces or clears onClick does not
    // destroy the function that is running.
    auto click = onClick;
    click();
  }
}

ImageBox::ImageBox(QWidget* parent, QRect geometry)
    : QWidget(parent), canvas_(geometry.size(), QImage::Format_RGB32) {
  setGeometry(geometry);
  // The canvas is filled with the window colour, so the box shows a plain background until a
  // picture is set.
  canvas_.fill(palette().color(QPalette::Window));
}

void ImageBox::SetPicture(const QImage& picture) {
  canvas_ = picture.convertToFormat(QImage::Format_RGB32);
  // The box takes the picture's size, not the size it was built with.
  resize(canvas_.size());
  update();
}

void ImageBox::paintEvent(QPaintEvent*) {
  if (canvas_.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, canvas_);
}

ProgressBar::ProgressBar(QWidget* parent, QRect geometry) : QWidget(parent) {
  setGeometry(geometry);
}

void ProgressBar::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  // A maximum below the minimum is raised to it: SetRange(5, 2) gives the range 5..5, and the
  // position is clamped to 5.
  maximum_ = std::max(minimum, maximum);
  position_ = std::clamp(position_, minimum_, maximum_);
  update();
}

void ProgressBar::SetPosition(int position) {
  position_ = std::clamp(position, minimum_, maximum_);
  update();
}

void ProgressBar::paintEvent(QPaintEvent*) {
  QStyleOptionProgressBar option;
  option.initFrom(this);
  option.minimum = minimum_;
  option.maximum = maximum_;
  option.progress = position_;
  option.textVisible = false;
  QPainter p(this);
  style()->drawControl(QStyle::CE_ProgressBar, &option, &p, this);
}

QLabel* MakeLabel(QWidget* parent, QPoint at, const QString& text, const QFont& font) {
  auto* l = new QLabel(text, parent);
  l->setFont(font);
  l->move(at);
  l->adjustSize();
  return l;
}

QLabel* MakeValueLabel(QWidget* parent, QRect geometry, const QString& text, const QFont& font) {
  auto* l = new QLabel(text, parent);
  l->setFont(font);
  l->setGeometry(geometry);
  // Right alignment keeps the numbers flush with the box's right edge.
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

}  // namespace marupeko
