// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/data/archive_writer.h"
#include "core/data/board_map.h"
#include "core/data/character_file.h"
#include "core/data/character_sheet.h"
#include "core/data/file_io.h"
#include "core/data/image_archive.h"
#include "core/data/roles.h"
#include "shell/qt_data/qt_data.h"
#include "sources.h"

namespace marupeko::pack {
namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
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
  if (s.englishBlock || !s.englishLines.empty()) {
    QJsonArray english;
    for (const auto& l : s.englishLines) english.append(Q(l));
    o["englishLines"] = english;
  }
  return o;
}

Result<QJsonObject> ReadJson(const QString& path) {
  const Result<Bytes> bytes = ReadFile(path, kMaxJsonBytes);
  if (!bytes.ok()) return Fail(bytes.problem);
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(ToQt(*bytes), &pe);
  if (pe.error != QJsonParseError::NoError || !doc.isObject())
    return FailAt(path, "not a JSON object (" + U8(pe.errorString()) + ")");
  return doc.object();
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

// A picture the archive will hold, as a folder names it.
struct PictureSource {
  QString file;  // a plain name inside the folder
  std::string name;
  std::int32_t kind = kMaskedImage;
};

// The size the game's list holds for pictures of `kind` in a file of `type`;
// nothing for a portrait in a tile file.
std::optional<ImageSize> ListSize(FileType type, std::int32_t kind) {
  const ArchiveLayout layout =
      type == FileType::Character ? ArchiveLayout::Character() : ArchiveLayout::Tiles();
  return kind == kMaskedImage ? layout.masked : layout.plain;
}

std::string SizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// The kind of picture a file holds, by its first bytes; "PNG" for a PNG.
std::string PictureFormat(ByteView bytes) {
  auto starts = [&](std::string_view magic, std::size_t at = 0) {
    return bytes.size() >= at + magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin() + std::ptrdiff_t(at),
                      [](char m, std::uint8_t b) { return std::uint8_t(m) == b; });
  };
  if (starts("\x89PNG\r\n\x1a\n")) return "PNG";
  if (starts("\xFF\xD8\xFF")) return "JPEG";
  if (starts("II*\0") || starts("MM\0*")) return "TIFF";
  if (starts("GIF8")) return "GIF";
  if (starts("BM")) return "BMP";
  if (starts("RIFF") && starts("WEBP", 8)) return "WebP";
  if (starts("qoif")) return "QOI";
  if (starts("8BPS")) return "Photoshop";
  if (starts("gimp xcf")) return "GIMP XCF";
  if (starts("<?xml") || starts("<svg")) return "SVG";
  if (bytes.empty()) return "empty";
  return "";
}

// libpng reports a damaged file on stderr besides returning the error Qt
// gives us; the tool says what is wrong itself, so that line is kept off
// the terminal while a picture's header or pixels are read.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// Opens a picture without decoding it: `reader` then knows its size from the
// file's header. The bytes must outlive the reader. Only PNG is read: a
// picture of another kind under a .png name is named by its kind.
Result<Bytes> PictureBytes(const QString& path, QBuffer& buffer, QImageReader& reader,
                           QByteArray& held) {
  Result<Bytes> bytes = ReadFile(path);
  if (!bytes.ok()) return bytes;
  if (const std::string format = PictureFormat(*bytes); format != "PNG")
    return FailAt(path, format == "empty" ? "is empty (0 bytes); a PNG picture is expected"
                        : format.empty()
                            ? "is not a PNG picture (nor any picture format known)"
                            : "holds a " + format + " picture, not PNG: save it as PNG");
  held = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                 qsizetype(bytes->size()));
  buffer.setBuffer(&held);
  buffer.open(QIODevice::ReadOnly);
  reader.setDevice(&buffer);
  reader.setFormat("png");
  bool sized = false;
  {
    const QuietStderr quiet;
    sized = reader.size().isValid();
  }
  if (!sized) return FailAt(path, "is a damaged PNG: its header does not read");
  return bytes;
}

std::string RoleWord(FileType type, std::int32_t kind) {
  return kind == kMaskedImage ? type == FileType::Tiles ? "a tile" : "a sprite" : "a portrait";
}

