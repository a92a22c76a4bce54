// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <string_view>

#include "core/data/cp932.h"
#include "core/data/image_archive.h"

namespace marupeko::pack {
namespace {

// A place in a text, as an editor shows it: line and column from 1, the
// column counted in characters.
struct TextPlace {
  int line = 1, column = 1;
};

// Walks the bytes up to offset (clamped to the text's end): a newline starts the next line at
// column 1, and every byte that is not a UTF-8 continuation byte (top bits 10) moves the column
// on. For "aé" followed by a quote, offset 3 gives column 3, because é's second byte is skipped.
TextPlace PlaceOf(std::string_view text, std::size_t offset) {
  TextPlace at;
  for (std::size_t i = 0; i < std::min(offset, text.size()); ++i) {
    if (text[i] == '\n') {
      ++at.line;
      at.column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++at.column;
    }
  }
  return at;
}

// Formats "where:line:column", the prefix that every syntax message in this file starts with.
std::string PlaceText(const QString& where, std::string_view text, std::size_t offset) {
  const TextPlace at = PlaceOf(text, offset);
  return U8(where) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

// Checks the three-byte UTF-8 form: a lead pair E2 80, then one of four final bytes. The bounds
// check keeps text[i + 2] inside the text.
bool TypographicQuoteAt(std::string_view text, std::size_t i) {
  // U+2018, U+2019, U+201C, U+201D, as an editor's "smart quotes" type them.
  return text.substr(i, 2) == "\xE2\x80" && i + 2 < text.size() &&
         (text[i + 2] == '\x98' || text[i + 2] == '\x99' || text[i + 2] == '\x9C' ||
          text[i + 2] == '\x9D');
}

// The two slips that make most hand-written JSON unreadable, found where
// they are: Qt's parser names the end of the object instead.
std::string SyntaxSlip(std::string_view text, const QString& where) {
  // Only called after Qt's parser has failed, so it searches for the first of two likely slips.
  // Texts in quotes are skipped whole, and a backslash jumps two bytes so that an escaped quote
  // does not end the text.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      std::size_t j = i + 1;
      while (j < text.size() && text[j] != '"' && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
      // The text closed on its own line: its contents are never searched for slips.
      if (j < text.size() && text[j] == '"') {
        i = j;
        continue;
      }
      // Unclosed text: a smart quote inside it is the likely closing quote the maker meant, so
      // that place is reported instead of the opening.
      for (std::size_t k = i + 1; k < std::min(j, text.size()); ++k)
        if (TypographicQuoteAt(text, k))
          return PlaceText(where, text, k) +
                 ": not valid JSON: a typographic quote ends the text opened at column " +
                 std::to_string(PlaceOf(text, i).column) +
                 "; JSON needs the plain \" (turn off the editor's smart quotes)";
      return PlaceText(where, text, i) + ": not valid JSON: the text opened here has no closing \"";
    }
    // A smart quote outside any text, such as one that opens a key.
    if (TypographicQuoteAt(text, i))
      return PlaceText(where, text, i) +
             ": not valid JSON: a typographic quote; keys and texts need the plain \" (turn off "
             "the editor's smart quotes)";
    // Whitespace, including newlines, is skipped after the comma, so a comma at the end of one
    // line followed by } on the next is still caught.
    if (text[i] == ',') {
      std::size_t k = i + 1;
      while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
      if (k < text.size() && (text[k] == '}' || text[k] == ']'))
        return PlaceText(where, text, i) + ": not valid JSON: a comma after the last entry; " +
               "remove it (JSON allows none before " + text[k] + ")";
    }
  }
  // Empty means no slip was found; the caller then falls back to Qt's own message.
  return {};
}

Result<QJsonObject> JsonObject(ByteView bytes, const QString& where) {
  // The size cap is checked before any parsing, so an oversized file is never handed to Qt.
  if (bytes.size() > kMaxJsonBytes)
    return FailAt(where, "larger than " + std::to_string(kMaxJsonBytes) + " bytes");
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  QJsonParseError pe;
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())), &pe);
  if (pe.error != QJsonParseError::NoError) {
    if (std::string slip = SyntaxSlip(text, where); !slip.empty()) return Fail(slip);
    // Points one byte before Qt's offset, clamped so that an offset of 0 does not go negative.
    return Fail(PlaceText(where, text, std::size_t(std::max(pe.offset - 1, 0))) +
                ": not valid JSON: " + U8(pe.errorString()));
  }
  // Valid JSON that is a list or a bare value is refused here.
  if (!doc.isObject()) return FailAt(where, "not a JSON object: the file must be one { ... }");
  return doc.object();
}

