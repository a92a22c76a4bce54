// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/board/slot_panel.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "shell/platform/language.h"

namespace marupeko {
namespace {

// The arrow: an orange triangle on white pointing right, 16 x 28.
QImage ArrowImage() {
  QImage img(16, 28, QImage::Format_RGB32);
  img.fill(Qt::white);
  const QRgb orange = qRgb(255, 102, 0);
  auto widthOf = [](int row) {
    const int r = row < 14 ? row : 27 - row;
    if (r <= 11) return r + 1;
    return r == 12 ? 14 : 16;
  };
  for (int row = 0; row < 28; ++row)
    for (int x = 0; x < widthOf(row); ++x) img.setPixel(x, row, orange);
  return img;
}

// At least `designWidth` wide, wider when the text needs it, never past the
// label's parent.
void FitWidth(QLabel* label, int designWidth) {
  const int room = label->parentWidget()->width() - label->x();
  label->resize(std::clamp(label->sizeHint().width(), designWidth, std::max(designWidth, room)),
                label->height());
}

// The slot's button gives its caption the whole face but a 2-pixel margin.
class SlotButtonStyle : public QProxyStyle {
 public:
  QRect subElementRect(SubElement element, const QStyleOption* option,
                       const QWidget* widget) const override {
    if (element == SE_PushButtonContents) return option->rect.adjusted(2, 2, -2, -2);
    return QProxyStyle::subElementRect(element, option, widget);
  }
};

// `font`, narrowed as little as it takes for `text` to fit `room` pixels:
// condensed first, then closer letters. "Computer" is wider than the button
// in the Japanese fonts' proportional Latin letters.
QFont FitCaption(QFont font, const QString& text, int room) {
  font.setStretch(QFont::Unstretched);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  auto fits = [&] { return QFontMetricsF(font).horizontalAdvance(text) <= room; };
  for (int stretch = 95; stretch >= 80 && !fits(); stretch -= 5) font.setStretch(stretch);
  for (qreal spacing = -0.25; spacing >= -2 && !fits(); spacing -= 0.25)
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  return font;
}

}  // namespace

SlotPanel::SlotPanel(QWidget* parent)
    : Panel(parent, QRect(272, 354, 107, 103)), reelBitmap_(28, 120, QImage::Format_RGB32) {
  setObjectName("Panel7");
  hide();
  Panel10 = Named("Panel10", new Panel(this, QRect(2, 4, 18, 94)));
  QPalette white = Panel10->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel10->setPalette(white);
  Image1 = Named("Image1", new ImageBox(Panel10, QRect(1, 2, 16, 28)));
  Image1->SetPicture(ArrowImage());
  Panel8 = Named("Panel8", new Panel(this, QRect(20, 4, 32, 94), Panel::Bevel::Lowered));
  PaintBox6 = Named("PaintBox6", new PaintBox(Panel8, QRect(2, 2, 28, 90)));
  PaintBox6->onPaint = [this](QPainter& p) { PaintBox6Paint(p); };
  Panel9 = Named(
      "Panel9", new Panel(this, QRect(54, 4, 51, 49), Panel::Bevel::Raised, Panel::Bevel::Lowered));
  Label23 = Named("Label23", new QLabel("Player", Panel9));
  Label23->setFont(GothicFont(12));
  Label23->setGeometry(2, 8, 32, 12);
  FitWidth(Label23, 32);
  Label24 = Named("Label24", new QLabel("名前", Panel9));
  Label24->setFont(MinchoFont(11));
  Label24->setGeometry(2, 26, 33, 11);
  Button11 = Named("Button11", new QPushButton("Start", this));
  Button11->setFont(GothicFont(12));
  Button11->setGeometry(54, 56, 51, 44);
  Wording(this, Words("access", "スロット"), TextPart::AccessibleName);
  Wording(PaintBox6, Words("access", "リール"), TextPart::AccessibleName);
  Wording(Image1, Words("access", "矢印"), TextPart::AccessibleName);
  Wording(Label24, Words("access", "スロットを回すプレイヤー"), TextPart::AccessibleDescription);
  OnLanguageChange(this, [this] { DescribeButton(); });
  auto* buttonStyle = new SlotButtonStyle;
  buttonStyle->setParent(this);  // goes after the button
  Button11->setStyle(buttonStyle);

  // Black digits anti-aliased on white, stored with the window.
  for (int k = 0; k < 6; ++k)
    ImageList6.Add(
        QImage(QString(":/digit%1.png").arg(k + 1)).convertToFormat(QImage::Format_RGB32));
  reelBitmap_.fill(Qt::white);

  connect(Button11, &QPushButton::clicked, this, [this] {
    if (onButtonClick) onButtonClick();
  });
  Button11->installEventFilter(this);
  installEventFilter(this);
  for (QWidget* part : findChildren<QWidget*>())
    if (part != Button11) part->installEventFilter(this);
}

bool SlotPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Button11) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool press =
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    if (!press) return false;
    // One press, one click: a held key's repeats and the release do nothing,
    // so a held key cannot start and stop the reel at once.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat() && Button11->isEnabled())
      Button11->click();
    return true;
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {  // the second press of a quick pair drags too
      const auto* mouse = static_cast<QMouseEvent*>(event);
      dragging_ = true;
      dragOffset_ = mouse->globalPosition().toPoint() - pos();
      return true;
    }
    case QEvent::MouseMove:
      if (!dragging_) return false;
      MoveInside(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragOffset_);
      return true;
    case QEvent::MouseButtonRelease:
      if (!dragging_) return false;
      dragging_ = false;
      return true;
    default:
      return false;
  }
}

