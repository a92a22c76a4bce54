// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_picture.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>

#include "balance.h"
#include "core/data/character_file.h"
#include "core/data/character_sheet.h"
#include "league_picture.h"
#include "league_table.h"
#include "report_figures.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko::sim {

namespace {

namespace fs = std::filesystem;
using namespace report;

// ORs in a full alpha byte, so the 0xRRGGBB constants from the header become opaque colours.
QColor Rgb(std::uint32_t rgb) {
  return QColor::fromRgb(QRgb(0xff000000u | rgb));
}

// How often a square was landed on, from the fewest (0) to the most.
QColor Heat(std::int64_t count, std::int64_t most) {
  // A square never landed on, or a board with no landings at all (most 0), gets the grey. This
  // also keeps the division below from dividing by zero.
  if (count <= 0 || most <= 0) return Rgb(kNeverLanded);
  // t is the square's share of the busiest square's count. For example, 50 landings where the most
  // is 200 gives t = 0.25.
  const double t = double(count) / double(most);
  const QColor a = Rgb(kFewest), b = Rgb(kMost);
  // Each channel moves in a straight line from kFewest at t = 0 to kMost at t = 1, rounded. With x
  // = 200, y = 100 and t = 0.25, the channel is lround(200 - 25) = 175.
  auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// One decimal place, so 0.5234 becomes "52.3%".
QString Percent(double share) {
  return QString::number(share * 100, 'f', 1) + "%";
}

// The name the character's file gives it, or the file's own name.
QString CharacterName(const BalanceFigures& f, std::size_t c) {
  // A character whose file gives no name is shown by its file name. With the seats swapped, that
  // file name comes from f.characterFiles rather than the numbers' own file.
  const CharacterNumbers& n = f.characters[c];
  if (!n.name.empty()) return QString::fromStdString(n.name);
  return QString::fromStdString(
      fs::path(f.swapped ? f.characterFiles[c] : n.file).filename().string());
}

// The turns of a race, as bars of equal width between the shortest race
// and the longest.
void DrawLengths(QPainter& p, const QRect& box, const BalanceFigures& f) {
  p.setPen(Qt::black);
  p.drawText(box.left(), box.top() - 6,
             "Race length (both players' turns), " + QString::number(f.races) + " races");
  // The frame is drawn before the early return, so a run with no races still shows an empty chart
  // with its title.
  p.drawRect(box);
  // This return also keeps max_element below from running on an empty list.
  if (f.turns.empty()) return;
  const auto [lo, hi] = std::minmax_element(f.turns.begin(), f.turns.end());
  // span counts every turn value from the shortest race to the longest, both included. A minimum
  // of 12 and a maximum of 71 give span 60.
  const int first = *lo, span = *hi - *lo + 1;
  // The width rounds span / 30 up, so there are never more than 30 bars. Span 60 gives 2 turns a
  // bar, and span 5 gives 1.
  const int width = std::max(1, (span + 29) / 30);  // turns a bar
  // bins = ceil(span / width), so span 60 and width 2 give 30 bins. The last bin can reach past
  // the longest race.
  const int bins = (span + width - 1) / width;
  std::vector<int> counts(std::size_t(bins), 0);
  // Turn t goes into bin (t - first) / width. With first 12 and width 2, t = 71 goes into bin 29,
  // the last one.
  for (int t : f.turns) ++counts[std::size_t((t - first) / width)];
  // tallest is at least 1, because turns is not empty and every turn was counted in some bin.
  const int tallest = *std::max_element(counts.begin(), counts.end());
  // 22 pixels are kept at the bottom of the box for the axis labels drawn under the bars.
  const QRect plot = box.adjusted(6, 6, -6, -22);
  const double barW = double(plot.width()) / bins;
  for (int i = 0; i < bins; ++i) {
    // The heights are scaled so that the tallest bin fills the plot's height.
    const int h = int(std::lround(double(plot.height()) * counts[std::size_t(i)] / tallest));
    // The bar is inset by 1 pixel on each side, so neighbouring bars show a gap.
    p.fillRect(QRectF(plot.left() + i * barW + 1, plot.bottom() - h, barW - 2, h),
               QColor(70, 110, 170));
  }
  const double mean = std::accumulate(f.turns.begin(), f.turns.end(), 0.0) / double(f.turns.size());
  // The mean is placed on the same axis as the bars, which covers bins * width turn values from
  // first. With first 12, 60 values and a mean of 42, the line sits halfway across.
  const double meanX = plot.left() + (mean - first) / (bins * width) * plot.width();
  p.setPen(QPen(Qt::black, 1, Qt::DashLine));
  p.drawLine(QPointF(meanX, plot.top()), QPointF(meanX, plot.bottom()));
  p.setPen(Qt::black);
  const int textY = box.bottom() - 6;
  p.drawText(plot.left(), textY, QString::number(first));
  p.drawText(QRect(plot.left(), textY - 12, plot.width(), 14), Qt::AlignRight,
             QString::number(first + bins * width - 1));
  p.drawText(QRect(plot.left(), textY - 12, plot.width(), 14), Qt::AlignHCenter,
             "mean " + QString::number(mean, 'f', 1) + " (dashed)");
}

// Each share as a bar from 0 to 100%, its 95% interval as a whisker, and a
// line at 50%: a whisker that crosses the line is within chance.
void DrawShares(QPainter& p, const QRect& box, const BalanceFigures& f) {
  struct Row {
    QString label;
    int wins;
  };
  // The two seat rows are always shown. With the seats swapped, player 1's seat is named as the
  // first mover, since the characters change seats between races.
  std::vector<Row> rows = {{f.swapped ? "player 1 (first)" : "player 1", f.seatWins[0]},
                           {"player 2", f.seatWins[1]}};
  // With the seats swapped, two more rows follow, one for each character, counted in either seat.
  if (f.swapped)
    for (std::size_t c = 0; c < 2; ++c) rows.push_back({CharacterName(f, c), f.characterWins[c]});
  p.setPen(Qt::black);
  p.drawText(box.left(), box.top() - 6, "Win shares with 95% intervals");
  p.drawRect(box);
  const int labelW = 110;
  // The first 110 pixels of the box hold the row labels. The rest is the 0-100% axis.
  const QRect plot = box.adjusted(labelW, 10, -10, -22);
  auto x = [&plot](double share) { return plot.left() + share * plot.width(); };
  const double rowH = double(plot.height()) / double(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double top = plot.top() + double(i) * rowH;
    // A run with no races draws every share as 0.
    const double share = f.races ? double(rows[i].wins) / f.races : 0;
    const Interval in = Wilson(rows[i].wins, f.races);
    p.setPen(Qt::black);
    p.drawText(QRectF(box.left() + 4, top, labelW - 8, rowH), Qt::AlignVCenter | Qt::AlignLeft,
               rows[i].label);
    // The seat rows are blue (i < 2) and the character rows are green. Each bar runs from 0 to the
    // row's share.
    p.fillRect(QRectF(x(0), top + rowH * 0.3, x(share) - x(0), rowH * 0.4),
               i < 2 ? QColor(70, 110, 170) : QColor(90, 150, 90));
    const double mid = top + rowH / 2;
    p.setPen(QPen(Qt::black, 2));
    // The whisker spans the Wilson interval from in.low to in.high, with an end tick at each side.
    p.drawLine(QPointF(x(in.low), mid), QPointF(x(in.high), mid));
    p.drawLine(QPointF(x(in.low), mid - 6), QPointF(x(in.low), mid + 6));
    p.drawLine(QPointF(x(in.high), mid - 6), QPointF(x(in.high), mid + 6));
    p.setPen(Qt::black);
    // The percentage is written just right of the whisker's upper end, so it never overlaps the
    // whisker.
    p.drawText(QRectF(x(in.high) + 4, top, 80, rowH), Qt::AlignVCenter, Percent(share));
  }
  // The guides: a share beyond them is where to look at the numbers.
  p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
  // Grey dashed guides are drawn at 45% and 55%.
  for (double guide : {0.45, 0.55})
    p.drawLine(QPointF(x(guide), plot.top()), QPointF(x(guide), plot.bottom()));
  // The red 50% line is drawn after the grey guides, so it lies on top of them.
  p.setPen(QPen(QColor(190, 0, 0), 1, Qt::DashLine));
  p.drawLine(QPointF(x(0.5), plot.top()), QPointF(x(0.5), plot.bottom()));
  p.setPen(Qt::black);
  const int textY = box.bottom() - 6;
  p.drawText(int(x(0)), textY, "0%");
  p.drawText(int(x(0.5)) - 12, textY, "50%");
  p.drawText(int(x(1)) - 30, textY, "100%");
}

// The board's squares with their own tiles, twenty to a row, each with a
// bar under it coloured by how often a walk ended there.
void DrawBoard(QPainter& p, const BalanceFigures& f, const ArchiveReadResult& tiles,
               const TileRoleTable& roles) {
  // The game's tile list holds the archive's masked pictures, in order.
  std::vector<const ArchiveImage*> masked;
  // Only masked images count. Their order in the archive is the tile index that roles[] refers to.
  for (const ArchiveImage& image : tiles.images)
    if (image.kind == kMaskedImage) masked.push_back(&image);
  // The cache holds each tile once it has been converted and scaled, so a tile shown on many
  // squares is scaled only once.
  std::map<std::int32_t, QImage> drawn;
  auto tile = [&](std::int32_t index) -> const QImage* {
    // An index outside the masked list gives no picture, and the caller then fills the cell grey.
    if (index < 0 || index >= std::int32_t(masked.size())) return nullptr;
    auto it = drawn.find(index);
    if (it == drawn.end()) {
      const ArchiveImage& image = *masked[std::size_t(index)];
      const QImage full =
          ImageFromPixels(image.pixels, image.width, image.height, QImage::Format_RGB32);
      // Each tile is stretched to exactly one cell, kCellWidth by kTileHeight, whatever its own
      // proportions.
      it = drawn
               .emplace(index, full.scaled(kCellWidth, kTileHeight, Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation))
               .first;
    }
    return &it->second;
  };

  // most is 0 when there are no landings, which makes every bar the never-landed grey.
  const std::int64_t most =
      f.landings.empty() ? 0 : *std::max_element(f.landings.begin(), f.landings.end());
  const std::int64_t all = std::accumulate(f.landings.begin(), f.landings.end(), std::int64_t(0));
  p.setPen(Qt::black);
  p.drawText(kMargin, kStripTop - 8,
             "Where walks ended: " + QString::number(all) + " landings on " +
                 QString::number(f.landings.size()) + " squares");
  // f.landings is read with the same index, one count per square kind.
  for (std::size_t i = 0; i < f.squareKinds.size(); ++i) {
    const int square = int(i);
    // Square 23 sits in row 1, column 3. BarX = 20 + 120 + 20 = 160, so left = 140. top = BarY - 6
    // - 75, which works out to kStripTop + kRowHeight, the top of row 1.
    const int left = BarX(square) - kCellWidth / 2;
    const int top = BarY(square) - kBarHeight / 2 - kTileHeight;
    const std::int32_t kind = f.squareKinds[i];
    // A square's kind picks a tile index through roles. A kind outside the role table gets no
    // picture.
    const QImage* image =
        kind >= 0 && kind < std::int32_t(roles.size()) ? tile(roles[std::size_t(kind)]) : nullptr;
    if (image)
      p.drawImage(left, top, *image);
    else
      p.fillRect(left, top, kCellWidth, kTileHeight, Rgb(kNeverLanded));
    p.fillRect(left, top + kTileHeight, kCellWidth, kBarHeight, Heat(f.landings[i], most));
    p.setPen(QColor(255, 255, 255));
    // The white line on each cell's right edge separates it from its neighbour.
    p.drawLine(left + kCellWidth - 1, top, left + kCellWidth - 1, top + kTileHeight + kBarHeight);
    // Only squares 0, 5, 10, ... are numbered, written under their bars.
    if (square % 5 == 0) {
      p.setPen(Qt::black);
      p.drawText(left + 1, top + kTileHeight + kBarHeight + 11, QString::number(square));
    }
  }
  // The scale.
  const int rows = (int(f.squareKinds.size()) + kColumns - 1) / kColumns;
  const int y = kStripTop + rows * kRowHeight + 6;
  p.setPen(Qt::black);
  p.drawText(kMargin, y + 11, "never");
  p.fillRect(kMargin + 40, y, 24, kBarHeight, Rgb(kNeverLanded));
  p.drawText(kMargin + 90, y + 11, "fewest");
  // The scale is drawn as 200 one-pixel strips, Heat(1..200, 200), running from the fewest colour
  // to the most.
  for (int i = 0; i < 200; ++i) p.fillRect(kMargin + 140 + i, y, 1, kBarHeight, Heat(i + 1, 200));
  p.drawText(kMargin + 346, y + 11, "most (" + QString::number(most) + ")");
}

// Each character's numbers beside its verdict: by character with the seats
// swapped, by seat otherwise.
void DrawWhy(QPainter& p, int top, const BalanceFigures& f) {
  // bold is a copy of the current font with weight added. plain keeps the current font so it can
  // be restored after the heading.
  QFont bold = p.font();
  bold.setBold(true);
  const QFont plain = p.font();
  p.setPen(Qt::black);
  p.setFont(bold);
  p.drawText(kMargin, top + 12, "Why");
  p.setFont(plain);
  for (std::size_t c = 0; c < 2; ++c) {
    const CharacterNumbers& n = f.characters[c];
    const QString name = CharacterName(f, c);
    // With the seats swapped, the counts follow each character across both seats. Otherwise they
    // follow the seat.
    const std::int64_t wins = f.swapped ? f.characterWins[c] : f.seatWins[c];
    const std::int64_t walks = f.swapped ? f.characterForwardWalks[c] : f.forwardWalks[c];
    const std::int64_t hungry = f.swapped ? f.characterHungryWalks[c] : f.hungryWalks[c];
    const QString who = f.swapped ? name : "player " + QString::number(c + 1) + " (" + name + ")";
    QString line = QString::fromStdString(Verdict(who.toStdString(), wins, f.races));
    // f.person is the person's seat numbered 1 or 2, and 0 when there is none, so it is compared
    // with c + 1.
    if (f.person == int(c) + 1) line += ", played by the person model";
    p.drawText(kMargin, top + 28 + int(c) * 32, line);
    // The hungry share is hungry walks over forward walks. With no forward walks it is shown as
    // "-".
    p.drawText(kMargin + 16, top + 44 + int(c) * 32,
               QString("stamina %1, reel %2 ms a digit (%3), hungry walks %4")
                   .arg(n.stamina)
                   .arg(DigitStayMs(n.spinInterval, n.spinStep), 0, 'f', 0)
                   .arg(PersonCanAim(n.spinInterval, n.spinStep, n.arrowRow) ? "a person can aim"
                                                                             : "too fast to aim")
                   .arg(walks ? Percent(double(hungry) / double(walks)) : QString("-")));
  }
}

Result<> DrawBalance(const std::string& path, const ReportFigures& given) {
  const BalanceFigures figures = BalanceFromReport(given);
  // The tiles are read here, where they are shown, as the game reads them.
  const ArchiveLoad tiles = LoadArchive(given.Text("tiles"), ArchiveLayout::Tiles());
  if (!tiles.ok()) return Fail(given.Text("tiles") + ": " + tiles.problem);
  // The table starts as all zeros. Numbers beyond its size are dropped, and entries with no number
  // stay 0.
  TileRoleTable roles{};
  const std::vector<long long> kinds = given.Numbers("tile_roles");
  for (std::size_t i = 0; i < roles.size() && i < kinds.size(); ++i)
    roles[i] = std::int32_t(kinds[i]);
  // The height grows with the number of board rows, so every square and the lines under the board
  // fit.
  QImage image(kWidth, Height(int(figures.squareKinds.size())), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The painter lives in its own block, so it has finished with the image before the image is
    // saved.
    QPainter p(&image);
    // Body text is 11 pixels high. The title is a 14-pixel bold copy of it, and the body font is
    // set back after the title.
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    QFont title = font;
    title.setPixelSize(14);
    title.setBold(true);
    p.setFont(title);
    p.drawText(kMargin, kMargin + 14,
               QString("Balance report") + (figures.swapped ? ", seats swapped" : ""));
    p.setFont(font);
    // chartTop is 66 and each chart box is 216 high. The boxes therefore end at 282, above
    // kStripTop at 314, leaving room for the strip's heading.
    const int chartTop = kMargin + 30 + 16;
    // With kWidth 840, each chart is (840 - 40 - 20) / 2 = 390 wide, with a 20-pixel gap between
    // the two.
    const int half = (kWidth - 2 * kMargin - 20) / 2;
    DrawLengths(p, QRect(kMargin, chartTop, half, 240 - 24), figures);
    DrawShares(p, QRect(kMargin + half + 20, chartTop, half, 240 - 24), figures);
    DrawBoard(p, figures, tiles.archive, roles);
    const int rows = (int(figures.squareKinds.size()) + kColumns - 1) / kColumns;
    // The "Why" lines start 30 pixels below the last board row, the same 30 that Height() allows.
    DrawWhy(p, kStripTop + rows * kRowHeight + 30, figures);
  }
  return SavePicture(image, QtPath(path), "PNG");
}

}  // namespace

// Only "balance" and "league" are drawn. The league picture is drawn from the league result file
// named under "result", and any other kind fails with its name.
Result<> DrawPicture(const std::string& path, const ReportFigures& figures) {
  if (figures.picture == "balance") return DrawBalance(path, figures);
  if (figures.picture == "league") {
    const Result<LeagueTable> table = ReadLeagueResult(figures.Text("result"));
    if (!table.ok()) return Fail("the league's figures: " + table.problem);
    return WriteLeaguePicture(path, *table);
  }
  return Fail("no picture of the kind \"" + figures.picture + "\" is drawn here");
}

}  // namespace marupeko::sim
