// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <map>

#include "data/archive_writer.h"
#include "data/board_map.h"
#include "data/character_file.h"
#include "data/character_sheet.h"
#include "data/file_io.h"
#include "data/image_archive.h"
#include "data/roles.h"
#include "platform/qt_data.h"

namespace marupeko::pack {
namespace {

std::string U8(const QString& s) {
  return s.toStdString();
}
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// "path: problem", as every message of the tool is put.
Failure FailAt(const QString& path, const std::string& problem) {
  return Fail(U8(path) + ": " + problem);
}

// Pixels for the writer. For sprites a transparent pixel becomes white, the
// colour the game makes transparent; portraits and tiles are put on white.
std::vector<std::uint32_t> FromImage(const QImage& source, bool sprite) {
  std::vector<std::uint32_t> px = ImagePixels(source);
  for (std::uint32_t& p : px) {
    const std::uint32_t a = p >> 24;
    if (sprite) {
      p = a < 128 ? 0xFFFFFFu : p & 0xFFFFFFu;
    } else {
      auto over = [&](int shift) {
        return ((p >> shift & 0xFF) * a + 255 * (255 - a) + 127) / 255;
      };
      p = over(16) << 16 | over(8) << 8 | over(0);
    }
  }
  return px;
}

int OpaqueWhitePixels(const QImage& source) {
  const std::vector<std::uint32_t> px = ImagePixels(source);
  return int(std::count_if(px.begin(), px.end(), [](std::uint32_t p) {
    return (p >> 24) >= 128 && (p & 0xFFFFFF) == 0xFFFFFF;
  }));
}

QJsonObject SheetToJson(const CharacterSheet& s) {
  QJsonObject o;
  o["stamina"] = s.stamina;
  o["stepSound"] = s.stepSound;
  o["arrowRow"] = s.arrowRow;
  o["spinInterval"] = s.spinInterval;
  o["spinStep"] = s.spinStep;
  QJsonArray lines;
  for (const auto& l : s.lines) lines.append(Q(l));
  o["lines"] = lines;
  return o;
}

Result<std::int32_t> IntField(const QJsonObject& o, const char* key, const QString& where) {
  const QJsonValue v = o.value(QLatin1String(key));
  const double d = v.toDouble(0.5);
  if (!v.isDouble() || d != double(std::int32_t(d)) || d < -2147483648.0 || d > 2147483647.0)
    return FailAt(where, "\"" + std::string(key) + "\" must be a whole number");
  return std::int32_t(d);
}

Result<CharacterSheet> SheetFromJson(const QJsonObject& o, const QString& where) {
  struct Field {
    const char* key;
    std::int32_t CharacterSheet::*value;
  };
  static constexpr Field kFields[] = {{"stamina", &CharacterSheet::stamina},
                                      {"stepSound", &CharacterSheet::stepSound},
                                      {"arrowRow", &CharacterSheet::arrowRow},
                                      {"spinInterval", &CharacterSheet::spinInterval},
                                      {"spinStep", &CharacterSheet::spinStep}};
  CharacterSheet s;
  for (const auto [key, field] : kFields) {
    const Result<std::int32_t> value = IntField(o, key, where);
    if (!value.ok()) return Fail(value.problem);
    s.*field = *value;
  }
  const QJsonValue lines = o.value("lines");
  if (!lines.isArray()) return FailAt(where, "\"lines\" must be a list of texts");
  for (const QJsonValue& l : lines.toArray()) {
    if (!l.isString()) return FailAt(where, "every entry of \"lines\" must be a text");
    s.lines.push_back(U8(l.toString()));
  }
  s.lineCount = std::int32_t(s.lines.size());
  return s;
}

constexpr std::size_t kMaxJsonBytes = 1 << 20;  // far more than a manifest of 150 images

Result<QJsonObject> ReadJson(const QString& path) {
  const Result<Bytes> bytes = ReadFile(path, kMaxJsonBytes);
  if (!bytes.ok()) return Fail(bytes.problem);
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(ToQt(*bytes), &pe);
  if (pe.error != QJsonParseError::NoError || !doc.isObject())
    return FailAt(path, "not a JSON object (" + U8(pe.errorString()) + ")");
  return doc.object();
}

// A file named in a manifest must be a plain name inside the folder.
Result<QImage> LoadPicture(const QDir& dir, const QString& name) {
  if (name.isEmpty() || name.contains('/') || name.contains('\\') || name == "." || name == "..")
    return FailAt(dir.filePath("manifest.json"), "\"" + U8(name) + "\" is not a plain file name");
  const Result<Bytes> bytes = ReadFile(dir.filePath(name));
  if (!bytes.ok()) return Fail(bytes.problem);
  QImage img = QImage::fromData(ToQt(*bytes));
  if (img.isNull()) return FailAt(dir.filePath(name), "missing or not a readable picture");
  return img;
}

const char* Extension(FileType t) {
  switch (t) {
    case FileType::Character:
      return ".ycd";
    case FileType::Tiles:
      return ".ymd";
    case FileType::Board:
      return ".ybd";
    default:
      return "";
  }
}

// --- Board text: kind name, value, text; one square a line, tab-separated ---

QString Escape(const QString& s) {
  QString out;
  for (QChar c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

QString Unescape(const QString& s) {
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const QChar n = s[++i];
    out += n == 't' ? QChar('\t') : n == 'n' ? QChar('\n') : n == 'r' ? QChar('\r') : n;
  }
  return out;
}

Result<Bytes> BoardFromTsv(const QString& path) {
  const Result<Bytes> bytes = ReadFile(path, 4 << 20);
  if (!bytes.ok()) return Fail(bytes.problem);
  std::vector<Square> squares;
  const QStringList lines = QString::fromUtf8(ToQt(*bytes)).split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() && i == lines.size() - 1) break;  // the final newline
    const QString where = path + ":" + QString::number(i + 1);
    const QStringList cols = line.split('\t');
    if (cols.size() != 3) return FailAt(where, "want kind name, value and text separated by tabs");
    bool ok = false;
    const int value = cols[1].trimmed().toInt(&ok);
    if (!ok) return FailAt(where, "the value \"" + U8(cols[1]) + "\" is not a whole number");
    Square s;
    s.kindName = U8(Unescape(cols[0]));
    s.value = value;
    s.text = U8(Unescape(cols[2]));
    squares.push_back(std::move(s));
  }
  Result<Bytes> written = WriteBoardMap(squares);
  if (!written.ok()) return FailAt(path, written.problem);
  return written;
}

Result<Bytes> ArchiveFromManifest(const QDir& dir, FileType type) {
  const QString where = dir.filePath("manifest.json");
  const Result<QJsonObject> manifest = ReadJson(where);
  if (!manifest.ok()) return Fail(manifest.problem);
  ArchiveSource src;
  src.name = U8(manifest->value("name").toString());
  const QJsonArray images = manifest->value("images").toArray();
  for (const QJsonValue& v : images) {
    const QJsonObject o = v.toObject();
    ArchiveSourceImage img;
    img.name = U8(o.value("name").toString());
    const Result<std::int32_t> kind = IntField(o, "kind", where);
    if (!kind.ok()) return Fail(kind.problem);
    img.kind = *kind;
    if (img.kind == kMaskedImage || img.kind == kPlainImage) {
      const Result<QImage> pic = LoadPicture(dir, o.value("file").toString());
      if (!pic.ok()) return Fail(pic.problem);
      img.width = pic->width();
      img.height = pic->height();
      img.pixels = FromImage(*pic, img.kind == kMaskedImage);
    } else {
      const Result<std::int32_t> width = IntField(o, "width", where);
      const Result<std::int32_t> height = IntField(o, "height", where);
      if (!width.ok() || !height.ok()) return Fail(width.ok() ? height.problem : width.problem);
      img.width = *width;
      img.height = *height;
    }
    src.images.push_back(std::move(img));
  }
  if (type == FileType::Character) {
    const Result<CharacterSheet> sheet =
        SheetFromJson(manifest->value("sheet").toObject(), where + ": sheet");
    if (!sheet.ok()) return Fail(sheet.problem);
    Result<Bytes> encoded = EncodeCharacterSheet(*sheet);
    if (!encoded.ok()) return FailAt(where, "sheet: " + encoded.problem);
    src.sheet = *std::move(encoded);
  }
  Result<Bytes> written = WriteImageArchive(src);
  if (!written.ok()) return FailAt(where, written.problem);
  return written;
}

// A plain folder: one PNG per role name, and for a character its character.json.
Result<Built> ArchiveFromRoleFolder(const QDir& dir, FileType type) {
  ArchiveSource src;
  Built built;
  const QString json = dir.filePath("character.json");
  CharacterSheet sheet;
  if (type == FileType::Character) {
    Result<CharacterDescription> character = ReadCharacterJson(json);
    if (!character.ok()) return Fail(character.problem);
    src.name = character->name;
    sheet = character->sheet;
  } else {
    src.name = "tiles";
  }
  auto add = [&](const char* role, std::int32_t kind) -> Result<> {
    const QString file = QString::fromLatin1(role) + ".png";
    const Result<QImage> pic = LoadPicture(dir, file);
    if (!pic.ok()) return Fail(pic.problem);
    const bool sprite = type == FileType::Character && kind == kMaskedImage;
    if (sprite)
      if (int white = OpaqueWhitePixels(*pic); white > 0)
        built.notes.push_back(U8(dir.filePath(file)) + ": " + std::to_string(white) +
                              " opaque pure-white pixels will turn transparent in the game");
    src.images.push_back({role, pic->width(), pic->height(), kind, FromImage(*pic, sprite)});
    return {};
  };
  std::vector<std::pair<const char*, std::int32_t>> roles;
  if (type == FileType::Character) {
    for (const char* role : kSpriteNames) roles.emplace_back(role, kMaskedImage);
    for (const char* role : kExpressionNames) roles.emplace_back(role, kPlainImage);
  } else {
    for (const char* role : kTileNames) roles.emplace_back(role, kMaskedImage);
  }
  for (const auto& [role, kind] : roles)
    if (Result<> added = add(role, kind); !added.ok()) return Fail(added.problem);
  if (type == FileType::Character) {
    Result<Bytes> encoded = EncodeCharacterSheet(sheet);
    if (!encoded.ok()) return FailAt(json, encoded.problem);
    src.sheet = *std::move(encoded);
  }
  Result<Bytes> written = WriteImageArchive(src);
  if (!written.ok()) return FailAt(dir.path(), written.problem);
  built.bytes = *std::move(written);
  return built;
}

void Add(CheckReport& report, const QString& file, const std::string& where,
         const std::string& what, bool error) {
  report.lines.push_back(U8(file) + ": " + (error ? "" : "note: ") +
                         (where.empty() ? "" : where + ": ") + what);
  report.errors += error;
}

std::string ImageLabel(std::size_t i, const ArchiveImage& img) {
  return "image " + std::to_string(i) + " \"" + img.name + "\"";
}

struct Region {
  const char* what;
  std::size_t begin, end;  // [begin, end)
};

// The game takes the palette blocks from right after the image table and the
// codes and the sheet from where the header says: a file whose regions
// overlap reads, but not as its maker meant (a grown image count turns
// palette blocks into table entries and codes into palette blocks).
// `sheet`: the character's sheet, when there is one that reads.
void CheckRegions(CheckReport& report, const QString& file, const ArchiveReadResult& archive,
                  const CharacterSheet* sheet) {
  std::vector<Region> regions = {
      {"the header", 0, kTableOffset},
      {"the image table", kTableOffset, archive.tableEnd},
      {"the palette blocks", archive.tableEnd, archive.paletteEnd},
      {"the pixel codes", std::size_t(std::max(archive.codeStart, 0)), archive.codeEnd},
  };
  if (sheet) {
    const std::size_t at = std::size_t(archive.sheetOffset);
    regions.push_back(
        {"the character sheet", at, at + kSheetFixedBytes + kSpeechField * sheet->lines.size()});
  }
  // Bytes between two regions are read by nothing: allowed, but what a grown
  // image count leaves of the palette blocks it shifted.
  std::vector<Region> used;
  for (const Region& r : regions)
    if (r.begin < r.end) used.push_back(r);
  std::sort(used.begin(), used.end(),
            [](const Region& x, const Region& y) { return x.begin < y.begin; });
  std::size_t reached = 0;
  for (const Region& r : used) {
    if (r.begin > reached)
      Add(report, file, "",
          "bytes " + std::to_string(reached) + " to " + std::to_string(r.begin - 1) + ", before " +
              r.what + ", are read by nothing",
          false);
    reached = std::max(reached, r.end);
  }
  for (std::size_t a = 0; a < regions.size(); ++a)
    for (std::size_t b = a + 1; b < regions.size(); ++b) {
      const Region &x = regions[a], &y = regions[b];
      if (x.begin < x.end && y.begin < y.end && x.begin < y.end && y.begin < x.end)
        Add(report, file, "",
            std::string(x.what) + " (bytes " + std::to_string(x.begin) + " to " +
                std::to_string(x.end - 1) + ") and " + y.what + " (bytes " +
                std::to_string(y.begin) + " to " + std::to_string(y.end - 1) + ") overlap",
            true);
    }
}

void CheckArchive(CheckReport& report, const QString& file, ByteView bytes, FileType type) {
  const ArchiveLayout strict =
      type == FileType::Character ? ArchiveLayout::Character() : ArchiveLayout::Tiles();
  const ArchiveReadResult any = ReadImageArchive(bytes, ArchiveLayout::AnySize());
  if (!any.ok()) {
    Add(report, file, "", any.problem, true);
    return;
  }
  const bool character = type == FileType::Character;
  const Result<CharacterSheet> sheet =
      character ? ReadCharacterSheet(bytes) : Fail("a tile file has no sheet");
  CheckRegions(report, file, any, sheet.ok() ? &*sheet : nullptr);
  if (!any.header.nameTerminated)
    Add(report, file, "header name", "fills its 30 bytes without a terminating zero", false);
  std::vector<std::string> names;
  std::map<std::string, int> seen;
  for (std::size_t i = 0; i < any.images.size(); ++i) {
    const ArchiveImage& img = any.images[i];
    names.push_back(img.name);
    ++seen[img.name];
    if (!img.nameTerminated)
      Add(report, file, ImageLabel(i, img), "its name fills 30 bytes without a terminating zero",
          false);
    if (img.kind != kMaskedImage && img.kind != kPlainImage) {
      Add(report, file, ImageLabel(i, img),
          "is of kind " + std::to_string(img.kind) + " and is skipped by the game", false);
      continue;
    }
    const std::optional<ImageSize>& cell = img.kind == kMaskedImage ? strict.masked : strict.plain;
    if (!cell)
      Add(report, file, ImageLabel(i, img), "is of kind 1 (a portrait); this file holds tiles only",
          true);
    else if (ImageSize{img.width, img.height} != *cell)
      Add(report, file, ImageLabel(i, img),
          "is " + std::to_string(img.width) + " x " + std::to_string(img.height) + "; it must be " +
              std::to_string(cell->width) + " x " + std::to_string(cell->height),
          true);
  }
  for (const auto& missing : MissingRoleNames(names, type == FileType::Tiles))
    Add(report, file, "image \"" + missing + "\"", "is missing", true);
  for (const auto& [name, n] : seen)
    if (n > 1)
      Add(report, file, "image \"" + name + "\"",
          "appears " + std::to_string(n) + " times; the last one is used", false);
  if (character) {
    // Binding counts sprite and portrait names, so each role must be of its kind.
    for (std::size_t i = 0; i < any.images.size(); ++i) {
      const ArchiveImage& img = any.images[i];
      const bool isSprite = std::count(kSpriteNames.begin(), kSpriteNames.end(), img.name) > 0;
      const bool isFace =
          std::count(kExpressionNames.begin(), kExpressionNames.end(), img.name) > 0;
      if ((isSprite && img.kind != kMaskedImage) || (isFace && img.kind != kPlainImage))
        Add(report, file, ImageLabel(i, img),
            std::string("must be of kind ") + (isSprite ? "0 (sprite)" : "1 (portrait)"), true);
      if (!isSprite && !isFace && (img.kind == kMaskedImage || img.kind == kPlainImage))
        Add(report, file, ImageLabel(i, img),
            "has no role name: the images after it are bound one place early", true);
    }
    if (!sheet.ok()) {
      Add(report, file, "sheet", sheet.problem, true);
    } else {
      for (const SheetProblem& p : SheetPlayProblems(*sheet))
        Add(report, file, "sheet", p.text, p.blocking);
    }
  }
  // Keep check and game in step: what passed must also read as the game reads it.
  if (report.errors > 0) return;
  if (const ArchiveReadResult asRead = ReadImageArchive(bytes, strict); !asRead.ok())
    Add(report, file, "", asRead.problem, true);
}

void CheckBoard(CheckReport& report, const QString& file, ByteView bytes) {
  const BoardReadResult board = ReadBoardMap(bytes);
  if (!board.ok()) {
    Add(report, file, "", board.problem, true);
    return;
  }
  for (const Square& s : board.squares) {
    if (!s.kindNameTerminated)
      Add(report, file, "square " + std::to_string(s.index),
          "its kind name fills 30 bytes without a terminating zero", false);
    if (!s.textTerminated)
      Add(report, file, "square " + std::to_string(s.index),
          "its text fills 200 bytes without a terminating zero", false);
  }
  for (const std::string& p : BoardPlayProblems(board.squareCount, board.squares))
    Add(report, file, "", p, true);
  for (const std::string& n : BoardPlayNotes(board.squares)) Add(report, file, "", n, false);
}

void CheckBytes(CheckReport& report, const QString& file, ByteView bytes, FileType type) {
  if (type == FileType::Board)
    CheckBoard(report, file, bytes);
  else
    CheckArchive(report, file, bytes, type);
}

}  // namespace

