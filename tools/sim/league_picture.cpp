// SPDX-License-Identifier: GPL-3.0-or-later
#include "league_picture.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "balance.h"
#include "core/data/character_sheet.h"
#include "league_table.h"
#include "report_picture.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko::sim {

namespace {

// Margin in pixels around every part of the picture; the width is fixed, and the height is worked
// out from the number of characters.
constexpr int kEdge = 20;
constexpr int kPictureWidth = 900;

// Bijective base-26 label, last letter first: index 0 gives "A", 25 gives "Z", and 27 gives n =
// 28, so the last letter is 'B' (27 % 26 = 1), then n = 27 / 26 = 1 adds 'A', giving "AB".
QString Letter(int index) {
  QString label;
  for (int n = index + 1; n > 0; n = (n - 1) / 26) label.prepend(QChar('A' + (n - 1) % 26));
  return label;
}

// A sheet without a name is shown by its file.
QString Name(const LeagueCharacter& c) {
  return QString::fromStdString(c.name.empty() ? c.file : c.name);
}

// Red for a share above a half, blue below, the deeper the further; pale
// when the interval still holds 50%.
QColor ShareColour(std::int64_t wins, std::int64_t races) {
  // A pair with no races yet is grey, checked before the division.
  if (races <= 0) return QColor(220, 220, 220);
  const double share = double(wins) / double(races);
  // t reaches 1 at 15 points from a half: a 60% share gives t = 0.10 / 0.15 ≈ 0.67, and 65% or
  // more gives 1.
  const double t = std::min(1.0, std::abs(share - 0.5) / 0.15);
  const bool sure = !Wilson(wins, races).Contains(0.5);
  // Deep colours run from a quarter to full strength and pale ones from none up to a quarter, so a
  // cell's depth alone tells whether its interval excludes 50%.
  const double depth = sure ? 0.25 + 0.75 * t : 0.25 * t;
  const QColor far = share >= 0.5 ? QColor(190, 30, 30) : QColor(40, 80, 180);
  // Each channel moves from white (255) toward the far colour by depth: depth 0.5 on a red channel
  // of 190 gives 255 + (190 - 255) * 0.5 = 222.5, rounded to 223.
  auto mix = [depth](int x) { return int(std::lround(255 + (x - 255) * depth)); };
  return QColor(mix(far.red()), mix(far.green()), mix(far.blue()));
}

QString SharePercent(double share) {
  return QString::number(share * 100, 'f', 1) + "%";
}

}  // namespace

