// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "core/data/board_map.h"
#include "core/data/character_sheet.h"
#include "core/data/image_archive.h"
#include "core/data/roles.h"
#include "core/race/messages.h"
#include "core/race/pace.h"
#include "core/race/player_record.h"
#include "core/race/view_window.h"
#include "core/race/walk.h"
#include "shell/board/strip_painter.h"
#include "shell/platform/widgets.h"
#include "shell/qt_data/image_list.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko::pack {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Space around the page's edges and below the last block drawn; the page's width is always its
// rightmost drawing plus this.
constexpr int kMargin = 10;
constexpr int kStripShown = 480;  // the width of the board view
constexpr int kStripHeight = 150;
constexpr int kTileWidth = 80, kTileHeight = 150;
constexpr int kPortraitWidth = 100, kPortraitHeight = 135;
constexpr int kLogFontPixels = 15;  // the race log's font
constexpr int kCaptionPixels = 12;
constexpr int kWrapWidth = 940;  // text wraps here: the window's width at most

// `s` in rows no wider than `width`, broken between words where it can be.
QStringList Wrap(const QString& s, const QFontMetrics& m, int width) {
  QStringList rows;
  QString row;
  // Words are split on single spaces only, so two spaces in a row give an empty word that still
  // adds a space to the row being built.
  for (const QString& word : s.split(' ')) {
    const QString longer = row.isEmpty() ? word : row + ' ' + word;
    if (m.horizontalAdvance(longer) <= width) {
      row = longer;
      continue;
    }
    // The word that would overflow starts a new row. The row before it is kept unless it is empty,
    // as it is when the first word is already too wide.
    if (!row.isEmpty()) rows << row;
    row = word;
    // A single word wider than `width` is cut up. `fit` starts one short of the word's length and
    // shrinks until the left part fits, but never below one character, so every pass makes
    // progress. For example, a 12-character word with room for 5 gives rows of 5 and 5, and the
    // last 2 are carried on as the open row.
    while (m.horizontalAdvance(row) > width && row.size() > 1) {
      qsizetype fit = row.size() - 1;
      while (fit > 1 && m.horizontalAdvance(row.left(fit)) > width) --fit;
      rows << row.left(fit);
      row = row.mid(fit);
    }
  }
  // An empty `s` still gives one empty row, so a caller always draws at least one line.
  if (!row.isEmpty() || rows.isEmpty()) rows << row;
  return rows;
}

// The first frame of the role table that shows each of kSpriteNames.
constexpr std::array<int, 10> kFirstFrameOf = {1, 2, 6, 3, 8, 11, 12, 13, 16, 17};

// The walkers go from square 1 to square 6: the part of the strip shown.
constexpr std::int32_t kFirstShownSquare = 1, kLastShownSquare = 6;

}  // namespace

// One walk cycle over the strip, moved a quarter square a tick as the race
// moves a walker: the background taken off, a step, the background saved,
// the frame drawn.
struct Walker {
  // +1 walks forward, -1 walks back; this chooses both the starting square and the walk frame.
  int dir = +1;
  // Each walker has its own strip picture, so the two walks never erase each other's backgrounds.
  StripPainter strip;
  PlayerRecord record;
  QTimer timer;
};

// Everything read from one file or folder that the page needs. The window owns it and replaces it
// whole on each reload; the page only points at it, and the walkers' timers die with it.
struct PreviewContent {
  FileType type = FileType::Unknown;
  QString title;
  QStringList problems;   // what the game would refuse in the sources, or why nothing reads
  bool drawable = false;  // something was built: the pictures that are fine are drawn
  std::vector<std::pair<QString, bool>> checkLines;  // check's lines; true for a problem
  std::map<std::string, QString> marks;              // a role's name: missing or refused