// What is wrong with a picture's size, from its header alone; empty when
// the game's list holds it.
std::string PictureSizeProblem(const QDir& dir, const PictureSource& p, FileType type) {
  const QString path = dir.filePath(p.file);
  const std::optional<ImageSize> want = ListSize(type, p.kind);
  if (!want) return U8(path) + ": image \"" + p.name + "\" is a portrait; a tile file holds none";
  QBuffer buffer;
  QImageReader reader;
  QByteArray held;
  const Result<Bytes> bytes = PictureBytes(path, buffer, reader, held);
  if (!bytes.ok()) return bytes.problem;
  const QSize size = reader.size();
  if (ImageSize{size.width(), size.height()} == *want) return {};
  return U8(path) + ": is " + SizeText(size.width(), size.height()) + " pixels; " +
         RoleWord(type, p.kind) + " is " + SizeText(want->width, want->height);
}

// Pictures read from a folder: one per source, null where the picture was
// refused, with why, and what is worth a note.
struct Pictures {
  std::vector<QImage> images;
  std::vector<std::string> problems, notes;
};

// What the game would not show as drawn, from the decoded picture: nothing
// visible at all is refused; a portrait's partly transparent pixels noted.
void CheckVisible(const QString& path, const QImage& img, bool sprite, Pictures& out) {
  const std::vector<std::uint32_t> px = ImagePixels(img);
  int visible = 0, partial = 0;
  for (const std::uint32_t p : px) {
    const std::uint32_t a = p >> 24;
    visible += sprite ? a >= 128 && (p & 0xFFFFFF) != 0xFFFFFF : a > 0;
    partial += a > 0 && a < 255;
  }
  if (visible == 0)
    out.problems.push_back(
        U8(path) + ": has no visible pixel: " +
        (sprite ? "every pixel is transparent or pure white, which a sprite does not draw"
                : "it is wholly transparent, and the game would show a blank white card"));
  else if (!sprite && partial > 0)
    out.notes.push_back(U8(path) + ": " + std::to_string(partial) +
                        " partly transparent pixels; a portrait has no transparency, so the game "
                        "shows them mixed with white, paler than drawn");
}

// Where a refused picture was: a plain grey of its list's size, so that the
// roles after it still bind where they belong.
QImage Placeholder(FileType type, std::int32_t kind) {
  const ImageSize size = ListSize(type, kind).value_or(ImageSize{100, 135});
  QImage img(size.width, size.height, QImage::Format_ARGB32);
  img.fill(QColor(0xC0, 0xC0, 0xC0));
  return img;
}

// The files of a folder that nothing uses, as one note; hidden files (an
// editor's) are left out.
void NoteUnused(const QDir& dir, const QStringList& used, std::vector<std::string>& notes,
                std::vector<std::string>* nearMisses = nullptr) {
  QStringList unused;
  for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
    if (!used.contains(name)) unused << name;
  if (nearMisses)
    for (const QString& name : unused) nearMisses->push_back(U8(name));
  if (!unused.isEmpty())
    notes.push_back(U8(dir.path()) + ": not used, the game never sees " +
                    (unused.size() == 1 ? "it: " : "them: ") + U8(unused.join(", ")));
}

// "role X (file Y) is missing", with the unused file it most likely was
// meant to be.
std::string MissingRole(const QDir& dir, const PictureSource& p,
                        const std::vector<std::string>& unused) {
  std::string line =
      U8(dir.path()) + ": role \"" + p.name + "\" (file " + U8(p.file) + ") is missing";
  if (const std::string near = NearestName(U8(p.file), unused); !near.empty())
    line += "; \"" + near + "\" is there: did you mean it? (names must match exactly)";
  return line;
}