// The whole layout is worked out before drawing because the QImage needs its height up front:
// title, matrix, ranking bars, then the "Why" lines and, when the person model ran, a second block
// of the same size.
Result<> WriteLeaguePicture(const std::string& path, const LeagueTable& t) {
  const int n = int(t.characters.size());
  // Cells share about 560 pixels but stay between 24 and 64 wide: 10 characters give 56, and 40
  // characters give 14, which is raised to 24.
  const int cell = std::clamp(560 / std::max(n, 1), 24, 64);
  const int matrixTop = kEdge + 60;
  const int matrixLeft = kEdge + 30;
  const int matrixBottom = matrixTop + 20 + n * cell;
  const int rowH = 18;
  const int rankTop = matrixBottom + 40;
  const int rankBottom = rankTop + 20 + n * rowH + 24;
  const int numbersTop = rankBottom + 30;
  // Each text block takes one heading row plus one row per character.
  const int height = numbersTop + (n + 1) * rowH + (t.person ? (n + 1) * rowH : 0) + kEdge;

  QImage image(kPictureWidth, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  QFont font = p.font();
  font.setPixelSize(11);
  QFont title = font;
  title.setPixelSize(14);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::black);
  p.drawText(kEdge, kEdge + 14,
             QString("League: %1 characters, %2 of %3 races, seed %4")
                 .arg(n)
                 .arg(t.RacesPlayed())
                 .arg(t.RacesPlanned())
                 .arg(t.seed));
  p.setFont(font);
  p.drawText(kEdge, kEdge + 34,
             "Each cell: the row's share of wins against the column. Red wins, blue loses; "
             "deep colours are beyond chance at 95%, pale ones within it.");

  // Who beats whom.
  for (int c = 0; c < n; ++c)
    p.drawText(QRect(matrixLeft + c * cell, matrixTop, cell, 18), Qt::AlignCenter, Letter(c));
  for (int r = 0; r < n; ++r) {
    const int y = matrixTop + 20 + r * cell;
    p.setPen(Qt::black);
    p.drawText(QRect(kEdge, y, 26, cell), Qt::AlignVCenter | Qt::AlignLeft, Letter(r));
    for (int c = 0; c < n; ++c) {
      const QRect box(matrixLeft + c * cell, y, cell - 2, cell - 2);
      if (r == c) {
        p.fillRect(box, QColor(235, 235, 235));
        continue;
      }
      // Only pairs with the lower index first are stored, and wins[0] belongs to that lower index,
      // so the row's wins are wins[0] when r < c and wins[1] otherwise.
      const PairCounts& pc = t.pairs[std::size_t(t.PairIndex(std::min(r, c), std::max(r, c)))];
      const std::int64_t wins = pc.wins[r < c ? 0 : 1];
      p.fillRect(box, ShareColour(wins, pc.races));
      // The percentage is printed only in cells at least 30 pixels wide; narrower cells show their
      // colour alone.
      if (pc.races > 0 && cell >= 30)
        p.drawText(box, Qt::AlignCenter,
                   QString::number(100.0 * double(wins) / double(pc.races), 'f', 0));
    }
  }
  // The key beside the matrix: letters and names.
  const int keyLeft = matrixLeft + n * cell + 30;
  for (int c = 0; c < n; ++c)
    p.drawText(keyLeft, matrixTop + 32 + c * 16,
               Letter(c) + "  " + Name(t.characters[std::size_t(c)]) + "  (" +
                   QString::fromStdString(t.characters[std::size_t(c)].file) + ")");

  // The ranking: each character's share of all its races with its 95%
  // interval, against the 45% and 55% guides.
  const std::vector<Standing> ranking = Ranking(t);
  p.setPen(Qt::black);
  p.drawText(kEdge, rankTop - 6,
             "Ranking: share of all its races with its 95% interval; dashed grey: the 45% and "
             "55% guides, red: 50%");
  // Names take the first 200 pixels, and 60 pixels are left on the right for the percentage.
  const int labelW = 200;
  const QRect plot(kEdge + labelW, rankTop + 10, kPictureWidth - 2 * kEdge - labelW - 60, n * rowH);
  // The axis runs from 20% to 80%; shares and interval ends outside that range are clamped to its
  // edges.
  const double lo = 0.2, hi = 0.8;
  // Maps a share to a pixel column: 0.5 lands at (0.5 - 0.2) / 0.6 = half the plot width from its
  // left edge.
  auto x = [&](double share) {
    return plot.left() + (std::clamp(share, lo, hi) - lo) / (hi - lo) * plot.width();
  };
  for (int i = 0; i < n; ++i) {
    const Standing& s = ranking[std::size_t(i)];
    const int top = plot.top() + i * rowH;
    // A character with no races gets share 0 here and no division.
    const double share = s.races ? double(s.wins) / double(s.races) : 0;
    const Interval in = Wilson(s.wins, s.races);
    p.setPen(Qt::black);
    p.drawText(QRect(kEdge, top, labelW - 6, rowH), Qt::AlignVCenter | Qt::AlignLeft,
               QString::number(i + 1) + ". " + Letter(s.character) + "  " +
                   Name(t.characters[std::size_t(s.character)]));
    // The bar grows from the 20% edge to the share, half a row tall and centred in the row.
    p.fillRect(QRectF(x(lo), top + rowH * 0.25, x(share) - x(lo), rowH * 0.5),
               QColor(150, 170, 200));
    p.setPen(QPen(Qt::black, 2));
    const double mid = top + rowH / 2.0;
    // The interval is drawn as a two-pixel line with short ticks at both ends.
    p.drawLine(QPointF(x(in.low), mid), QPointF(x(in.high), mid));
    p.drawLine(QPointF(x(in.low), mid - 4), QPointF(x(in.low), mid + 4));
    p.drawLine(QPointF(x(in.high), mid - 4), QPointF(x(in.high), mid + 4));
    p.setPen(Qt::black);
    p.drawText(QRectF(plot.right() + 6, top, 60, rowH), Qt::AlignVCenter, SharePercent(share));
  }
  // The guides are drawn after every bar so that they stay visible on top.
  for (double guide : {0.45, 0.55}) {
    p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
    p.drawLine(QPointF(x(guide), plot.top() - 4), QPointF(x(guide), plot.bottom() + 4));
  }
  p.setPen(QPen(QColor(190, 0, 0), 1, Qt::DashLine));
  p.drawLine(QPointF(x(0.5), plot.top() - 4), QPointF(x(0.5), plot.bottom() + 4));
  p.setPen(Qt::black);
  for (double mark : {0.2, 0.3, 0.4, 0.45, 0.5, 0.55, 0.6, 0.7, 0.8})
    p.drawText(QRectF(x(mark) - 20, plot.bottom() + 6, 40, 14), Qt::AlignCenter,
               QString::number(int(std::lround(mark * 100))) + "%");

  // Why: each character's numbers and its verdict.
  std::vector<std::array<std::int64_t, 2>> hunger(static_cast<std::size_t>(n));
  // Totals each character's hungry walks and forward walks over all its pairs; k = 0 is the pair's
  // first character i and k = 1 its second, j.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const PairCounts& pc = t.pairs[std::size_t(t.PairIndex(i, j))];
      for (int k = 0; k < 2; ++k) {
        hunger[std::size_t(k ? j : i)][0] += pc.hungryWalks[std::size_t(k)];
        hunger[std::size_t(k ? j : i)][1] += pc.forwardWalks[std::size_t(k)];
      }
    }
  int y = numbersTop;
  p.setFont(title);
  p.drawText(kEdge, y, "Why");
  p.setFont(font);
  // The lines follow the ranking order; y moves down before each line, so the heading keeps its
  // own row.
  for (const Standing& s : ranking) {
    y += rowH;
    const LeagueCharacter& c = t.characters[std::size_t(s.character)];
    const auto& h = hunger[std::size_t(s.character)];
    // The hungry share shows "-" for a character with no forward walks.
    const QString numbers =
        QString("stamina %1, reel %2 ms a digit (%3), hungry walks %4")
            .arg(c.stamina)
            .arg(DigitStayMs(c.spinInterval, c.spinStep), 0, 'f', 0)
            .arg(PersonCanAim(c.spinInterval, c.spinStep, c.arrowRow) ? "a person can aim"
                                                                      : "too fast to aim")
            .arg(h[1] ? SharePercent(double(h[0]) / double(h[1])) : QString("-"));
    p.drawText(kEdge, y,
               Letter(s.character) + "  " +
                   QString::fromStdString(Verdict(Name(c).toStdString(), s.wins, s.races)));
    p.drawText(kEdge + 430, y, numbers);
  }
  if (t.person) {
    y += rowH + 6;
    p.setFont(title);
    p.drawText(kEdge, y, "Played by a person against the computer");
    p.setFont(font);
    for (int c = 0; c < n; ++c) {
      std::int64_t races = 0, wins = 0;
      for (int o = 0; o < n; ++o) {
        if (o == c) continue;
        const PairCounts& pc = t.pairs[std::size_t(t.PairIndex(std::min(c, o), std::max(c, o)))];
        // Same seat rule as in the matrix: c's counts sit at index 0 when c has the lower index.
        races += pc.personRaces[c < o ? 0 : 1];
        wins += pc.personWins[c < o ? 0 : 1];
      }
      y += rowH;
      p.drawText(kEdge, y,
                 Letter(c) + "  " +
                     QString::fromStdString(
                         Verdict(Name(t.characters[std::size_t(c)]).toStdString(), wins, races)));
    }
  }
  // Painting is ended before saving so that the painter has let go of the image.
  p.end();
  return SavePicture(image, QtPath(path), "PNG");
}

}  // namespace marupeko::sim