  std::vector<std::string> names;  // the archive's image names, in order
  // Each image's kind, in step with `names`; the tile page draws only the images whose kind is
  // kMaskedImage.
  std::vector<std::int32_t> kinds;
  ImageList sprites{kSpriteWidth, kSpriteHeight};
  ImageList portraits{kPortraitWidth, kPortraitHeight};
  // Maps each sprite role to an image index; a portrait is taken from it at SpriteRole::Gladness
  // plus its place in kExpressionNames.
  RoleTable roles{};
  bool sheetRead = false;
  CharacterSheet sheet;
  std::string sheetProblem;

  // The tiles of a tile file, or the default tiles a character walks over
  // and a board is drawn with.
  ImageList tiles{kTileWidth, kTileHeight};
  TileRoleTable tileRoles{};
  QString tilesNote;  // where the default tiles came from, or why there are none

  // A board's squares, in file order; each is drawn with its kind's tile and its text underneath.
  std::vector<Square> squares;
  // Walker 0 walks forward and walker 1 walks back; stripRects_ uses the same indices.
  std::array<Walker, 2> walkers;
};

namespace {

// The default tiles: beside the file or folder, in the current folder, or
// where the game is installed.
void ReadDefaultTiles(PreviewContent& c, const QString& path) {
  const QFileInfo at(path);
  // For a folder path, absolutePath is the folder that holds it, so the first two places are one
  // level higher for a folder than for a file.
  const QStringList places = {at.absolutePath(), QFileInfo(at.absolutePath()).absolutePath(),
                              QDir::currentPath(),
                              QCoreApplication::applicationDirPath() + "/../share/marupeko"};
  // The first readable and well-formed haikei.ymd wins. A file that fails to read or parse is
  // passed over silently for the next place.
  for (const QString& place : places) {
    const QString file = QDir(place).filePath("haikei.ymd");
    if (!QFileInfo(file).isFile()) continue;
    const Result<Bytes> bytes = ReadFile(file);
    if (!bytes.ok()) continue;
    ArchiveReadResult archive = ReadImageArchive(*bytes, ArchiveLayout::Tiles());
    if (!archive.ok()) continue;
    std::vector<std::string> names;
    for (const ArchiveImage& img : archive.images) names.push_back(img.name);
    // The table is cleared before binding so that no role keeps an index from a file read earlier.
    c.tileRoles.fill(0);
    BindTileRoles(names, c.tileRoles, int(names.size()));
    FillImageLists(archive, c.tiles, nullptr);
    c.tilesNote = "tiles: " + QDir::cleanPath(file);
    return;
  }
  c.tilesNote = "no haikei.ymd beside it, here or installed: drawn without tiles";
}

// A role is marked when a check problem line names it in double quotes. The first such line
// decides: "missing" if it says "is missing", otherwise "refused". Note lines are never used.
void MarkRoles(PreviewContent& c, const std::vector<std::string>& roleNames) {
  for (const std::string& name : roleNames) {
    const QString quoted = "\"" + Q(name) + "\"";
    for (const auto& [line, problem] : c.checkLines)
      if (problem && line.contains(quoted)) {
        c.marks[name] = line.contains("is missing") ? "missing" : "refused";
        break;
      }
  }
}

// Copies any range of names (C strings or strings) into a vector of strings.
std::vector<std::string> Names(const auto& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

void ReadArchive(PreviewContent& c, ByteView bytes, const Built& built) {
  ArchiveReadResult archive =
      ReadImageArchive(bytes, ArchiveLayout::AnySize(c.type == FileType::Character));
  // On failure `drawable` stays false, so the page shows only the problems.
  if (!archive.ok()) {
    c.problems << Q(archive.problem);
    return;
  }
  c.drawable = true;
  c.title = Q(archive.header.name);
  for (const ArchiveImage& img : archive.images) {
    c.names.push_back(img.name);
    c.kinds.push_back(img.kind);
  }
  if (c.type == FileType::Character) {
    c.roles = SpriteRoleTable(c.names, int(c.names.size()));
    FillImageLists(archive, c.sprites, &c.portraits);
    const Result<CharacterSheet> sheet = ReadCharacterSheet(bytes);
    // The sheet counts as read only if both this read and the build's reading of character.json
    // succeeded. When the build failed, its problem is shown instead, even though the empty sheet
    // may still read.
    c.sheetRead = sheet.ok() && built.sheetRead;
    if (!built.sheetRead)
      c.sheetProblem = "not read until the problems above are mended";
    else if (sheet.ok())
      c.sheet = *sheet;
    else
      c.sheetProblem = sheet.problem;
    // Marks are looked for under every sprite role name and then every expression name.
    std::vector<std::string> roles = Names(kSpriteNames);
    for (const char* n : kExpressionNames) roles.push_back(n);
    MarkRoles(c, roles);
  } else {
    c.tileRoles.fill(0);
    BindTileRoles(c.names, c.tileRoles, int(c.names.size()));
    FillImageLists(archive, c.tiles, nullptr);
    MarkRoles(c, Names(kTileNames));
  }
  // A picture refused in the folder is drawn as a grey placeholder.
  for (const std::string& name : built.refused) {
    // A refused role counts as missing when a build problem names it as `role "NAME" (file ...`.
    // These marks are set after MarkRoles, so they overwrite its marks for the same names.
    const bool missing = std::any_of(built.problems.begin(), built.problems.end(), [&](auto& p) {
      return p.find("role \"" + name + "\" (file ") != std::string::npos;
    });
    c.marks[name] = missing ? "missing" : "refused";
  }
}

std::unique_ptr<PreviewContent> ReadContent(const QString& path, const PreviewTarget& target) {
  auto c = std::make_unique<PreviewContent>();
  c->type = target.type;
  // Starts as a failure with an empty problem; each branch below replaces it.
  Result<Built> built = Fail("");
  if (target.folder) {
    built = BuildFromFolder(path, target.type, /*partial=*/true);
  } else if (Result<Bytes> bytes = ReadFile(path); bytes.ok()) {
    Built read;
    read.bytes = *std::move(bytes);
    built = std::move(read);
  } else {
    built = Fail(bytes.problem);
  }
  if (!built.ok()) {
    // A failed build's problem may run over several lines; each becomes its own problem, and
    // nothing is drawable.
    c->problems = Q(built.problem).split('\n');
    return c;
  }
  // With problems in the sources what was built is only what could be: the
  // problems and the notes are told, and check waits until they are mended.
  for (const std::string& line : built->problems) c->problems << Q(line);
  // Check runs only on a complete build. A partial build shows only its notes, none of them as
  // problems.
  if (built->problems.empty()) {
    const CheckReport report = CheckBuilt(path, *built, target.type);
    for (const std::string& line : report.lines) {
      // Any line without ": note: " counts as a problem, so a line of unexpected form is shown in
      // red and counted.
      const bool problem = line.find(": note: ") == std::string::npos;
      c->checkLines.emplace_back(Q(line), problem);
    }
  } else {
    for (const std::string& note : built->notes) c->checkLines.emplace_back(Q(note), false);
  }
  // Characters and boards are drawn over the default tiles; a tile file is drawn with its own
  // tiles.
  if (target.type != FileType::Tiles) ReadDefaultTiles(*c, path);
  if (target.type == FileType::Board) {
    // A board is not an image archive, so `names` and `marks` stay empty for it.
    BoardReadResult board = ReadBoardMap(built->bytes);
    if (!board.ok()) {
      c->problems << Q(board.problem);
    } else {
      c->squares = std::move(board.squares);
      c->drawable = true;
    }
  } else {
    ReadArchive(*c, built->bytes, *built);
  }
  return c;
}

const char* TypeWord(FileType t) {
  switch (t) {
    case FileType::Character:
      return "character";
    case FileType::Tiles:
      return "tiles";
    case FileType::Board:
      return "board";
    default:
      // Unknown gives an empty word, so the heading holds only the title.
      return "";
  }
}

}  // namespace

// Only a non-empty `problem` marks the target as unusable; both Reload and RunPreview test that
// field alone.
PreviewTarget PreviewTargetOf(const QString& path) {
  PreviewTarget t;
  const QFileInfo info(path);
  if (!info.exists()) {
    t.problem = path.toStdString() + ": no such file or folder";
  } else if (info.isDir()) {
    t.folder = true;
    // A folder's type comes from what it contains, not from its name.
    t.type = SourceFolderType(path);
    if (t.type == FileType::Unknown)
      t.problem = path.toStdString() + ": " + kNotASourceFolder + "; nothing to preview";
  } else {
    t.type = TypeOfPath(path);
    if (t.type == FileType::Unknown)
      t.problem = path.toStdString() + ": not a .ycd, .ymd or .ybd file; nothing to preview";
  }
  return t;
}

// The window's page: everything drawn by hand, at the game's sizes.
class PreviewPage : public QWidget {
 public:
  explicit PreviewPage(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF4, 0xF1, 0xEA));
    setPalette(pal);
  }

  void Show(PreviewContent* c) {
    content_ = c;
    // The walkers start again on every Show, each at the race's own tick: forwardTick for the
    // forward walker and backTick for the back one.
    if (c && c->type == FileType::Character && c->drawable) {
      StartWalker(c->walkers[0], +1, kPace.forwardTick);
      StartWalker(c->walkers[1], -1, kPace.backTick);
    }
    // Layout without a painter only measures. The page takes that size so the scroll area can
    // reach all of it.
    resize(Layout(nullptr));
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Drawing goes through the same Layout as measuring, so the drawn page always matches the size
    // it was given.
    Layout(&p);
  }

 private:
  // Covers the whole strip with the Normal square's tile, then puts the walker at its starting
  // square (1 forward, 6 back) at quarter 0 with its walk frame.
  void ResetWalker(Walker& w) {
    const PreviewContent& c = *content_;
    std::array<std::int32_t, kStripTiles> images{};
    images.fill(c.tileRoles[std::size_t(SquareKind::Normal)]);
    w.strip.DrawTiles(images, c.tiles);
    PlayerRecord& r = w.record;
    r.square = w.dir > 0 ? kFirstShownSquare : kLastShownSquare;
    r.quarter = 0;
    r.y = 30;
    r.frame = w.dir > 0 ? WalkKind::Forward : WalkKind::Back;
    PlaceAndDraw(w);
  }

  void PlaceAndDraw(Walker& w) {
    const PreviewContent& c = *content_;
    PlayerRecord& r = w.record;
    // The x position comes from the square and quarter as the race works it out, over a view of
    // the strip's tiles starting at 0.
    r.x = SpriteLeft(r.square, r.quarter, ViewWindow{0, kStripTiles - 1, 0});
    r.backDst = Rect{r.x, r.y, r.x + kSpriteWidth, r.y + kSpriteHeight};
    // The background under the sprite is saved before the sprite is drawn, so the next tick can
    // restore it and erase this frame.
    w.strip.SaveBackground(0, r.backDst);
    // A frame outside the role table falls back to role 0.
    const std::int32_t frame = r.frame >= 0 && r.frame < std::int32_t(c.roles.size()) ? r.frame : 0;
    w.strip.DrawSprite(c.sprites, c.roles[std::size_t(frame)], Point{r.x, r.y});
  }

  void StartWalker(Walker& w, int dir, int interval) {
    w.dir = dir;
    ResetWalker(w);
    // Old connections are dropped first, so starting the same walker again leaves only one step
    // handler.
    w.timer.disconnect();
    QObject::connect(&w.timer, &QTimer::timeout, this, [this, &w] {
      PlayerRecord& r = w.record;
      w.strip.RestoreBackground(0, r.backDst);
      StepAnimation(w.dir, r, content_->roles);
      // Forward restarts once it reaches square 6; back restarts only after it passes below square
      // 1.
      if ((w.dir > 0 && r.square >= kLastShownSquare) ||
          (w.dir < 0 && r.square < kFirstShownSquare))
        ResetWalker(w);
      else
        PlaceAndDraw(w);
      // Repaints only this walker's strip. stripRects_ is set by Layout, which Show runs before
      // the timer first fires.
      update(stripRects_[w.dir > 0 ? 0 : 1]);
    });
    w.timer.start(interval);
  }

  // Lays the page out and, with a painter, draws it; the page's size.
  QSize Layout(QPainter* p) {
    int width = 0, y = kMargin;
    // Keeps the widest right edge seen, plus the margin.
    auto grow = [&](int right) { width = std::max(width, right + kMargin); };
    // Draws the text at its baseline only when painting, but always advances `y` by the line
    // height plus 2, so measuring and drawing lay out the same.
    auto text = [&](int x, const QString& s, const QFont& f, QColor colour = Qt::black) {
      const QFontMetrics m(f);
      if (p) {
        p->setFont(f);
        p->setPen(colour);
        p->drawText(x, y + m.ascent(), s);
      }
      grow(x + m.horizontalAdvance(s));
      y += m.height() + 2;
    };
    const QFont caption = GothicFont(kCaptionPixels);
    const QFont heading = GothicFont(14, true);
    const QFont log = GothicFont(kLogFontPixels);
    // With no content the page has no size and nothing is drawn.
    if (!content_) return {};
    const PreviewContent& c = *content_;
    text(kMargin, QString(TypeWord(c.type)) + (c.title.isEmpty() ? "" : ": " + c.title), heading);
    // Every problem, then every note, one to a line and wrapped, never cut.
    const QColor red(0xB0, 0, 0), amber(0x80, 0x60, 0);
    auto wrapped = [&](const QString& s, const QFont& f, QColor colour) {
      const QStringList rows = Wrap(s, QFontMetrics(f), kWrapWidth);
      // Rows after the first are indented by 24 pixels, so one wrapped line reads as one item.
      for (qsizetype i = 0; i < rows.size(); ++i) text(kMargin + (i ? 24 : 0), rows[i], f, colour);
    };
    if (!c.problems.isEmpty()) {
      text(kMargin,
           c.drawable
               ? "Refused by the game until mended (the window reads it again on a save):"
               : "Cannot be shown until this is mended (the window reads it again on a save):",
           heading, red);
      for (const QString& s : c.problems) wrapped(s, log, red);
    }
    // All problem lines first, then all notes, each group in check's order.
    for (bool problems : {true, false})
      for (const auto& [line, problem] : c.checkLines)
        if (problem == problems) wrapped(line, caption, problem ? red : amber);
    // With nothing built, the page ends after the text.
    if (!c.drawable) return {width, y + kMargin};
    y += 6;

    // A marked cell: the picture's place with a red frame and why.
    auto marked = [&](QRect cell, const std::string& name) {
      // Only names present in `marks` get a frame; every other cell is left as it is.
      const auto m = c.marks.find(name);
      if (m == c.marks.end()) return;
      if (p) {
        p->setPen(QPen(QColor(0xD0, 0, 0), 3));
        p->setBrush(Qt::NoBrush);
        p->drawRect(cell.adjusted(1, 1, -1, -1));
        p->setFont(caption);
        p->setPen(Qt::white);
        const QRect band(cell.left(), cell.top(), cell.width(), QFontMetrics(caption).height());
        p->fillRect(band, QColor(0xD0, 0, 0));
        p->drawText(band, Qt::AlignCenter, m->second);
      }
    };
    auto cellCaption = [&](QRect cell, const QString& s) {
      if (p) {
        p->setFont(caption);
        p->setPen(Qt::black);
        p->drawText(QRect(cell.left() - 5, cell.bottom() + 2, cell.width() + 10, 16),
                    Qt::AlignHCenter | Qt::AlignTop, s);
      }
    };

    if (c.type == FileType::Character) {
      const char* stripNames[2] = {"walk (forward)", "walk (back)"};
      for (int i = 0; i < 2; ++i) {
        text(kMargin, stripNames[i], caption);
        // Recorded on measuring passes too, so the walker timers know which rectangle to repaint.
        stripRects_[i] = QRect(kMargin, y, kStripShown, kStripHeight);
        if (p) {
          p->save();
          p->translate(stripRects_[i].topLeft());
          p->setClipRect(QRect(0, 0, kStripShown, kStripHeight));
          // The clip keeps the strip picture to the width of the board view.
          c.walkers[std::size_t(i)].strip.Paint(*p, 0, QSize(kStripShown, kStripHeight));
          p->restore();
        }
        grow(stripRects_[i].right());
        y += kStripHeight + 6;
      }
      text(kMargin, c.tilesNote, caption, Qt::darkGray);
      y += 4;
      // The expressions, each under its role name, as the landing shows them.
      for (std::size_t k = 0; k < kExpressionNames.size(); ++k) {
        const QRect cell(kMargin + int(k) * (kPortraitWidth + 10), y, kPortraitWidth,
                         kPortraitHeight);
        if (p) {
          p->fillRect(cell, Qt::lightGray);
          // Expression roles follow Gladness in the table, in the order of kExpressionNames.
          c.portraits.Draw(*p, cell.left(), cell.top(),
                           c.roles[std::size_t(SpriteRole::Gladness) + k]);
        }
        marked(cell, kExpressionNames[k]);
        cellCaption(cell, kExpressionNames[k]);
        grow(cell.right());
      }
      y += kPortraitHeight + 22;
      // Every sprite role under its name, on the colour of the strip.
      for (std::size_t k = 0; k < kSpriteNames.size(); ++k) {
        const QRect cell(kMargin + int(k) * (kSpriteWidth + 14), y, kSpriteWidth, kSpriteHeight);
        // A sprite cell is drawn only when the archive has an image of that exact name; otherwise
        // it stays dark, with its mark if it has one.
        const bool present =
            std::find(c.names.begin(), c.names.end(), kSpriteNames[k]) != c.names.end();
        if (p) {
          p->fillRect(cell, QColor(0x30, 0x30, 0x30));
          if (present)
            c.sprites.Draw(*p, cell.left(), cell.top(), c.roles[std::size_t(kFirstFrameOf[k])]);
        }
        marked(cell, kSpriteNames[k]);
        cellCaption(cell, kSpriteNames[k]);
        grow(cell.right());
      }
      y += kSpriteHeight + 22;
      if (c.sheetRead) {
        const CharacterSheet& s = c.sheet;
        text(kMargin,
             QString("stamina %1   stepSound %2   arrowRow %3   spinInterval %4   spinStep %5   "
                     "lines %6")
                 .arg(s.stamina)
                 .arg(s.stepSound)
                 .arg(s.arrowRow)
                 .arg(s.spinInterval)
                 .arg(s.spinStep)
                 .arg(s.lineCount),
             heading);
        // Lines are numbered from 0, in sheet order.
        for (std::size_t i = 0; i < s.lines.size(); ++i)
          text(kMargin, QString("%1  ").arg(i) + Q(s.lines[i]), log);
      } else {
        text(kMargin, "sheet: " + Q(c.sheetProblem), log, QColor(0xB0, 0, 0));
      }
    } else if (c.type == FileType::Tiles) {
      constexpr int kPerRow = 6;
      int n = 0;
      // Six cells to a row, with extra height for captions. For example, cell 7 is column 1, row
      // 1: x = 10 + 94 = 104 and y is one row (174 pixels) down.
      auto place = [&](int i) {
        return QRect(kMargin + (i % kPerRow) * (kTileWidth + 14),
                     y + (i / kPerRow) * (kTileHeight + 24), kTileWidth, kTileHeight);
      };
      // The tile list holds masked images only, so its index for an image is the number of masked
      // images before it; images of other kinds stay black.
      int masked = 0;
      for (std::size_t i = 0; i < c.names.size(); ++i, ++n) {
        const QRect cell = place(n);
        if (p) {
          p->fillRect(cell, Qt::black);
          if (c.kinds[i] == kMaskedImage) c.tiles.Draw(*p, cell.left(), cell.top(), masked);
        }
        masked += c.kinds[i] == kMaskedImage;
        marked(cell, c.names[i]);
        cellCaption(cell, Q(c.names[i]));
        grow(cell.right());
      }
      // A tile role reported missing gets a grey cell after the archive's own cells.
      for (const char* name : kTileNames)
        if (c.marks.count(name) && c.marks.at(name) == "missing") {
          const QRect cell = place(n++);
          if (p) p->fillRect(cell, Qt::lightGray);
          marked(cell, name);
          cellCaption(cell, name);
          grow(cell.right());
        }
      // Moves below the last row used; with no cells at all, n is 0 and the first row is used.
      y = place(std::max(n - 1, 0)).bottom() + 26;
    } else {
      // The whole row of squares: number, kind, value and text under each tile.
      text(kMargin, c.tilesNote, caption, Qt::darkGray);
      const QFontMetrics m(caption);
      int bottom = y;
      for (std::size_t i = 0; i < c.squares.size(); ++i) {
        const Square& s = c.squares[i];
        const QRect cell(kMargin + int(i) * (kTileWidth + 4), y, kTileWidth, kTileHeight);
        QString words =
            QString("%1\n%2\n%3\n").arg(s.index).arg(Q(s.kindName)).arg(s.value) + Q(s.text);
        const QRect under(cell.left(), cell.bottom() + 3, kTileWidth, 400);
        // Measured with the same rectangle and flags used to draw it. The 400-pixel height only
        // gives the measurement room; `bottom` follows the tallest text so the page grows to fit
        // it.
        const QRect needed = m.boundingRect(under, Qt::TextWordWrap | Qt::TextWrapAnywhere, words);
        if (p) {
          p->fillRect(cell, Qt::black);
          // Each square's tile is found by its kind through the tile role table.
          c.tiles.Draw(*p, cell.left(), cell.top(), c.tileRoles[std::size_t(s.kind)]);
          p->setFont(caption);
          p->setPen(s.kind == SquareKind::Goal1 ? QColor(0xB0, 0, 0) : QColor(Qt::black));
          p->drawText(under, Qt::TextWordWrap | Qt::TextWrapAnywhere, words);
        }
        bottom = std::max(bottom, needed.bottom());
        grow(cell.right());
      }
      y = bottom + 10;
    }
    return {width, y + kMargin};
  }

  PreviewContent* content_ = nullptr;
  std::array<QRect, 2> stripRects_;
};

