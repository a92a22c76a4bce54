// SPDX-License-Identifier: GPL-3.0-or-later
// marupeko-pack: make, take apart and check the game's data files.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <string_view>

#include "pack.h"
#include "preview.h"

namespace {

using namespace marupeko::pack;
using marupeko::Result;

// Printed to stdout with exit status 0 when help is asked for, and to stderr with exit status 2
// when the program is run with no arguments at all.
const char* const kUsage =
    "Usage: marupeko-pack COMMAND ARGS...\n"
    "Makes, takes apart and checks the game's data files.\n"
    "\n"
    "  new DIR [--name NAME]  a character folder to start from: character.json\n"
    "                      with every key explained and a picture for every role\n"
    "  unpack FILE DIR     every picture of a .ycd/.ymd as DIR/NNN-name.png with\n"
    "                      DIR/manifest.json; a .ybd as DIR/board.tsv\n"
    "  pack DIR FILE       the inverse; DIR may also be a plain character folder\n"
    "                      (character.json and one PNG per role name) or a plain\n"
    "                      tile folder (one PNG per tile name)\n"
    "  check FILE|DIR...   exit 0 when the game reads every file as intended;\n"
    "                      otherwise one line per problem\n"
    "  sheet FILE OUT.png  every picture of a .ycd/.ymd on one contact sheet\n"
    "  preview PATH        a window showing a character, tiles or a board (a file or\n"
    "                      a source folder), drawn again whenever the folder changes\n"
    "\n"
    "Run 'marupeko-pack COMMAND --help' for one command; 'marupeko-pack --version'\n"
    "prints the version.\n"
    "\n"
    "The preview looks for the default tiles beside PATH, in the current folder\n"
    "and in the installed data folder (../share/marupeko from the program's own).\n";

// Returns nullptr for any word that is not a command, and main treats that as an unknown command,
// so a new command needs its entry here before main can reach it. The same text is printed to
// stderr whenever a command gets the wrong number of operands.
const char* Help(const QString& command) {
  if (command == "new")
    return "usage: marupeko-pack new DIR [--name NAME]\n"
           "Makes DIR (new or empty) a character folder to start from: character.json with\n"
           "every key, each explained by a \"//\" comment key beside it, and one picture per\n"
           "role at its size (sprites wait01.png ... back02.png 50 x 60, portraits\n"
           "gladness.png ... ordinary.png 100 x 135), transparent, with a faint outline and\n"
           "the role's name, so the preview shows where each goes. It packs and checks as it\n"
           "is, with nothing to report. NAME (default: the folder's name) is the character's\n"
           "name: at most 29 bytes in code page 932 (14 full-width characters).\n";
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
           "read from the pictures' headers, and each wrong one is named, before any is decoded.\n"
           "What is about to be written is checked as 'check' checks DIR: a problem the game\n"
           "would refuse the file for stops the write (FILE is left as it was, every problem is\n"
           "listed, exit status 1); notes are printed and do not stop it.\n";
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
  if (command == "preview")
    return "usage: marupeko-pack preview PATH\n"
           "Opens a window showing PATH as the game reads it: a character (.ycd or its folder)\n"
           "walking both ways over the default tiles, its portraits under their role names,\n"
           "its lines and numbers; tiles (.ymd or folder) under their names; a board (.ybd or\n"
           "folder) as its whole row of squares. The window reads the files again within a\n"
           "second of a save; while they are broken it shows what is wrong instead. Roles\n"
           "whose picture is missing or refused are marked. The default tiles are looked for\n"
           "beside PATH, in the current folder and where the game is installed.\n";
  return nullptr;
}

// Turns a Result into the exit status: 0 on success, otherwise 1. Each line of the problem is
// prefixed on its own, so a failure that lists several problems (every picture of a wrong size,
// say) still reads as one problem per line.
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

// The message handler is installed first, so Qt's remarks while the application is being built are
// already filtered.
int main(int argc, char** argv) {
  qInstallMessageHandler(QuietQt);
  // Only the preview shows a window; fonts for the contact sheet still need a GUI application.
  const bool preview = argc == 3 && std::string_view(argv[1]) == "preview" && argv[2][0] != '-';
  // What cannot be previewed is told before a window system is needed.
  if (preview) {
    // The target is worked out before QApplication exists, so a path that cannot be previewed
    // fails with exit status 1 even where no window system is available.
    const PreviewTarget target = PreviewTargetOf(QString::fromLocal8Bit(argv[2]));
    if (!target.problem.empty()) {
      std::fprintf(stderr, "marupeko-pack: %s\n", target.problem.c_str());
      return 1;
    }
  }
  // Every command except a real preview runs on the offscreen platform unless QT_QPA_PLATFORM is
  // already set, so pack, check and sheet work without a display. "preview --help" is not a real
  // preview, because its third word starts with a dash, so it also runs offscreen.
  if (!preview && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The preview's menu entry, which opens the data files: its Wayland app id.
  if (preview) QGuiApplication::setDesktopFileName("marupeko-preview");
  QStringList args = app.arguments().mid(1);
  // No arguments at all is a misuse and gets exit status 2. An explicit request for help gets exit
  // status 0.
  if (args.isEmpty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    std::printf("marupeko-pack %s\n", MARUPEKO_VERSION);
    return 0;
  }
  // takeFirst removes the command, so from here on args holds only its operands and options.
  const QString command = args.takeFirst();
  const char* help = Help(command);
  if (!help) {
    // A word that begins with a dash is called an option, so "--verbose" prints "unknown option
    // '--verbose'"; any other word is called an unknown command.
    std::fprintf(stderr,
                 "marupeko-pack: unknown %s '%s'\n"
                 "Try 'marupeko-pack --help' for more information.\n",
                 command.startsWith('-') ? "option" : "command", qPrintable(command));
    return 2;
  }
  // A --help anywhere after the command wins over every later check: "pack a b c --help" prints
  // pack's help and exits 0.
  if (args.contains("--help") || args.contains("-h")) {
    std::fputs(help, stdout);
    return 0;
  }
  // The one option a command takes; any other word with a dash is a mistake
  // (a path that begins with a dash is given as ./-name).
  QString name;
  // Only the first --name is taken, only for new, and only when a word follows it. Both words are
  // removed, so "new Foo --name Bar" leaves args as ["Foo"] with the name "Bar". The word after
  // --name is taken even if it starts with a dash.
  if (const qsizetype at = args.indexOf("--name");
      command == "new" && at >= 0 && at + 1 < args.size()) {
    name = args[at + 1];
    args.remove(at, 2);
  }
  // Any word with a dash that is still left is refused with exit status 2. A --name left over for
  // new has nothing after it, and the scan stops so that new's usage is printed instead.
  for (const QString& arg : args) {
    if (!arg.startsWith('-')) continue;
    if (command == "new" && arg == "--name") break;  // with no name after it: the usage
    std::fprintf(stderr,
                 "marupeko-pack: unknown option '%s'\n"
                 "Try 'marupeko-pack %s --help' for more information.\n",
                 qPrintable(arg), qPrintable(command));
    return 2;
  }
  // Every path is checked even after earlier ones have failed, and all report lines go to stdout.
  // Errors are summed across the paths, notes never count, and the exit status is 1 as soon as any
  // path has an error.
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
  if (command == "preview") {
    // Exactly one path is taken, and RunPreview's return value becomes the exit status.
    if (args.size() != 1) {
      std::fputs(help, stderr);
      return 2;
    }
    return RunPreview(args[0]);
  }
  if (command == "new") {
    // The dash test catches a lone "--name": "new --name" leaves args as ["--name"], which has the
    // right size but is not a folder.
    if (args.size() != 1 || args[0].startsWith('-')) {
      std::fputs(help, stderr);
      return 2;
    }
    // A failure is printed by Report and gives 1. The hint is printed only when every file was
    // written.
    const int failed = Report(NewCharacter(args[0], name));
    if (!failed)
      std::printf("%s: a character to start from; 'marupeko-pack preview %s' shows it\n",
                  qPrintable(args[0]), qPrintable(args[0]));
    return failed;
  }
  // Only unpack, pack and sheet reach this point, and each takes exactly two operands.
  if (args.size() != 2) {
    std::fputs(help, stderr);
    return 2;
  }
  if (command == "unpack") return Report(Unpack(args[0], args[1]));
  if (command == "pack") {
    CheckReport report;
    // Pack fills the report even when it refuses to write. Its lines are printed and stdout is
    // flushed before Report writes to stderr, so the lines come out before the "not written"
    // message when both streams share a terminal or pipe.
    const Result<> packed = Pack(args[0], args[1], &report);
    for (const auto& line : report.lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return Report(packed);
  }
  // Only sheet is left: Help accepted the command, and every other command has already returned.
  return Report(ContactSheet(args[0], args[1]));
}