// Where a valid JSON object has its top-level keys and the entries of its
// "lines" list: the file's line numbers, which Qt's reader does not keep.
struct JsonLines {
  // Each top-level key mapped to the line where its name starts; a repeated key keeps its last
  // line.
  std::map<QString, int> key;
  // One line per entry of "lines", in list order, so entry k's line is entry[k].
  std::vector<int> entry;
};

// A light scan of text already accepted as JSON. Strings are jumped over whole, so their braces
// and commas do not count. Depth 1 is the top object, and a key is expected after { or a comma
// there. Depth 2 inside the array under the last key "lines" records the line of the first
// non-space character after [ or a comma. Example: {"lines": [ then "a", on the next line and "b"
// on the one after gives key["lines"] = 1 and entry = {2, 3}.
JsonLines LinesOf(std::string_view text) {
  JsonLines out;
  int depth = 0, line = 1;
  bool wantKey = false, inLines = false, wantEntry = false;
  QString lastKey;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c)) || c == ':') continue;
    // Checking for ] means "[]" records no entry; nested lists and objects push depth past 2, so
    // their commas are not counted as entries.
    if (inLines && depth == 2 && wantEntry && c != ']') {
      out.entry.push_back(line);
      wantEntry = false;
    }
    if (c == '"') {
      std::size_t j = i + 1;
      while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
      // Only names at depth 1 are keys; texts deeper down are values and change nothing.
      if (depth == 1 && wantKey) {
        lastKey =
            QString::fromUtf8(text.data() + i + 1, qsizetype(std::min(j, text.size()) - i - 1));
        out.key[lastKey] = line;
        wantKey = false;
      }
      i = j;
    } else if (c == '{' || c == '[') {
      ++depth;
      if (depth == 1) wantKey = true;
      if (depth == 2 && c == '[' && lastKey == "lines") inLines = wantEntry = true;
    } else if (c == '}' || c == ']') {
      if (depth == 2) inLines = false;
      --depth;
    } else if (c == ',') {
      if (depth == 1) wantKey = true;
      if (depth == 2 && inLines) wantEntry = true;
    }
  }
  return out;
}

// A JSON value as the maker wrote it, for a message.
std::string Shown(const QJsonValue& v) {
  // Numbers use 17 significant digits, so 2.5 shows as 2.5 and a large value is not rounded in the
  // message. The default case covers null and also undefined.
  switch (v.type()) {
    case QJsonValue::Double:
      return U8(QString::number(v.toDouble(), 'g', 17));
    case QJsonValue::String:
      return "\"" + U8(v.toString()) + "\", a text in quotes";
    case QJsonValue::Bool:
      return v.toBool() ? "true" : "false";
    case QJsonValue::Array:
      return "a list";
    case QJsonValue::Object:
      return "an object";
    default:
      return "null";
  }
}

Result<std::int32_t> IntField(const QJsonObject& o, const char* key, const QString& where) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined())
    return FailAt(where, std::string(1, '"').append(key).append("\" is missing"));
  // The 0.5 fallback only matters if isDouble is false, and that is rejected first anyway.
  const double d = v.toDouble(0.5);
  // The negated range test also rejects NaN. The int32 cast runs only after the range check
  // passes, and comparing back catches fractions: 2.5 becomes 2, which differs from 2.5.
  if (!v.isDouble() || !(d >= -2147483648.0 && d <= 2147483647.0) || d != double(std::int32_t(d)))
    // Appended, not "\"" + std::string(key): GCC 12 wrongly warns of the
    // latter at -O3 (-Wrestrict).
    return FailAt(where, std::string(1, '"').append(key).append("\" must be a whole number"));
  return std::int32_t(d);
}

