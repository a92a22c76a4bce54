#include "pack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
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

namespace marupeko::pack {
namespace {

std::string U8(const QString& s) {
  return s.toStdString();
}
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

bool WriteFile(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
    *error = path + ": " + f.errorString();
    return false;
  }
  return true;
}

QByteArray ToQt(ByteView b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

std::optional<Bytes> ReadBytes(const QString& path, QString* error) {
  FileReadResult r = ReadWholeFile(QFile::encodeName(path).toStdString());
  if (r.status == FileReadStatus::CannotOpen) {
    *error = path + ": cannot be opened";
    return std::nullopt;
  }
  if (r.status == FileReadStatus::TooLarge) {
    *error = path + ": larger than any data file of the game can be";
    return std::nullopt;
  }
  return std::move(r.bytes);
}

QImage ToImage(const ArchiveImage& img) {
  QImage out(img.width, img.height, QImage::Format_RGB32);
  for (int y = 0; y < img.height; ++y)
    std::copy_n(img.pixels.data() + std::size_t(y) * std::size_t(img.width), img.width,
                reinterpret_cast<std::uint32_t*>(out.scanLine(y)));
  return out;
}

// Pixels for the writer. For sprites a transparent pixel becomes white, the
// colour the game makes transparent; portraits and tiles are put on white.
std::vector<std::uint32_t> FromImage(const QImage& source, bool sprite) {
  const QImage img = source.convertToFormat(QImage::Format_ARGB32);
  std::vector<std::uint32_t> px;
  px.reserve(std::size_t(img.width()) * std::size_t(img.height()));
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const std::uint32_t p = line[x];
      const std::uint32_t a = p >> 24;
      if (sprite) {
        px.push_back(a < 128 ? 0xFFFFFFu : p & 0xFFFFFFu);
      } else {
        auto over = [&](int shift) {
          return ((p >> shift & 0xFF) * a + 255 * (255 - a) + 127) / 255;
        };
        px.push_back(over(16) << 16 | over(8) << 8 | over(0));
      }
    }
  }
  return px;
}

int OpaqueWhitePixels(const QImage& source) {
  const QImage img = source.convertToFormat(QImage::Format_ARGB32);
  int n = 0;
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      n += (line[x] >> 24) >= 128 && (line[x] & 0xFFFFFF) == 0xFFFFFF;
  }
  return n;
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

bool IntField(const QJsonObject& o, const char* key, std::int32_t& out, const QString& where,
              QString* error) {
  const QJsonValue v = o.value(QLatin1String(key));
  const double d = v.toDouble(0.5);
  if (!v.isDouble() || d != double(std::int32_t(d)) || d < -2147483648.0 || d > 2147483647.0) {
    *error = where + ": \"" + key + "\" must be a whole number";
    return false;
  }
  out = std::int32_t(d);
  return true;
}

bool SheetFromJson(const QJsonObject& o, CharacterSheet& s, const QString& where, QString* error) {
  if (!IntField(o, "stamina", s.stamina, where, error) ||
      !IntField(o, "stepSound", s.stepSound, where, error) ||
      !IntField(o, "arrowRow", s.arrowRow, where, error) ||
      !IntField(o, "spinInterval", s.spinInterval, where, error) ||
      !IntField(o, "spinStep", s.spinStep, where, error))
    return false;
  const QJsonValue lines = o.value("lines");
  if (!lines.isArray()) {
    *error = where + ": \"lines\" must be a list of texts";
    return false;
  }
  for (const QJsonValue& l : lines.toArray()) {
    if (!l.isString()) {
      *error = where + ": every entry of \"lines\" must be a text";
      return false;
    }
    s.lines.push_back(U8(l.toString()));
  }
  s.lineCount = std::int32_t(s.lines.size());
  return true;
}

std::optional<QJsonObject> ReadJson(const QString& path, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = path + ": cannot be opened";
    return std::nullopt;
  }
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(f.read(1 << 20), &pe);
  if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
    *error = path + ": not a JSON object (" + pe.errorString() + ")";
    return std::nullopt;
  }
  return doc.object();
}

// A file named in a manifest must be a plain name inside the folder.
std::optional<QImage> LoadPicture(const QDir& dir, const QString& name, QString* error) {
  if (name.isEmpty() || name.contains('/') || name.contains('\\') || name == "." || name == "..") {
    *error = dir.filePath("manifest.json") + ": \"" + name + "\" is not a plain file name";
    return std::nullopt;
  }
  QImage img(dir.filePath(name));
  if (img.isNull()) {
    *error = dir.filePath(name) + ": missing or not a readable picture";
    return std::nullopt;
  }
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

std::optional<Bytes> BoardFromTsv(const QString& path, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = path + ": cannot be opened";
    return std::nullopt;
  }
  std::vector<Square> squares;
  const QStringList lines = QString::fromUtf8(f.read(4 << 20)).split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() && i == lines.size() - 1) break;  // the final newline
    const QStringList cols = line.split('\t');
    if (cols.size() != 3) {
      *error = path + ":" + QString::number(i + 1) +
               ": want kind name, value and text separated by tabs";
      return std::nullopt;
    }
    bool ok = false;
    const int value = cols[1].trimmed().toInt(&ok);
    if (!ok) {
      *error = path + ":" + QString::number(i + 1) + ": the value \"" + cols[1] +
               "\" is not a whole number";
      return std::nullopt;
    }
    Square s;
    s.kindName = U8(Unescape(cols[0]));
    s.value = value;
    s.text = U8(Unescape(cols[2]));
    squares.push_back(std::move(s));
  }
  BoardWriteResult w = WriteBoardMap(squares);
  if (!w.ok) {
    *error = path + ": " + Q(w.error);
    return std::nullopt;
  }
  return std::move(w.bytes);
}