// Every picture's size is read from its header, and every wrong one named,
// before one is decoded; then the others are decoded one at a time, each
// into the few kilobytes of its list's size.
Pictures LoadPictures(const QDir& dir, const std::vector<PictureSource>& all, FileType type,
                      const std::vector<std::string>& unused) {
  Pictures out;
  out.images.resize(all.size());
  std::vector<bool> sized(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const QFileInfo file(dir.filePath(all[i].file));
    const std::string why = !file.exists() && !file.isSymLink()
                                ? MissingRole(dir, all[i], unused)
                                : PictureSizeProblem(dir, all[i], type);
    if (!why.empty()) out.problems.push_back(why);
    sized[i] = why.empty();
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!sized[i]) continue;
    const PictureSource& p = all[i];
    const QString path = dir.filePath(p.file);
    QBuffer buffer;
    QImageReader reader;
    QByteArray held;
    const Result<Bytes> bytes = PictureBytes(path, buffer, reader, held);
    // Read again: the file may have changed since its size was read.
    const std::optional<ImageSize> want = ListSize(type, p.kind);
    if (!bytes.ok() || !want || reader.size() != QSize(want->width, want->height)) {
      out.problems.push_back(U8(path) + ": changed while it was read");
      continue;
    }
    QImage img;
    {
      const QuietStderr quiet;
      img = reader.read();
    }
    if (img.isNull()) {
      out.problems.push_back(U8(path) + ": is a damaged or cut-short PNG (" +
                             U8(reader.errorString()) + ")");
      continue;
    }
    const std::size_t before = out.problems.size();
    CheckVisible(path, img, type == FileType::Character && p.kind == kMaskedImage, out);
    if (out.problems.size() == before) out.images[i] = std::move(img);
  }
  return out;
}

// Pictures a build could not use are replaced by placeholders and listed
// in `built.problems`; a build for the preview goes on with them.
void UsePictures(Pictures& pictures, const std::vector<PictureSource>& sources, FileType type,
                 Built& built) {
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (pictures.images[i].isNull()) {
      pictures.images[i] = Placeholder(type, sources[i].kind);
      built.refused.push_back(sources[i].name);
    }
  for (std::string& p : pictures.problems) built.problems.push_back(std::move(p));
  for (std::string& n : pictures.notes) built.notes.push_back(std::move(n));
}

Result<Built> ArchiveFromManifest(const QDir& dir, FileType type) {
  const QString where = dir.filePath("manifest.json");
  const Result<Bytes> json = ReadFile(where, kMaxJsonBytes);
  if (!json.ok()) return Fail(json.problem);
  const Result<Manifest> manifest = ParseManifest(*json, where, type == FileType::Character);
  if (!manifest.ok()) return Fail(manifest.problem);
  Built built;
  std::vector<PictureSource> sources;
  QStringList used = {"manifest.json"};
  for (const ManifestImage& e : manifest->images)
    if (e.kind == kMaskedImage || e.kind == kPlainImage) {
      sources.push_back({e.file, e.name, e.kind});
      used << e.file;
    }
  std::vector<std::string> unused;
  NoteUnused(dir, used, built.notes, &unused);
  Pictures pictures = LoadPictures(dir, sources, type, unused);
  UsePictures(pictures, sources, type, built);
  ArchiveSource src;
  src.name = manifest->name;
  std::size_t next = 0;
  for (const ManifestImage& e : manifest->images) {
    ArchiveSourceImage img{e.name, e.width, e.height, e.kind, {}};
    if (e.kind == kMaskedImage || e.kind == kPlainImage) {
      const QImage& pic = pictures.images[next++];
      img.width = pic.width();
      img.height = pic.height();
      img.pixels = FromImage(pic, e.kind == kMaskedImage);
    }
    src.images.push_back(std::move(img));
  }
  if (manifest->sheet) {
    Result<Bytes> encoded = EncodeCharacterSheet(*manifest->sheet);
    if (!encoded.ok()) return FailAt(where, "sheet: " + encoded.problem);
    src.sheet = *std::move(encoded);
  }
  Result<Bytes> written = WriteImageArchive(src);
  if (!written.ok()) return FailAt(where, written.problem);
  built.bytes = *std::move(written);
  return built;
}