void SlotPanel::MoveInside(QPoint at) {
  const QWidget* area = parentWidget();
  if (area) {
    at.setX(std::clamp(at.x(), 0, std::max(0, area->width() - width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, area->height() - height())));
  }
  move(at);
}

void SlotPanel::Show(Point at) {
  move(at.x, at.y);
  show();
  if (onOpened) onOpened();
}

void SlotPanel::Hide() {
  dragging_ = false;
  hide();
}

void SlotPanel::SetButton(SlotButton button, bool enabled) {
  if (button == SlotButton::Start && heldElsewhere && heldElsewhere()) {
    button = SlotButton::Wait;
    enabled = false;
  }
  const QString text = button == SlotButton::Start      ? "Start"
                       : button == SlotButton::Computer ? "Computer"
                                                        : "Wait";
  QStyleOptionButton face;
  face.initFrom(Button11);
  const int room =
      Button11->style()->subElementRect(QStyle::SE_PushButtonContents, &face, Button11).width();
  Button11->setFont(FitCaption(Button11->font(), text, room));
  Button11->setText(text);
  Button11->setEnabled(enabled);
  button_ = button;
  DescribeButton();
}

void SlotPanel::DescribeButton() {
  // The caption is a word of the design whatever the language; what it does
  // is told in the chosen one.
  Button11->setAccessibleDescription(
      button_ == SlotButton::Start      ? Say("access", "リールを回す・止める")
      : button_ == SlotButton::Computer ? Say("access", "コンピューターの番")
                                        : Say("access", "少し待ってね"));
}

void SlotPanel::FocusButton() {
  Button11->setFocus();
}

void SlotPanel::SetArrowTop(std::int32_t top) {
  Image1->move(Image1->x(), top);
}

void SlotPanel::SetName(const std::string& name) {
  Label24->setText(FromUtf8(name));
  // The label grows with a longer name, inside its panel, so the whole name
  // shows.
  FitWidth(Label24, 33);
}

void SlotPanel::DrawReelDigit(std::int32_t image, std::int32_t top) {
  QPainter p(&reelBitmap_);
  ImageList6.Draw(p, 0, top, image);
}

void SlotPanel::ScrollReel() {
  // The rows overlap: take a copy of the source before writing.
  const QImage rows = reelBitmap_.copy(0, 0, reelBitmap_.width(), 90);
  QPainter p(&reelBitmap_);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 30, rows);
}

void SlotPanel::ShowReel(const Rect& source, const Rect& at) {
  shownSource_ = source;
  shownAt_ = at;
  PaintBox6->update();
}

Point SlotPanel::Position() const {
  return Point{x(), y()};
}

void SlotPanel::PaintBox6Paint(QPainter& p) {
  // Both rectangles are 30 wide; the two columns past the 28-wide picture fall outside the box.
  const QRect source(shownSource_.left, shownSource_.top,
                     std::min(shownSource_.right, reelBitmap_.width()) - shownSource_.left,
                     shownSource_.Height());
  p.drawImage(QPoint(shownAt_.left, shownAt_.top), reelBitmap_, source);
}

}  // namespace marupeko
