// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "core/data/image_archive.h"

namespace marupeko::pack {
namespace {

Result<QJsonObject> JsonObject(ByteView bytes, const QString& where) {
  if (bytes.size() > kMaxJsonBytes)
    return FailAt(where, "larger than " + std::to_string(kMaxJsonBytes) + " bytes");
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(
      QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), &pe);
  if (pe.error != QJsonParseError::NoError || !doc.isObject())
    return FailAt(where, "not a JSON object (" + U8(pe.errorString()) + ")");
  return doc.object();
}

Result<std::int32_t> IntField(const QJsonObject& o, const char* key, const QString& where) {
  const QJsonValue v = o.value(QLatin1String(key));
  const double d = v.toDouble(0.5);
  if (!v.isDouble() || !(d >= -2147483648.0 && d <= 2147483647.0) || d != double(std::int32_t(d)))
    // Appended, not "\"" + std::string(key): GCC 12 wrongly warns of the
    // latter at -O3 (-Wrestrict).
    return FailAt(where, std::string(1, '"').append(key).append("\" must be a whole number"));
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

}  // namespace

Result<CharacterDescription> ParseCharacterJson(ByteView json, const QString& where) {
  const Result<QJsonObject> o = JsonObject(json, where);
  if (!o.ok()) return Fail(o.problem);
  Result<CharacterSheet> sheet = SheetFromJson(*o, where);
  if (!sheet.ok()) return Fail(sheet.problem);
  return CharacterDescription{U8(o->value("name").toString()), *std::move(sheet),
                              U8(o->value("art").toString())};
}

Result<Manifest> ParseManifest(ByteView json, const QString& where, bool character) {
  const Result<QJsonObject> o = JsonObject(json, where);
  if (!o.ok()) return Fail(o.problem);
  Manifest m;
  m.format = o->value("format").toString();
  m.name = U8(o->value("name").toString());
  const QJsonArray images = o->value("images").toArray();
  // Refused before any entry is read, let alone a picture.
  if (images.size() > kMaxImages)
    return FailAt(where, "names " + std::to_string(images.size()) + " images; an archive holds " +
                             std::to_string(kMaxImages));
  for (const QJsonValue& v : images) {
    const QJsonObject e = v.toObject();
    ManifestImage img;
    img.name = U8(e.value("name").toString());
    const Result<std::int32_t> kind = IntField(e, "kind", where);
    if (!kind.ok()) return Fail(kind.problem);
    img.kind = *kind;
    if (img.kind == kMaskedImage || img.kind == kPlainImage) {
      img.file = e.value("file").toString();
      // A file named in a manifest must be a plain name inside the folder.
      if (img.file.isEmpty() || img.file.contains('/') || img.file.contains('\\') ||
          img.file == "." || img.file == "..")
        return FailAt(where, "\"" + U8(img.file) + "\" is not a plain file name");
    } else {
      const Result<std::int32_t> width = IntField(e, "width", where);
      const Result<std::int32_t> height = IntField(e, "height", where);
      if (!width.ok() || !height.ok()) return Fail(width.ok() ? height.problem : width.problem);
      img.width = *width;
      img.height = *height;
    }
    m.images.push_back(std::move(img));
  }
  if (character) {
    Result<CharacterSheet> sheet = SheetFromJson(o->value("sheet").toObject(), where + ": sheet");
    if (!sheet.ok()) return Fail(sheet.problem);
    m.sheet = *std::move(sheet);
  }
  return m;
}

Result<Bytes> BoardFromTsv(ByteView tsv, const QString& where) {
  if (tsv.size() > kMaxTsvBytes)
    return FailAt(where, "larger than " + std::to_string(kMaxTsvBytes) + " bytes");
  std::vector<Square> squares;
  const QStringList lines =
      QString::fromUtf8(reinterpret_cast<const char*>(tsv.data()), qsizetype(tsv.size()))
          .split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() && i == lines.size() - 1) break;  // the final newline
    const QString at = where + ":" + QString::number(i + 1);
    // More lines than a board holds squares: refused before reading on.
    if (squares.size() == std::size_t(kMaxSquares))
      return FailAt(at, "a board holds at most " + std::to_string(kMaxSquares) + " squares");
    const QStringList cols = line.split('\t');
    if (cols.size() != 3) return FailAt(at, "want kind name, value and text separated by tabs");
    bool ok = false;
    const int value = cols[1].trimmed().toInt(&ok);
    if (!ok) return FailAt(at, "the value \"" + U8(cols[1]) + "\" is not a whole number");
    Square s;
    s.kindName = U8(Unescape(cols[0]));
    s.value = value;
    s.text = U8(Unescape(cols[2]));
    squares.push_back(std::move(s));
  }
  Result<Bytes> written = WriteBoardMap(squares);
  if (!written.ok()) return FailAt(where, written.problem);
  return written;
}

QString SquaresToTsv(const std::vector<Square>& squares) {
  QString tsv;
  for (const Square& s : squares)
    tsv += Escape(QString::fromStdString(s.kindName)) + '\t' + QString::number(s.value) + '\t' +
           Escape(QString::fromStdString(s.text)) + '\n';
  return tsv;
}

}  // namespace marupeko::pack