// White pixels the game makes transparent: in a sprite that also has
// transparent pixels every opaque white one, which was most likely meant to
// show; in a sprite drawn on white only those shut in by the drawing (an
// eye), which no run of white or transparent pixels joins to the edge.
int WhiteMeantToShow(const QImage& pic) {
  const std::vector<std::uint32_t> px = ImagePixels(pic);
  auto clear = [&](std::size_t i) { return (px[i] >> 24) < 128; };
  auto white = [&](std::size_t i) { return !clear(i) && (px[i] & 0xFFFFFF) == 0xFFFFFF; };
  bool anyClear = false;
  for (std::size_t i = 0; i < px.size(); ++i) anyClear |= clear(i);
  if (anyClear) return OpaqueWhitePixels(pic);
  const int w = pic.width(), h = pic.height();
  std::vector<bool> outside(px.size());
  std::vector<std::size_t> todo;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && white(std::size_t(y * w + x))) {
        outside[std::size_t(y * w + x)] = true;
        todo.push_back(std::size_t(y * w + x));
      }
  while (!todo.empty()) {
    const std::size_t i = todo.back();
    todo.pop_back();
    const int x = int(i % std::size_t(w)), y = int(i / std::size_t(w));
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      if (x + dx < 0 || x + dx >= w || y + dy < 0 || y + dy >= h) continue;
      const std::size_t j = std::size_t((y + dy) * w + x + dx);
      if (!outside[j] && white(j)) {
        outside[j] = true;
        todo.push_back(j);
      }
    }
  }
  int shut = 0;
  for (std::size_t i = 0; i < px.size(); ++i) shut += white(i) && !outside[i];
  return shut;
}

void NoteOpaqueWhite(const QString& path, const QImage& pic, std::vector<std::string>& notes) {
  if (const int white = WhiteMeantToShow(pic); white > 0)
    notes.push_back(U8(path) + ": " + std::to_string(white) +
                    " opaque pure-white pixels will be transparent in the game; white that "
                    "should show is drawn #FEFEFE");
}

// A plain folder: one PNG per role name, and for a character its character.json.
Result<Built> ArchiveFromRoleFolder(const QDir& dir, FileType type) {
  ArchiveSource src;
  Built built;
  const QString json = dir.filePath("character.json");
  CharacterSheet sheet;
  QStringList used;
  if (type == FileType::Character) {
    used << "character.json";
    Result<CharacterDescription> character = ReadCharacterJson(json);
    if (character.ok()) {
      src.name = character->name;
      sheet = character->sheet;
      built.notes = character->notes;
    } else {
      // Told with the pictures' problems: every problem at once.
      for (const QString& line : QString::fromStdString(character.problem).split('\n'))
        built.problems.push_back(U8(line));
      built.sheetRead = false;
      src.name = U8(dir.dirName());
    }
  } else {
    src.name = "tiles";
  }
  std::vector<PictureSource> sources;
  auto role = [](const char* name, std::int32_t kind) {
    return PictureSource{QString::fromLatin1(name) + ".png", name, kind};
  };
  if (type == FileType::Character) {
    for (const char* name : kSpriteNames) sources.push_back(role(name, kMaskedImage));
    for (const char* name : kExpressionNames) sources.push_back(role(name, kPlainImage));
  } else {
    for (const char* name : kTileNames) sources.push_back(role(name, kMaskedImage));
  }
  for (const PictureSource& p : sources) used << p.file;
  std::vector<std::string> unused;
  NoteUnused(dir, used, built.notes, &unused);
  Pictures pictures = LoadPictures(dir, sources, type, unused);
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (type == FileType::Character && sources[i].kind == kMaskedImage &&
        !pictures.images[i].isNull())
      NoteOpaqueWhite(dir.filePath(sources[i].file), pictures.images[i], built.notes);
  UsePictures(pictures, sources, type, built);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const PictureSource& p = sources[i];
    const QImage& pic = pictures.images[i];
    const bool sprite = type == FileType::Character && p.kind == kMaskedImage;
    src.images.push_back({p.name, pic.width(), pic.height(), p.kind, FromImage(pic, sprite)});
  }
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