FileType TypeOfPath(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == "ycd") return FileType::Character;
  if (suffix == "ymd") return FileType::Tiles;
  if (suffix == "ybd") return FileType::Board;
  return FileType::Unknown;
}

QString SafeFilePart(const QString& name) {
  QString out;
  for (QChar c : name) out += (c.isLetterOrNumber() || c == '-' || c == '_') ? c : QChar('_');
  return out.isEmpty() ? QStringLiteral("_") : out;
}

Result<CharacterDescription> ReadCharacterJson(const QString& path) {
  const Result<QJsonObject> json = ReadJson(path);
  if (!json.ok()) return Fail(json.problem);
  Result<CharacterSheet> sheet = SheetFromJson(*json, path);
  if (!sheet.ok()) return Fail(sheet.problem);
  return CharacterDescription{U8(json->value("name").toString()), *std::move(sheet),
                              U8(json->value("art").toString())};
}

Result<> Unpack(const QString& file, const QString& dirPath) {
  const FileType type = TypeOfPath(file);
  if (type == FileType::Unknown) return FailAt(file, "not a .ycd, .ymd or .ybd file");
  const Result<Bytes> bytes = ReadFile(file);
  if (!bytes.ok()) return Fail(bytes.problem);
  // Everything is read and checked before the folder is made: a file the
  // tool cannot take apart leaves nothing behind.
  auto makeFolder = [&]() -> Result<QDir> {
    if (!QDir().mkpath(dirPath)) return FailAt(dirPath, "cannot be created");
    return QDir(dirPath);
  };
  if (type == FileType::Board) {
    const BoardReadResult board = ReadBoardMap(*bytes);
    if (!board.ok()) return FailAt(file, board.problem);
    QString tsv;
    for (const Square& s : board.squares)
      tsv +=
          Escape(Q(s.kindName)) + '\t' + QString::number(s.value) + '\t' + Escape(Q(s.text)) + '\n';
    const Result<QDir> dir = makeFolder();
    if (!dir.ok()) return Fail(dir.problem);
    return WriteFile(dir->filePath("board.tsv"), AsBytes(tsv.toUtf8()));
  }
  const ArchiveReadResult archive = ReadImageArchive(*bytes, ArchiveLayout::AnySize());
  if (!archive.ok()) return FailAt(file, archive.problem);
  QJsonObject manifest;
  manifest["format"] = QString(Extension(type)).mid(1);
  manifest["name"] = Q(archive.header.name);
  if (type == FileType::Character) {
    const Result<CharacterSheet> sheet = ReadCharacterSheet(*bytes);
    if (!sheet.ok()) return FailAt(file, sheet.problem + "; nothing was written");
    manifest["sheet"] = SheetToJson(*sheet);
  }
  const Result<QDir> dir = makeFolder();
  if (!dir.ok()) return Fail(dir.problem);
  QJsonArray images;
  for (std::size_t i = 0; i < archive.images.size(); ++i) {
    const ArchiveImage& img = archive.images[i];
    QJsonObject o;
    o["name"] = Q(img.name);
    o["kind"] = img.kind;
    o["width"] = img.width;
    o["height"] = img.height;
    if (!img.pixels.empty()) {
      const QString png =
          QString("%1-%2.png").arg(i, 3, 10, QChar('0')).arg(SafeFilePart(Q(img.name)));
      const QImage picture =
          ImageFromPixels(img.pixels, img.width, img.height, QImage::Format_RGB32);
      if (!SavePicture(picture, dir->filePath(png), "PNG").ok())
        return FailAt(dir->filePath(png), "cannot be written; the pictures before it are in " +
                                              U8(dirPath) + ", without manifest.json");
      o["file"] = png;
    }
    images.append(o);
  }
  manifest["images"] = images;
  return WriteFile(dir->filePath("manifest.json"), AsBytes(QJsonDocument(manifest).toJson()));
}