// Reads the "sheet" object of a manifest. It stops at the first problem, unlike
// ParseCharacterJson, which gathers them all.
Result<CharacterSheet> SheetFromJson(const QJsonObject& o, const QString& where) {
  struct Field {
    const char* key;
    std::int32_t CharacterSheet::*value;
  };
  // Each key is paired with a pointer to its member, so one loop reads all five whole-number
  // fields in this order.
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
  // lineCount always follows the list actually read.
  s.lineCount = std::int32_t(s.lines.size());
  // The English block is turned on whenever the key is present, even when its list is empty.
  if (const QJsonValue english = o.value("englishLines"); !english.isUndefined()) {
    if (!english.isArray()) return FailAt(where, "\"englishLines\" must be a list of texts");
    s.englishBlock = true;
    for (const QJsonValue& l : english.toArray()) {
      if (!l.isString()) return FailAt(where, "every entry of \"englishLines\" must be a text");
      s.englishLines.push_back(U8(l.toString()));
    }
  }
  return s;
}

// Escapes a backslash, tab, newline and carriage return, so a text can never break the columns or
// the rows of the TSV.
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

// Reverses Escape. An unknown escape gives the character itself ("\x" becomes "x"), and a lone
// backslash at the very end is kept as it is.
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

// The keys in the order they are checked and reported. The numeric bounds given here are what
// ParseCharacterJson enforces for the entries flagged as numbers; "name" and "lines" are checked
// by their own code.
const std::vector<CharacterKey> kCharacterKeys = {
    {"name", "the name shown in the player's panel, the race log and the result",
     "a text of at most 29 bytes in code page 932: 14 full-width or 29 half-width characters"},
    {"stamina",
     "stamina at the start of a race: one point goes per square walked; at 0 the "
     "character is hungry and walks half as far until a stamina square feeds it",
     "a whole number from 1 to 2147483647 (0 or less: hungry from the first step)", INT_MIN,
     INT_MAX, true},
    {"stepSound", "the footstep heard on each step: 1 the lighter one, 2 the heavier one",
     "1 or 2 (any other whole number walks silently)", INT_MIN, INT_MAX, true},
    {"arrowRow", "which cell of the reel the arrow points at: 0 top, 1 middle, 2 bottom",
     "0, 1 or 2", 0, 2, true},
    {"spinInterval",
     "milliseconds between two moves of the reel: more is a slower reel, "
     "easier to stop on the digit wanted",
     "a whole number from 1 to 2147483647", 1, INT_MAX, true},
    {"spinStep",
     "pixels the reel moves each time (a digit is 30 pixels high): more is a "
     "faster reel",
     "a whole number from 1 to 30; one that divides 30 (1, 2, 3, 5, 6, 10, 15, 30) stops on a "
     "digit",
     1, 30, true},
    {"lines",
     "lines of speech: the opening before a race says lines 0, 2 and 4 when the "
     "character is player 1, lines 1 and 3 when it is player 2; lines 5 and 6 are kept "
     "and not shown",
     "a list of 5 to 7 texts of at most 149 bytes in code page 932 each: 74 full-width or 149 "
     "half-width characters"},
};