void CheckArchive(CheckReport& report, const QString& file, ByteView bytes, FileType type) {
  const ArchiveLayout strict =
      type == FileType::Character ? ArchiveLayout::Character() : ArchiveLayout::Tiles();
  const bool character = type == FileType::Character;
  // The game's own reader: regions that overlap or leave bytes between them
  // are refused there, with the same words.
  const ArchiveReadResult any = ReadImageArchive(bytes, ArchiveLayout::AnySize(character));
  if (!any.ok()) {
    Add(report, file, "", any.problem, true);
    return;
  }
  const Result<CharacterSheet> sheet =
      character ? ReadCharacterSheet(bytes) : Fail("a tile file has no sheet");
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
      if (PersonCanAim(sheet->spinInterval, sheet->spinStep, sheet->arrowRow)) {
        char stay[32];
        std::snprintf(stay, sizeof stay, "%.0f",
                      DigitStayMs(sheet->spinInterval, sheet->spinStep) -
                          (sheet->arrowRow == 0 ? sheet->spinInterval : 0));
        Add(report, file, "sheet",
            std::string("the reel is slow enough to aim: the digit the arrow takes is in view ") +
                stay + " ms, at least a person's reaction of " + std::to_string(kPersonReactionMs) +
                " ms, so a person stops it on the digit they want where the computer takes " +
                "what comes",
            false);
      }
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
  const Result<Bytes> bytes = ReadFile(path, kMaxJsonBytes);
  if (!bytes.ok()) return Fail(bytes.problem);
  return ParseCharacterJson(*bytes, path);
}

namespace {

// What unpack writes into a folder: manifest.json and NNN-name.png, or board.tsv.
bool UnpackWrote(const QString& name) {
  static const QRegularExpression picture("^[0-9]{3}-.*\\.png$");
  return name == "manifest.json" || name == "board.tsv" || picture.match(name).hasMatch();
}

// The folder DIR takes the place of: the folder a link names, and a folder of
// unpack's own (nothing else in it) or none at all.
Result<QString> UnpackTarget(const QString& dirPath) {
  const QFileInfo info(dirPath);
  if (!info.exists() && !info.isSymLink()) return QDir::cleanPath(info.absoluteFilePath());
  if (!info.isDir()) return FailAt(dirPath, "is there and is not a folder");
  const QDir dir(info.canonicalFilePath());
  for (const QFileInfo& e :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    if (!e.isFile() || e.isSymLink() || !UnpackWrote(e.fileName()))
      return FailAt(dirPath, "holds \"" + U8(e.fileName()) +
                                 "\", which unpack does not write; unpack into a new folder, or "
                                 "move it away first");
  return dir.path();
}

// Moves the complete folder `built` to `target`, in place of the folder
// that is there; the old one is then removed.
Result<> PutInPlace(const std::string& built, const std::string& target) {
  const std::string folder = target.substr(0, target.rfind('/'));
  if (rename(built.c_str(), target.c_str()) == 0) return {};
  if (errno != EEXIST && errno != ENOTEMPTY) return Fail(std::strerror(errno));
  // One step where the file system allows it; otherwise the old folder is
  // moved aside first, and back should the new one not follow it.
  if (renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    std::error_code ignored;
    std::filesystem::remove_all(built, ignored);
    return {};
  }
  const std::string aside = folder + "/" + PrivateName("unpack");
  if (rename(target.c_str(), aside.c_str()) != 0) return Fail(std::strerror(errno));
  if (rename(built.c_str(), target.c_str()) != 0) {
    const int why = errno;
    rename(aside.c_str(), target.c_str());
    return Fail(std::strerror(why));
  }
  std::error_code ignored;
  std::filesystem::remove_all(aside, ignored);
  return {};
}

}  // namespace

Result<> Unpack(const QString& file, const QString& dirPath) {
  const FileType type = TypeOfPath(file);
  if (type == FileType::Unknown) return FailAt(file, "not a .ycd, .ymd or .ybd file");
  const Result<Bytes> bytes = ReadFile(file);
  if (!bytes.ok()) return Fail(bytes.problem);
  // Everything is read and checked before a file is written: a file the
  // tool cannot take apart leaves nothing behind.
  std::optional<BoardReadResult> board;
  ArchiveReadResult archive;
  QJsonObject manifest;
  if (type == FileType::Board) {
    board = ReadBoardMap(*bytes);
    if (!board->ok()) return FailAt(file, board->problem);
  } else {
    archive = ReadImageArchive(*bytes, ArchiveLayout::AnySize(type == FileType::Character));
    if (!archive.ok()) return FailAt(file, archive.problem);
    manifest["format"] = QString(Extension(type)).mid(1);
    manifest["name"] = Q(archive.header.name);
    if (type == FileType::Character) {
      const Result<CharacterSheet> sheet = ReadCharacterSheet(*bytes);
      if (!sheet.ok()) return FailAt(file, sheet.problem + "; nothing was written");
      manifest["sheet"] = SheetToJson(*sheet);
    }
  }
  const Result<QString> target = UnpackTarget(dirPath);
  if (!target.ok()) return Fail(target.problem);

  // The folder is built whole beside its place, under a name of this
  // process's own, and moved there once complete: a failure, a full disk or
  // a kill leaves the folder that was there as it was.
  const bool existed = QFileInfo::exists(*target);
  const std::string parent = LocalPath(QFileInfo(*target).absolutePath());
  RemoveLeftoversOfEndedProcesses(parent);
  const std::string building = parent + "/" + PrivateName("unpack");
  const QDir dir(QtPath(building));
  auto failed = [&](std::string problem) -> Result<> {
    std::error_code ignored;
    std::filesystem::remove_all(building, ignored);
    // Named as the file will be in DIR, not in the folder being built.
    for (std::size_t at; (at = problem.find(building)) != std::string::npos;)
      problem.replace(at, building.size(), U8(dirPath));
    return Fail(problem + (existed ? "; " + U8(dirPath) + " was left as it was"
                                   : "; " + U8(dirPath) + " was not made"));
  };
  if (mkdir(building.c_str(), 0777) != 0)
    return Fail(parent + ": a folder cannot be made there (" + std::strerror(errno) + ")");
  if (board) {
    if (Result<> w =
            WriteFile(dir.filePath("board.tsv"), AsBytes(SquaresToTsv(board->squares).toUtf8()));
        !w.ok())
      return failed(w.problem);
  } else {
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
        if (Result<> saved = SavePicture(picture, dir.filePath(png), "PNG"); !saved.ok())
          return failed(saved.problem);
        o["file"] = png;
      }
      images.append(o);
    }
    manifest["images"] = images;
    if (Result<> w =
            WriteFile(dir.filePath("manifest.json"), AsBytes(QJsonDocument(manifest).toJson()));
        !w.ok())
      return failed(w.problem);
  }
  if (Result<> moved = PutInPlace(building, LocalPath(*target)); !moved.ok())
    return failed(U8(dirPath) + ": cannot be put in place (" + moved.problem + ")");
  return {};
}