Result<Built> BuildFromFolder(const QString& dirPath, FileType type) {
  const QDir dir(dirPath);
  if (!dir.exists()) return FailAt(dirPath, "no such folder");
  auto bare = [](Result<Bytes> bytes) -> Result<Built> {
    if (!bytes.ok()) return Fail(bytes.problem);
    return Built{*std::move(bytes), {}};
  };
  if (type == FileType::Board) return bare(BoardFromTsv(dir.filePath("board.tsv")));
  if (type == FileType::Unknown) return Fail("the output must end in .ycd, .ymd or .ybd");
  if (dir.exists("manifest.json")) return bare(ArchiveFromManifest(dir, type));
  return ArchiveFromRoleFolder(dir, type);
}

FileType SourceFolderType(const QString& path) {
  const QDir dir(path);
  auto manifestFormat = [&] {
    const Result<QJsonObject> manifest = ReadJson(dir.filePath("manifest.json"));
    return manifest.ok() ? manifest->value("format").toString() : QString();
  };
  return dir.exists("board.tsv")        ? FileType::Board
         : dir.exists("character.json") ? FileType::Character
         : dir.exists("manifest.json")
             ? (manifestFormat() == "ymd" ? FileType::Tiles : FileType::Character)
         : dir.exists(QString(kTileNames[0]) + ".png") ? FileType::Tiles
                                                       : FileType::Unknown;
}