PreviewWindow::PreviewWindow(const QString& path, QWidget* parent)
    : QScrollArea(parent), path_(path), target_(PreviewTargetOf(path)) {
  page_ = new PreviewPage(this);
  setWidget(page_);
  summary_ = new QLabel(this);
  summary_->setFont(GothicFont(14, true));
  summary_->setAutoFillBackground(true);
  summary_->setContentsMargins(kMargin, 4, kMargin, 4);
  // A bottom margin leaves room for the summary bar, which resizeEvent places over it.
  setViewportMargins(0, 0, 0, summary_->sizeHint().height());
  // The page keeps the size Layout gives it and scrolls, rather than being stretched to the
  // viewport.
  setWidgetResizable(false);
  setWindowTitle("marupeko-pack preview - " + QFileInfo(path).fileName());
  // Every change signal restarts this single-shot timer, so a burst of saves leads to one Reload
  // once kSettleMs has passed with no change.
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &PreviewWindow::Reload);
  // Saves by rename show as changes of the folder; saves in place as
  // changes of a file in it.
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
  // Reload runs before the resize so the page already has its laid-out size. The window is then
  // capped at 1000 by 760.
  Reload();
  resize(std::min(page_->width() + 30, 1000),
         std::min(page_->height() + 30 + summary_->sizeHint().height(), 760));
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::Watch() {
  // A file's folder is watched as well, because a save by rename shows up as a change of the
  // folder.
  const QString folder = target_.folder ? path_ : QFileInfo(path_).absolutePath();
  QStringList paths = {folder};
  if (target_.folder)
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) paths << f.filePath();
  else
    paths << path_;
  // Paths already watched are skipped. Running this on each reload picks up new files in the
  // folder and any path the watcher stopped following.
  const QStringList watched = watcher_.files() + watcher_.directories();
  QStringList added;
  for (const QString& p : paths)
    if (!watched.contains(p)) added << p;
  if (!added.isEmpty()) watcher_.addPaths(added);
}