std::optional<Bytes> ArchiveFromManifest(const QDir& dir, FileType type, QString* error) {
  const auto manifest = ReadJson(dir.filePath("manifest.json"), error);
  if (!manifest) return std::nullopt;
  const QString where = dir.filePath("manifest.json");
  ArchiveSource src;
  src.name = U8(manifest->value("name").toString());
  const QJsonArray images = manifest->value("images").toArray();
  for (const QJsonValue& v : images) {
    const QJsonObject o = v.toObject();
    ArchiveSourceImage img;
    img.name = U8(o.value("name").toString());
    if (!IntField(o, "kind", img.kind, where, error)) return std::nullopt;
    if (img.kind == kMaskedImage || img.kind == kPlainImage) {
      const auto pic = LoadPicture(dir, o.value("file").toString(), error);
      if (!pic) return std::nullopt;
      img.width = pic->width();
      img.height = pic->height();
      img.pixels = FromImage(*pic, img.kind == kMaskedImage);
    } else if (!IntField(o, "width", img.width, where, error) ||
               !IntField(o, "height", img.height, where, error)) {
      return std::nullopt;
    }
    src.images.push_back(std::move(img));
  }
  if (type == FileType::Character) {
    CharacterSheet sheet;
    if (!SheetFromJson(manifest->value("sheet").toObject(), sheet, where + ": sheet", error))
      return std::nullopt;
    SheetEncodeResult enc = EncodeCharacterSheet(sheet);
    if (!enc.ok) {
      *error = where + ": sheet: " + Q(enc.error);
      return std::nullopt;
    }
    src.sheet = std::move(enc.bytes);
  }
  ArchiveWriteResult w = WriteImageArchive(src);
  if (!w.ok) {
    *error = where + ": " + Q(w.error);
    return std::nullopt;
  }
  return std::move(w.bytes);
}

