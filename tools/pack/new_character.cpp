// SPDX-License-Identifier: GPL-3.0-or-later
// `marupeko-pack new`: the folder a character maker starts from.
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

#include "core/data/character_sheet.h"
#include "core/data/image_archive.h"
#include "core/data/roles.h"
#include "pack.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko::pack {
namespace {

// A JSON string literal.
QString Literal(const QString& text) {
  // Wraps the text in a one-element JSON array and strips the brackets, which leaves Qt's quoted,
  // escaped string. For example, a"b becomes ["a\"b"] and then "a\"b".
  const QByteArray list = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(list.mid(1, list.size() - 2));
}

// Faint on the white a portrait shows and on the tiles a sprite walks over.
constexpr QRgb kOutline = 0xFFB4B4B4;

// A role's place: transparent, a one-pixel outline and the role's name.
// Drawn without smoothing and then made wholly opaque where anything was
// drawn, so that no pixel is partly transparent (a portrait would note it).
QImage RolePicture(int width, int height, const char* role, int textPixels) {
  // Uses ARGB32 rather than a premultiplied format, so the loop below reads plain alpha and writes
  // plain QRgb values.
  QImage img(width, height, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setPen(QColor::fromRgba(kOutline));
    // The rectangle is one pixel smaller than the picture because an unsmoothed one-pixel pen
    // covers its far edges too. This puts the outline on the outermost rows and columns.
    p.drawRect(0, 0, width - 1, height - 1);
    QFont font;
    font.setPixelSize(textPixels);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, QString::fromLatin1(role));
  }
  // Every pixel the painter touched becomes the outline grey at full alpha, and every other pixel
  // becomes zero, so the name and the frame have one colour. This loop relies on each ARGB32 scan
  // line being one QRgb per pixel.
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = qAlpha(row[x]) > 0 ? kOutline : 0u;
  }
  return img;
}

// The text is built by hand so that each "//" comment key sits just before its key, in
// kCharacterKeys order. A QJsonObject keeps its keys sorted and would not keep that order.
QString CharacterJson(const QString& name) {
  // Seven sample lines, written so that a maker sees which line plays where.
  const QStringList lines = {
      "line 0: the opening says it first when this character is player 1",
      "line 1: the opening says it first when this character is player 2",
      "line 2: the opening's second line as player 1",
      "line 3: the opening's second line as player 2",
      "line 4: the opening's last line as player 1",
      "line 5: kept in the file, not shown",
      "line 6: kept in the file, not shown",
  };
  QString json =
      "{\n  \"//\": " +
      Literal(
          "A marupeko character. Keys that start with // are comments the game does not read; "
          "docs/making-a-character.md has a table of every key.") +
      ",\n";
  // Each key gets two entries: a "//key" entry holding "meaning. Values: range.", then the key
  // itself with its starting value.
  for (const CharacterKey& k : kCharacterKeys) {
    const QString key = QString::fromLatin1(k.key);
    json +=
        "  \"//" + key + "\": " +
        Literal(QString::fromUtf8(k.meaning) + ". Values: " + QString::fromUtf8(k.range) + ".") +
        ",\n  \"" + key + "\": ";
    if (key == "name") {
      json += Literal(name);
    } else if (key == "lines") {
      json += "[\n";
      for (qsizetype i = 0; i < lines.size(); ++i)
        json += "    " + Literal(lines[i]) + (i + 1 < lines.size() ? ",\n" : "\n");
      json += "  ]";
    } else {
      // The middle of the default characters' numbers.
      json += key == "stamina"        ? "80"
              : key == "stepSound"    ? "1"
              : key == "arrowRow"     ? "1"
              : key == "spinInterval" ? "40"
                                      : "5";
    }
    // No comma follows "lines", so the JSON stays valid only while lines is the last of
    // kCharacterKeys.
    json += key == "lines" ? "\n" : ",\n";
  }
  return json + "}\n";
}

}  // namespace

// Refuses a path that is a file, or a folder holding anything, hidden entries included. The name
// is checked before anything is made, so a refused name leaves nothing behind. After that it
// writes character.json and then one PNG per sprite and portrait role, stopping at the first write
// that fails.
Result<> NewCharacter(const QString& dirPath, const QString& givenName) {
  const QFileInfo info(dirPath);
  if (info.exists() && !info.isDir()) return FailAt(dirPath, "is there and is not a folder");
  if (info.isDir() &&
      !QDir(dirPath).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    return FailAt(dirPath, "is not empty; new makes a folder of its own");
  const QString name =
      givenName.isEmpty() ? QDir(QDir::cleanPath(info.absoluteFilePath())).dirName() : givenName;
  if (name.isEmpty()) return FailAt(dirPath, "no name: give one with --name");
  if (const std::string why =
          TextFieldProblem(U8(name), kNameField, "the name \"" + U8(name) + "\"");
      !why.empty())
    return Fail(
        why + (givenName.isEmpty() ? " (taken from the folder's name; give one with --name)" : ""));
  // mkpath also makes missing parent folders, and it succeeds when the empty folder is already
  // there.
  if (!QDir().mkpath(dirPath)) return FailAt(dirPath, "a folder cannot be made there");
  const QDir dir(dirPath);
  if (Result<> w = WriteFile(dir.filePath("character.json"), AsBytes(CharacterJson(name).toUtf8()));
      !w.ok())
    return w;
  // The character layout gives sprites their masked size and portraits their plain size. Role
  // names are drawn 9 pixels high on sprites and 14 on the larger portraits.
  const ArchiveLayout sizes = ArchiveLayout::Character();
  for (const char* role : kSpriteNames)
    if (Result<> w = SavePicture(RolePicture(sizes.masked->width, sizes.masked->height, role, 9),
                                 dir.filePath(QString::fromLatin1(role) + ".png"), "PNG");
        !w.ok())
      return w;
  for (const char* role : kExpressionNames)
    if (Result<> w = SavePicture(RolePicture(sizes.plain->width, sizes.plain->height, role, 14),
                                 dir.filePath(QString::fromLatin1(role) + ".png"), "PNG");
        !w.ok())
      return w;
  return {};
}

}  // namespace marupeko::pack