CheckReport CheckBuilt(const QString& label, const Built& built, FileType type) {
  CheckReport report;
  for (const auto& n : built.notes) Add(report, label, "", n, false);
  CheckBytes(report, label, built.bytes, type);
  return report;
}

Result<> Pack(const QString& dir, const QString& file, CheckReport* out) {
  const FileType type = TypeOfPath(file);
  const Result<Built> built = BuildFromFolder(dir, type);
  if (!built.ok()) return Fail(built.problem);
  // What is about to be written is checked as `check` checks the folder.
  const CheckReport report = CheckBuilt(dir, *built, type);
  if (out) *out = report;
  if (report.errors > 0) {
    std::string problem = U8(file) + ": not written: the game would refuse it for " +
                          std::to_string(report.errors) +
                          (report.errors == 1 ? " problem" : " problems");
    if (!out)
      for (const auto& line : report.lines) problem += "\n  " + line;
    return Fail(problem);
  }
  return WriteFile(file, built->bytes);
}

CheckReport Check(const QString& path, FileType as) {
  CheckReport report;
  FileType type = as;
  auto bytesOf = [&]() -> Result<Bytes> {
    if (!QFileInfo(path).isDir()) {
      type = TypeOfPath(path);
      if (type == FileType::Unknown) return FailAt(path, "not a .ycd, .ymd or .ybd file");
      return ReadFile(path);
    }
    if (type == FileType::Unknown) type = SourceFolderType(path);
    if (type == FileType::Unknown) return FailAt(path, kNotASourceFolder);
    Result<Built> built = BuildFromFolder(path, type);
    if (!built.ok()) return Fail(built.problem);
    for (const auto& n : built->notes) Add(report, path, "", n, false);
    return std::move(built->bytes);
  };
  const Result<Bytes> bytes = bytesOf();
  if (!bytes.ok()) {
    report.lines.push_back(bytes.problem);
    ++report.errors;
    return report;
  }
  CheckBytes(report, path, *bytes, type);
  return report;
}

}  // namespace marupeko::pack
