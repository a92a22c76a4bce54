// SPDX-License-Identifier: GPL-3.0-or-later
// marupeko-pack: make, take apart and check the game's data files.
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

#include "pack.h"

namespace {

using namespace marupeko::pack;
using marupeko::Result;

const char* const kUsage =
    "Usage: marupeko-pack COMMAND ARGS...\n"
    "Makes, takes apart and checks the game's data files.\n"
    "\n"
    "  unpack FILE DIR     every picture of a .ycd/.ymd as DIR/NNN-name.png with\n"
    "                      DIR/manifest.json; a .ybd as DIR/board.tsv\n"
    "  pack DIR FILE       the inverse; DIR may also be a plain character folder\n"
    "                      (character.json and one PNG per role name) or a plain\n"
    "                      tile folder (one PNG per tile name)\n"
    "  check FILE|DIR...   exit 0 when the game reads every file as intended;\n"
    "                      otherwise one line per problem\n"
    "  sheet FILE OUT.png  every picture of a .ycd/.ymd on one contact sheet\n"
    "\n"
    "Run 'marupeko-pack COMMAND --help' for one command.\n";

const char* Help(const QString& command) {
  if (command == "unpack")
    return "usage: marupeko-pack unpack FILE DIR\n"
           "Writes every decoded image of FILE (.ycd or .ymd) as DIR/NNN-name.png, NNN being its\n"
           "place in the table, with exact colours (white stays white), and DIR/manifest.json\n"
           "with the header name, the table with kinds and, for a character, its sheet.\n"
           "For a board (.ybd) writes DIR/board.tsv: kind name, value and text, one square a\n"
           "line, separated by tabs (\\t, \\n and \\\\ inside a text).\n"
           "DIR is built whole beside its place and takes the place of the folder there only\n"
           "when complete; a folder holding files unpack does not write is not replaced.\n";
  if (command == "pack")
    return "usage: marupeko-pack pack DIR FILE\n"
           "Builds FILE (.ycd, .ymd or .ybd) from DIR: an unpacked folder (manifest.json or\n"
           "board.tsv), a plain character folder (character.json plus wait01.png ... back02.png\n"
           "and gladness.png ... ordinary.png; transparent sprite pixels become white) or a\n"
           "plain tile folder (modoru.png ... MasuBase.png). Every picture must be the size\n"
           "of its list (sprites 50 x 60, portraits 100 x 135, tiles 80 x 150); sizes are\n"
           "read from the pictures' headers, and each wrong one is named, before any is decoded.\n";
  if (command == "check")
    return "usage: marupeko-pack check FILE|DIR...\n"
           "Reads each file as the game does and prints one line per problem: missing role\n"
           "images, wrong sizes, values the game cannot play, boards a race cannot finish on.\n"
           "A folder is checked as the file it packs into. Lines marked 'note:' do not fail.\n"
           "Exit status 0 when nothing but notes was found, 1 otherwise.\n";
  if (command == "sheet")
    return "usage: marupeko-pack sheet FILE OUT.png\n"
           "Draws every image of FILE (.ycd or .ymd) on one PNG with its name under it;\n"
           "sprites and tiles on a checkerboard, so that their transparent white shows.\n";
  return nullptr;
}

int Report(const Result<>& done) {
  if (done.ok()) return 0;
  for (const QString& line : QString::fromStdString(done.problem).split('\n'))
    std::fprintf(stderr, "marupeko-pack: %s\n", qPrintable(line));
  return 1;
}

// Qt's own remarks (a runtime folder it would make, a font it substitutes)
// say nothing about the files: only its errors are worth a line.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "marupeko-pack: %s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietQt);
  // The tool never shows a window; fonts for the contact sheet still need a GUI application.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? 2 : 0;
  }
  const QString command = args.takeFirst();
  const char* help = Help(command);
  if (!help) {
    std::fprintf(stderr, "marupeko-pack: unknown command '%s'\n%s", qPrintable(command), kUsage);
    return 2;
  }
  if (args.contains("--help") || args.contains("-h")) {
    std::fputs(help, stdout);
    return 0;
  }
  if (command == "check") {
    if (args.isEmpty()) {
      std::fputs(help, stderr);
      return 2;
    }
    int errors = 0;
    for (const QString& path : args) {
      const CheckReport report = Check(path);
      for (const auto& line : report.lines) std::printf("%s\n", line.c_str());
      errors += report.errors;
    }
    return errors ? 1 : 0;
  }
  if (args.size() != 2) {
    std::fputs(help, stderr);
    return 2;
  }
  if (command == "unpack") return Report(Unpack(args[0], args[1]));
  if (command == "pack") return Report(Pack(args[0], args[1]));
  return Report(ContactSheet(args[0], args[1]));
}