// Encodes the whole text once. If that fails, it tries each code point on its own and names the
// first one that cannot be encoded, with its U+ code padded to 4 hex digits. If every code point
// encodes alone, the text is reported as not valid.
std::string TextFieldProblem(const std::string& utf8, std::size_t fieldWidth,
                             const std::string& what) {
  const QString text = QString::fromStdString(utf8);
  const std::optional<std::string> encoded = Utf8ToCp932(utf8);
  if (!encoded) {
    for (const uint code : text.toUcs4()) {
      const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
      if (Utf8ToCp932(U8(one))) continue;
      return what + " has \"" + U8(one) + "\" (U+" +
             U8(QString::number(code, 16).toUpper().rightJustified(4, '0')) +
             "), which code page 932, the game's text encoding, cannot hold: Japanese, Latin "
             "letters and common signs only, no emoji";
    }
    return what + " is not valid text";
  }
  // An embedded NUL would cut the field short where the game reads it.
  if (encoded->find('\0') != std::string::npos) return what + " holds a NUL character";
  // The field keeps one byte back, so with a width of 30 a text of up to 29 bytes passes; the
  // message then gives 14 full-width (two bytes each) or 29 half-width characters.
  if (encoded->size() < fieldWidth) return {};
  const std::size_t limit = fieldWidth - 1;
  return what + " is " + std::to_string(text.toUcs4().size()) + " characters, " +
         std::to_string(encoded->size()) + " bytes in code page 932; it holds at most " +
         std::to_string(limit) + " bytes: " + std::to_string(limit / 2) + " full-width or " +
         std::to_string(limit) + " half-width characters";
}

