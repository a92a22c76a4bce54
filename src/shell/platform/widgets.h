// SPDX-License-Identifier: GPL-3.0-or-later
// The game's small widgets: the bevelled panel, the paint box, the picture
// and the progress bar, with the game's fonts.
#pragma once

#include <QFont>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <string>

namespace marupeko {

// The game's proportional Gothic and Mincho faces (IPA's, with Japanese
// glyphs) at a pixel height.
QFont GothicFont(int pixelHeight, bool bold = false);
QFont MinchoFont(int pixelHeight);
// Whether any installed font has Japanese glyphs: without one, every label
// of the game is empty boxes.
bool JapaneseFontInstalled();

// A panel with raised or lowered bevels.
class Panel : public QFrame {
 public:
  enum class Bevel { None, Raised, Lowered };
  Panel(QWidget* parent, QRect geometry, Bevel outer = Bevel::Raised, Bevel inner = Bevel::None,
        int bevelWidth = 1);
  Bevel Outer() const { return outer_; }
  Bevel Inner() const { return inner_; }
  int BevelWidth() const { return bevelWidth_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Bevel outer_, inner_;
  int bevelWidth_;
};

// For a panel a player works by keyboard: Return or Enter on a focused push
// button of `panel` presses it, as Space does (outside a dialog, Qt's buttons
// take only Space).
void PressButtonsOnReturn(QWidget* panel);
// Gives `first` the keyboard as a panel opens, drawn without a focus frame
// until the player moves the focus with a key: the panel looks as designed
// until then.
void FocusQuietly(QWidget* first);

// A widget painted by a handler; clicks go to a handler that can be swapped.
class PaintBox : public QWidget {
 public:
  PaintBox(QWidget* parent, QRect geometry);
  std::function<void(QPainter&)> onPaint;
  std::function<void()> onClick;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// A picture with a canvas of its own that the game draws into.
class ImageBox : public QWidget {
 public:
  ImageBox(QWidget* parent, QRect geometry);
  QImage& Canvas() { return canvas_; }
  const QImage& Canvas() const { return canvas_; }
  // Takes `picture` and the picture's size.
  void SetPicture(const QImage& picture);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage canvas_;
};

// A horizontal progress bar, filled from the left.
class ProgressBar : public QWidget {
 public:
  // Later: with the next frame. Now: at once, for a caller that holds the
  // event loop (the loading); only when the filled width changes, since the
  // loading steps it far faster than the screen refreshes.
  enum class Paint { Later, Now };
  ProgressBar(QWidget* parent, QRect geometry);
  void SetRange(int minimum, int maximum);
  void SetPosition(int position, Paint paint = Paint::Later);
  // How many pixels of the bar's inside are filled.
  int FilledWidth() const;
  int Maximum() const { return maximum_; }
  int Position() const { return position_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int minimum_ = 0, maximum_ = 100, position_ = 0;
};

// The game keeps its text in UTF-8.
inline QString FromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Gives a widget or action its design name, by which tests and readers find
// it whatever holds it.
template <typename W>
W* Named(const char* name, W* object) {
  object->setObjectName(QLatin1String(name));
  return object;
}

QLabel* MakeLabel(QWidget* parent, QPoint at, const QString& text, const QFont& font);
// A label of fixed size with right-aligned text.
QLabel* MakeValueLabel(QWidget* parent, QRect geometry, const QString& text, const QFont& font);

}  // namespace marupeko