Result<Built> BuildFromFolder(const QString& dirPath, FileType type, bool partial) {
  const QDir dir(dirPath);
  if (!QFileInfo::exists(dirPath)) return FailAt(dirPath, "no such file or folder");
  if (!dir.exists()) return FailAt(dirPath, "is not a folder");
  auto bare = [](Result<Bytes> bytes) -> Result<Built> {
    if (!bytes.ok()) return Fail(bytes.problem);
    Built built;
    built.bytes = *std::move(bytes);
    return built;
  };
  if (type == FileType::Board) {
    const QString tsv = dir.filePath("board.tsv");
    const Result<Bytes> text = ReadFile(tsv, kMaxTsvBytes);
    if (!text.ok()) return Fail(text.problem);
    return bare(BoardFromTsv(*text, tsv));
  }
  if (type == FileType::Unknown) return Fail("the output must end in .ycd, .ymd or .ybd");
  Result<Built> built = dir.exists("manifest.json") ? ArchiveFromManifest(dir, type)
                                                    : ArchiveFromRoleFolder(dir, type);
  if (!built.ok() || partial || built->problems.empty()) return built;
  std::string problems;
  for (const std::string& p : built->problems) problems += (problems.empty() ? "" : "\n") + p;
  return Fail(problems);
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
    if (!QFileInfo::exists(path)) return FailAt(path, "no such file or folder");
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
    // One line per problem: every picture of a wrong size is named.
    for (const QString& line : Q(bytes.problem).split('\n')) {
      report.lines.push_back(U8(line));
      ++report.errors;
    }
    return report;
  }
  CheckBytes(report, path, *bytes, type);
  return report;
}

}  // namespace marupeko::pack