namespace {

// Optimal string alignment distance: a swap of two letters counts as one.
int EditDistance(const std::string& a, const std::string& b) {
  // A (|a|+1)×(|b|+1) table of prefix distances. The extra step lets a swap of neighbours cost 1,
  // so "stamnia" and "stamina" are 1 apart, not 2.
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = int(i);
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = int(j);
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

std::string LowerAscii(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Matching ignores ASCII case, but an exact match is skipped, so "Stamina" still suggests
// "stamina" (distance 0). Names whose shorter side has 4 characters or fewer may differ by 1,
// longer ones by 2. A tie keeps the earlier candidate, and an empty result means nothing was close
// enough.
std::string NearestName(const std::string& name, const std::vector<std::string>& candidates) {
  std::string best;
  int bestDistance = INT_MAX;
  for (const std::string& c : candidates) {
    if (c == name) continue;
    const int d = EditDistance(LowerAscii(name), LowerAscii(c));
    const int allowed = std::min(name.size(), c.size()) <= 4 ? 1 : 2;
    if (d <= allowed && d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

Result<CharacterDescription> ParseCharacterJson(ByteView json, const QString& where) {
  const Result<QJsonObject> read = JsonObject(json, where);
  if (!read.ok()) return Fail(read.problem);
  const QJsonObject& o = *read;
  // Line numbers come from the raw bytes, because the parsed object has lost them.
  const JsonLines lines =
      LinesOf(std::string_view(reinterpret_cast<const char*>(json.data()), json.size()));
  // Gives "where:line: " for a key LinesOf found, or just "where: " otherwise.
  auto at = [&](const QString& key) {
    const auto found = lines.key.find(key);
    return U8(where) + (found == lines.key.end() ? "" : ":" + std::to_string(found->second)) + ": ";
  };
  std::vector<std::string> known = {"art", "englishLines"}, unknown;
  for (const CharacterKey& k : kCharacterKeys) known.push_back(k.key);
  // Keys beginning with "//" act as comments and are neither checked nor reported.
  for (const QString& key : o.keys())
    if (!key.startsWith("//") && std::find(known.begin(), known.end(), U8(key)) == known.end())
      unknown.push_back(U8(key));

  std::vector<std::string> problems;
  CharacterDescription d;
  // A missing key is matched against the unknown keys, so a typo such as "stamnia" is named as the
  // probable slip for "stamina", together with its line.
  auto missing = [&](const std::string& key) {
    std::string line = U8(where) + ": \"" + key + "\" is missing";
    if (const std::string near = NearestName(key, unknown); !near.empty())
      line += "; \"" + near + "\"" +
              (lines.key.count(QString::fromStdString(near))
                   ? " on line " + std::to_string(lines.key.at(QString::fromStdString(near)))
                   : std::string()) +
              " looks like a slip for it";
    problems.push_back(line);
  };
  auto present = [&](const char* key) {
    if (o.contains(QLatin1String(key))) return true;
    missing(key);
    return false;
  };
  if (present("name")) {
    const QJsonValue v = o.value("name");
    if (!v.isString())
      problems.push_back(at("name") + "\"name\" is " + Shown(v) + "; it must be a text in quotes");
    else if (v.toString().isEmpty())
      problems.push_back(at("name") + "\"name\" is empty; the game would show no name");
    else if (const std::string p = TextFieldProblem(U8(v.toString()), kNameField, "\"name\"");
             !p.empty())
      problems.push_back(at("name") + p);
    d.name = U8(v.toString());
  }
  // Only keys flagged as numbers reach here, and each one is checked against its own low and high
  // bounds.
  for (const CharacterKey& k : kCharacterKeys) {
    if (!k.number || !present(k.key)) continue;
    const QJsonValue v = o.value(QLatin1String(k.key));
    const double x = v.toDouble(0.5);
    if (!v.isDouble() || !(x >= double(k.low) && x <= double(k.high)) ||
        x != double(std::int32_t(x))) {
      problems.push_back(at(k.key) + "\"" + k.key + "\" is " + Shown(v) + "; it must be " +
                         k.range);
      continue;
    }
    const std::int32_t value = std::int32_t(x);
    const std::string key = k.key;
    CharacterSheet& s = d.sheet;
    (key == "stamina"        ? s.stamina
     : key == "stepSound"    ? s.stepSound
     : key == "arrowRow"     ? s.arrowRow
     : key == "spinInterval" ? s.spinInterval
                             : s.spinStep) = value;
  }
  // "lines", and "englishLines" (optional) the same way: line k's English.
  auto readLines = [&](const char* key, std::vector<std::string>& into, bool numbered) {
    const QJsonValue v = o.value(QLatin1String(key));
    const std::string name = std::string("\"") + key + "\"";
    if (!v.isArray()) {
      problems.push_back(at(key) + name + " is " + Shown(v) +
                         "; it must be a list of texts: [\"...\", \"...\"]");
      return;
    }
    const QJsonArray list = v.toArray();
    // Too many entries is reported, but each entry is still checked so that all problems show at
    // once.
    if (list.size() > kSpeechSlots)
      problems.push_back(at(key) + name + " has " + std::to_string(list.size()) +
                         " entries; a character has at most " + std::to_string(kSpeechSlots));
    for (qsizetype k = 0; k < list.size(); ++k) {
      const std::string label = "entry " + std::to_string(k) + " of " + name + " (from 0)";
      // Only "lines" has per-entry line numbers; entries of "englishLines" are placed at the line
      // of their key.
      const std::string place =
          numbered && std::size_t(k) < lines.entry.size()
              ? U8(where) + ":" + std::to_string(lines.entry[std::size_t(k)]) + ": "
              : at(key);
      if (!list[k].isString()) {
        problems.push_back(place + label + " is " + Shown(list[k]) + "; it must be a text");
        continue;
      }
      const std::string text = U8(list[k].toString());
      if (const std::string p = TextFieldProblem(text, kSpeechField, label); !p.empty())
        problems.push_back(place + p);
      into.push_back(text);
    }
  };
  if (present("lines")) readLines("lines", d.sheet.lines, true);
  if (o.contains("englishLines")) {
    readLines("englishLines", d.sheet.englishLines, false);
    d.sheet.englishBlock = true;
  }
  d.sheet.lineCount = std::int32_t(d.sheet.lines.size());
  // Every problem is joined into one message, one per line, and nothing is returned.
  if (!problems.empty()) {
    std::string all;
    for (const std::string& p : problems) all += (all.empty() ? "" : "\n") + p;
    return Fail(all);
  }
  // Unknown keys become notes, not failures, and are only given when the file has no problems.
  for (const std::string& key : unknown) {
    std::string note = at(QString::fromStdString(key)) + "\"" + key +
                       "\" is not a key of character.json and is ignored";
    if (const std::string near = NearestName(key, known); !near.empty())
      note += "; did you mean \"" + near + "\"?";
    d.notes.push_back(note);
  }
  // A missing or non-text "art" gives an empty string.
  d.art = U8(o.value("art").toString());
  return d;
}

Result<Manifest> ParseManifest(ByteView json, const QString& where, bool character) {
  const Result<QJsonObject> o = JsonObject(json, where);
  if (!o.ok()) return Fail(o.problem);
  Manifest m;
  // A missing format or name becomes an empty text; a missing "images" becomes an empty list.
  m.format = o->value("format").toString();
  m.name = U8(o->value("name").toString());
  const QJsonArray images = o->value("images").toArray();
  // Refused before any entry is read, let alone a picture.
  if (images.size() > kMaxImages)
    return FailAt(where, "names " + std::to_string(images.size()) + " images; an archive holds " +
                             std::to_string(kMaxImages));
  for (const QJsonValue& v : images) {
    // A non-object entry reads as an empty object, so it fails on the missing "kind".
    const QJsonObject e = v.toObject();
    ManifestImage img;
    img.name = U8(e.value("name").toString());
    const Result<std::int32_t> kind = IntField(e, "kind", where);
    if (!kind.ok()) return Fail(kind.problem);
    img.kind = *kind;
    // Image kinds name a file; any other kind only gives its width and height.
    if (img.kind == kMaskedImage || img.kind == kPlainImage) {
      img.file = e.value("file").toString();
      // A file named in a manifest must be a plain name inside the folder.
      if (img.file.isEmpty() || img.file.contains('/') || img.file.contains('\\') ||
          img.file == "." || img.file == "..")
        return FailAt(where, "\"" + U8(img.file) + "\" is not a plain file name");
    } else {
      const Result<std::int32_t> width = IntField(e, "width", where);
      const Result<std::int32_t> height = IntField(e, "height", where);
      // Reports the width problem first when both fail.
      if (!width.ok() || !height.ok()) return Fail(width.ok() ? height.problem : width.problem);
      img.width = *width;
      img.height = *height;
    }
    m.images.push_back(std::move(img));
  }
  if (character) {
    // The sheet's label carries ": sheet", so its messages point inside the manifest.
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
  // Splits on \n and chops a trailing \r, so files with CRLF endings read the same way.
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    // Only the empty piece after the last newline is skipped; a blank line anywhere else fails the
    // three-column check.
    if (line.isEmpty() && i == lines.size() - 1) break;  // the final newline
    const QString at = where + ":" + QString::number(i + 1);
    // More lines than a board holds squares: refused before reading on.
    if (squares.size() == std::size_t(kMaxSquares))
      return FailAt(at, "a board holds at most " + std::to_string(kMaxSquares) + " squares");
    const QStringList cols = line.split('\t');
    if (cols.size() != 3) return FailAt(at, "want kind name, value and text separated by tabs");
    bool ok = false;
    // The value is trimmed, but the kind name and text are not: spaces there are kept.
    const int value = cols[1].trimmed().toInt(&ok);
    if (!ok) return FailAt(at, "the value \"" + U8(cols[1]) + "\" is not a whole number");
    Square s;
    s.kindName = U8(Unescape(cols[0]));
    s.value = value;
    s.text = U8(Unescape(cols[2]));
    squares.push_back(std::move(s));
  }
  Result<Bytes> written = WriteBoardMap(squares);
  // The writer's problem is prefixed with the file, but has no line, because it concerns the whole
  // board.
  if (!written.ok()) return FailAt(where, written.problem);
  return written;
}

// Writes one escaped row per square, in the three columns BoardFromTsv expects; each row ends in a
// newline, which that reader skips at the end.
QString SquaresToTsv(const std::vector<Square>& squares) {
  QString tsv;
  for (const Square& s : squares)
    tsv += Escape(QString::fromStdString(s.kindName)) + '\t' + QString::number(s.value) + '\t' +
           Escape(QString::fromStdString(s.text)) + '\n';
  return tsv;
}

}  // namespace marupeko::pack