void PreviewWindow::Reload() {
  // A target problem gives content holding only that problem, with nothing drawable and nothing
  // watched.
  if (!target_.problem.empty()) {
    content_ = std::make_unique<PreviewContent>();
    content_->problems << QString::fromStdString(target_.problem);
  } else {
    content_ = ReadContent(path_, target_);
    Watch();
  }
  page_->Show(content_.get());
  // Painted at once rather than queued, so the page is current before Reloaded is emitted.
  page_->repaint();
  int problems = int(content_->problems.size()), notes = 0;
  // Problems are the source problems plus the check lines marked as problems; every other check
  // line counts as a note.
  for (const auto& [line, problem] : content_->checkLines) (problem ? problems : notes) += 1;
  QColor colour(0xD8, 0xEE, 0xD8);
  QString summary = "check: nothing to report";
  // For example, 1 problem reads "check: 1 problem: pack refuses it until it is mended"; 3 read "3
  // problems ... until they are mended".
  if (problems > 0) {
    colour = QColor(0xF4, 0xC8, 0xC8);
    summary = QString("check: %1 problem%2: pack refuses it until %3 mended (listed at the top)")
                  .arg(problems)
                  .arg(problems == 1 ? "" : "s")
                  .arg(problems == 1 ? "it is" : "they are");
  } else if (notes > 0) {
    colour = QColor(0xF4, 0xE8, 0xC0);
    summary = QString("check: nothing the game refuses; %1 note%2 at the top")
                  .arg(notes)
                  .arg(notes == 1 ? "" : "s");
  }
  summary_->setText(summary);
  QPalette pal = summary_->palette();
  pal.setColor(QPalette::Window, colour);
  summary_->setPalette(pal);
  emit Reloaded();
}

QString PreviewWindow::Summary() const {
  return summary_->text();
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  const int h = summary_->sizeHint().height();
  // The summary bar is kept across the bottom at full width, over the margin kept for it.
  summary_->setGeometry(0, height() - h, width(), h);
}

QStringList PreviewWindow::Problems() const {
  return content_ ? content_->problems : QStringList();
}

QStringList PreviewWindow::Marks() const {
  QStringList marks;
  // One "name: missing" or "name: refused" per marked role, in name order.
  if (content_)
    for (const auto& [name, why] : content_->marks) marks << Q(name) + ": " + why;
  return marks;
}

int RunPreview(const QString& path) {
  const PreviewTarget target = PreviewTargetOf(path);
  // A target the preview cannot show is reported on standard error and gives exit code 1 without
  // opening a window.
  if (!target.problem.empty()) {
    std::fprintf(stderr, "marupeko-pack: %s\n", target.problem.c_str());
    return 1;
  }
  PreviewWindow window(path);
  window.show();
  return QApplication::exec();
}

}  // namespace marupeko::pack
