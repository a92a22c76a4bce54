// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/platform/widgets.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace marupeko {

// Asks for the family by name, with a sans-serif style hint so that Qt falls back to some
// sans-serif face where that family is missing; the size is in pixels, not points, so text keeps
// to the fixed pixel geometry of the windows.
QFont GothicFont(int pixelHeight, bool bold) {
  QFont f(QStringLiteral("IPAPGothic"));
  f.setPixelSize(pixelHeight);
  f.setBold(bold);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

// An empty list of families for the Japanese writing system means that no installed font can draw
// the labels.
bool JapaneseFontInstalled() {
  return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}

QFont MinchoFont(int pixelHeight) {
  QFont f(QStringLiteral("IPAPMincho"));
  f.setPixelSize(pixelHeight);
  f.setStyleHint(QFont::Serif);
  return f;
}

namespace {

// Sees the keys a focused button of its panel left unused.
class ReturnPresses : public QObject {
 public:
  using QObject::QObject;
  // Only a fresh Return or Enter press counts, either one alone or with the keypad flag: a held
  // key's auto-repeats do not click again, and a key with Shift or Ctrl is left to others. True is
  // returned only after a click, so the key goes no further.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat() ||
        key->modifiers() & ~Qt::KeypadModifier)
      return false;
    // The watched object is the panel, as PressButtonsOnReturn installs the filter only there; its
    // focus widget must still lie inside it and be usable.
    auto* panel = static_cast<QWidget*>(watched);
    auto* button = qobject_cast<QPushButton*>(panel->focusWidget());
    if (!button || !panel->isAncestorOf(button) || !button->isEnabled() || !button->isVisible())
      return false;
    button->click();
    return true;
  }
};

}  // namespace

void PressButtonsOnReturn(QWidget* panel) {
  // The filter is a child of the panel, so it goes when the panel goes.
  panel->installEventFilter(new ReturnPresses(panel));
}

void FocusQuietly(QWidget* first) {
  // With this attribute off, styles draw no focus frame; Qt sets it again when the focus moves by
  // key.
  first->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
  first->setFocus(Qt::OtherFocusReason);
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
  // Draws `width` nested one-pixel rings, shrinking the shared `r` each time, so the inner bevel
  // starts just inside the outer. With bevelWidth 2, outer Raised and inner Lowered, rings 0 and 1
  // are light at the top and left, and rings 2 and 3 are dark there.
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
  // Qt does not clear the box before painting, so onPaint must cover all of it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (onPaint) onPaint(p);
}

void PaintBox::mouseReleaseEvent(QMouseEvent* e) {
  // A click is a press and a release over the box: a press that slides off
  // the box before its release is no click.
  if (onClick && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
    // The handler is copied first, so it may replace onClick while it runs without destroying
    // itself.
    auto click = onClick;
    click();
  }
}

ImageBox::ImageBox(QWidget* parent, QRect geometry)
    : QWidget(parent), canvas_(geometry.size(), QImage::Format_RGB32) {
  setGeometry(geometry);
  canvas_.fill(palette().color(QPalette::Window));
}

void ImageBox::SetPicture(const QImage& picture) {
  // The widget takes the picture's size, not its own earlier geometry.
  canvas_ = picture.convertToFormat(QImage::Format_RGB32);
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
  maximum_ = std::max(minimum, maximum);
  position_ = std::clamp(position_, minimum_, maximum_);
  update();
}

void ProgressBar::SetPosition(int position, Paint paint) {
  const int before = FilledWidth();
  position_ = std::clamp(position, minimum_, maximum_);
  // An immediate repaint only when the filled pixels change and the bar is visible; otherwise
  // update() merges the requests into the next frame.
  if (paint == Paint::Now && FilledWidth() != before && isVisible())
    repaint();
  else
    update();
}

int ProgressBar::FilledWidth() const {
  // Two frame pixels on each side; the product is taken in 64 bits. For a width of 104, a range of
  // 0 to 100 and a position of 25, the inside is 100 pixels and 100 × 25 / 100 gives 25 filled.
  const int inside = std::max(width() - 4, 0);
  const int span = maximum_ - minimum_;
  if (span <= 0) return 0;
  return int(std::int64_t(inside) * (position_ - minimum_) / span);
}

void ProgressBar::paintEvent(QPaintEvent*) {
  // A sunken frame with the filled part in the highlight colour, growing to
  // the right: empty and full must look different in every style.
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Base));
  p.setPen(pal.color(QPalette::Dark));
  p.drawLine(0, 0, width() - 1, 0);
  p.drawLine(0, 0, 0, height() - 1);
  p.setPen(pal.color(QPalette::Light));
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
  p.drawLine(width() - 1, 0, width() - 1, height() - 1);
  if (const int filled = FilledWidth(); filled > 0)
    p.fillRect(QRect(2, 2, filled, height() - 4), pal.color(QPalette::Highlight));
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
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

}  // namespace marupeko