// A plain folder: one PNG per role name, and for a character its character.json.
std::optional<Bytes> ArchiveFromRoleFolder(const QDir& dir, FileType type, QString* error,
                                           std::vector<std::string>* notes) {
  ArchiveSource src;
  CharacterSheet sheet;
  if (type == FileType::Character) {
    const auto json = ReadJson(dir.filePath("character.json"), error);
    if (!json) return std::nullopt;
    src.name = U8(json->value("name").toString());
    if (!SheetFromJson(*json, sheet, dir.filePath("character.json"), error)) return std::nullopt;
  } else {
    src.name = "tiles";
  }
  auto add = [&](const char* role, std::int32_t kind) {
    const QString file = QString::fromLatin1(role) + ".png";
    const auto pic = LoadPicture(dir, file, error);
    if (!pic) return false;
    const bool sprite = type == FileType::Character && kind == kMaskedImage;
    if (sprite && notes)
      if (int white = OpaqueWhitePixels(*pic); white > 0)
        notes->push_back(U8(dir.filePath(file)) + ": " + std::to_string(white) +
                         " opaque pure-white pixels will turn transparent in the game");
    src.images.push_back({role, pic->width(), pic->height(), kind, FromImage(*pic, sprite)});
    return true;
  };
  if (type == FileType::Character) {
    for (const char* role : kSpriteNames)
      if (!add(role, kMaskedImage)) return std::nullopt;
    for (const char* role : kExpressionNames)
      if (!add(role, kPlainImage)) return std::nullopt;
    SheetEncodeResult enc = EncodeCharacterSheet(sheet);
    if (!enc.ok) {
      *error = dir.filePath("character.json") + ": " + Q(enc.error);
      return std::nullopt;
    }
    src.sheet = std::move(enc.bytes);
  } else {
    for (const char* role : kTileNames)
      if (!add(role, kMaskedImage)) return std::nullopt;
  }
  ArchiveWriteResult w = WriteImageArchive(src);
  if (!w.ok) {
    *error = dir.path() + ": " + Q(w.error);
    return std::nullopt;
  }
  return std::move(w.bytes);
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

void CheckArchive(CheckReport& report, const QString& file, ByteView bytes, FileType type) {
  const ArchiveLayout strict =
      type == FileType::Character ? ArchiveLayout::Character() : ArchiveLayout::Tiles();
  const ArchiveReadResult any = ReadImageArchive(bytes, ArchiveLayout::AnySize());
  if (!any.ok()) {
    Add(report, file, "", any.problem, true);
    return;
  }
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
  if (type == FileType::Character) {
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
    const SheetReadResult sheet = ReadCharacterSheet(bytes);
    if (!sheet.ok) {
      Add(report, file, "sheet", sheet.problem, true);
    } else {
      for (const SheetProblem& p : SheetPlayProblems(sheet.sheet))
        Add(report, file, "sheet", p.text, p.blocking);
    }
  }
  if (report.errors == 0 && !ReadImageArchive(bytes, strict).ok())  // keep check and game in step
    Add(report, file, "", ReadImageArchive(bytes, strict).problem, true);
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

bool Unpack(const QString& file, const QString& dirPath, QString* error) {
  const FileType type = TypeOfPath(file);
  if (type == FileType::Unknown) {
    *error = file + ": not a .ycd, .ymd or .ybd file";
    return false;
  }
  const auto bytes = ReadBytes(file, error);
  if (!bytes) return false;
  if (!QDir().mkpath(dirPath)) {
    *error = dirPath + ": cannot be created";
    return false;
  }
  const QDir dir(dirPath);
  if (type == FileType::Board) {
    const BoardReadResult board = ReadBoardMap(*bytes);
    if (!board.ok()) {
      *error = file + ": " + Q(board.problem);
      return false;
    }
    QString tsv;
    for (const Square& s : board.squares)
      tsv +=
          Escape(Q(s.kindName)) + '\t' + QString::number(s.value) + '\t' + Escape(Q(s.text)) + '\n';
    return WriteFile(dir.filePath("board.tsv"), tsv.toUtf8(), error);
  }
  const ArchiveReadResult archive = ReadImageArchive(*bytes, ArchiveLayout::AnySize());
  if (!archive.ok()) {
    *error = file + ": " + Q(archive.problem);
    return false;
  }
  QJsonObject manifest;
  manifest["format"] = QString(Extension(type)).mid(1);
  manifest["name"] = Q(archive.header.name);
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
      if (!ToImage(img).save(dir.filePath(png), "PNG")) {
        *error = dir.filePath(png) + ": cannot be written";
        return false;
      }
      o["file"] = png;
    }
    images.append(o);
  }
  manifest["images"] = images;
  if (type == FileType::Character) {
    const SheetReadResult sheet = ReadCharacterSheet(*bytes);
    if (!sheet.ok) {
      *error = file + ": " + Q(sheet.problem);
      return false;
    }
    manifest["sheet"] = SheetToJson(sheet.sheet);
  }
  return WriteFile(dir.filePath("manifest.json"), QJsonDocument(manifest).toJson(), error);
}

std::optional<Bytes> BuildFromFolder(const QString& dirPath, FileType type, QString* error,
                                     std::vector<std::string>* notes) {
  const QDir dir(dirPath);
  if (!dir.exists()) {
    *error = dirPath + ": no such folder";
    return std::nullopt;
  }
  if (type == FileType::Board) return BoardFromTsv(dir.filePath("board.tsv"), error);
  if (type == FileType::Unknown) {
    *error = "the output must end in .ycd, .ymd or .ybd";
    return std::nullopt;
  }
  if (dir.exists("manifest.json")) return ArchiveFromManifest(dir, type, error);
  return ArchiveFromRoleFolder(dir, type, error, notes);
}

bool Pack(const QString& dir, const QString& file, QString* error) {
  const auto bytes = BuildFromFolder(dir, TypeOfPath(file), error);
  return bytes && WriteFile(file, ToQt(*bytes), error);
}

CheckReport Check(const QString& path, FileType as) {
  CheckReport report;
  QString error;
  std::optional<Bytes> bytes;
  FileType type = as;
  if (QFileInfo(path).isDir()) {
    if (type == FileType::Unknown) {
      const QDir dir(path);
      type = dir.exists("board.tsv")        ? FileType::Board
             : dir.exists("character.json") ? FileType::Character
             : dir.exists("manifest.json")  ? (ReadJson(dir.filePath("manifest.json"), &error)
                                                          .value_or(QJsonObject())
                                                          .value("format") == "ymd"
                                                   ? FileType::Tiles
                                                   : FileType::Character)
                                            : FileType::Tiles;
    }
    std::vector<std::string> notes;
    bytes = BuildFromFolder(path, type, &error, &notes);
    for (const auto& n : notes) Add(report, path, "", n, false);
  } else {
    type = TypeOfPath(path);
    if (type == FileType::Unknown)
      error = path + ": not a .ycd, .ymd or .ybd file";
    else
      bytes = ReadBytes(path, &error);
  }
  if (!bytes) {
    report.lines.push_back(U8(error));
    ++report.errors;
    return report;
  }
  if (type == FileType::Board)
    CheckBoard(report, path, *bytes);
  else
    CheckArchive(report, path, *bytes, type);
  return report;
}

}  // namespace marupeko::pack
