// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_figures.h"

#include <spawn.h>
#include <unistd.h>

#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

// `posix_spawn` below passes this on, so the report program gets the simulator's environment,
// including any QT_QPA_PLATFORM.
extern char** environ;

namespace marupeko::sim {

namespace fs = std::filesystem;

std::string ReportFigures::Text(const std::string& key) const {
  const auto it = lines.find(key);
  return it == lines.end() ? std::string() : it->second;
}

std::vector<long long> ReportFigures::Numbers(const std::string& key) const {
  std::vector<long long> numbers;
  std::istringstream words(Text(key));
  for (std::string word; words >> word;) {
    char* end = nullptr;
    // errno is cleared so that an out-of-range word, which strtoll flags with ERANGE, is left out.
    // `*end == '\0'` drops a word with trailing characters, so "3 x 12x 7" gives {3, 7}.
    errno = 0;
    const long long n = std::strtoll(word.c_str(), &end, 10);
    if (errno == 0 && end && *end == '\0') numbers.push_back(n);
  }
  return numbers;
}

// The picture line comes first, as Read demands. The other lines follow in the map's key order, so
// the same figures always give the same bytes.
void ReportFigures::Write(std::ostream& out) const {
  auto escaped = [](const std::string& text) {
    std::string e;
    for (char c : text) {
      if (c == '\\')
        e += "\\\\";
      else if (c == '\n')
        e += "\\n";
      else
        e += c;
    }
    return e;
  };
  out << "picture: " << escaped(picture) << "\n";
  for (const auto& [key, value] : lines) out << key << ": " << escaped(value) << "\n";
}

// Splits each line at its first ": ", so a value may itself hold ": ". Write's escapes are undone:
// `\n` becomes a line break, and any other escaped character stands for itself. A lone backslash
// at the end of a line is kept as it is.
Result<ReportFigures> ReportFigures::Read(std::istream& in) {
  ReportFigures figures;
  bool first = true;
  for (std::string line; std::getline(in, line);) {
    const auto colon = line.find(": ");
    if (colon == std::string::npos) return Fail("the figures hold a line without \": \"");
    std::string value;
    for (std::size_t i = colon + 2; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[i + 1] == 'n' ? '\n' : line[i + 1];
        ++i;
      } else {
        value += line[i];
      }
    }
    const std::string key = line.substr(0, colon);
    // Only the first line may be "picture", so a second "picture" line fails. A key given twice
    // keeps its last value.
    if (first != (key == "picture")) return Fail("the figures' first line is not their picture");
    if (first)
      figures.picture = value;
    else
      figures.lines[key] = value;
    first = false;
  }
  // Empty input has no picture line and fails here.
  if (first) return Fail("no figures were given");
  return figures;
}

Result<> CheckReportPath(const std::string& path) {
  auto fail = [&path](const std::string& why) { return Fail(path + ": " + why); };
  const fs::path file(path);
  std::string ending = file.extension().string();
  // The extension is lowercased, so "out.PNG" passes as well as "out.png".
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (ending != ".png") return fail("the picture's name must end in .png");
  std::error_code ec;
  // Errors are left in `ec` and count as false, so a path that cannot be examined is not treated
  // as a folder.
  if (fs::is_directory(file, ec)) return fail("is a folder");
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) return fail("cannot be written: no such folder");
  // The picture is written beside its place and renamed over it: the
  // folder must take a new file.
  const fs::path probe = folder / (".marupeko-sim-probe-" + file.filename().string());
  {
    std::ofstream out(probe, std::ios::binary);
    if (!out) return fail("cannot be written: the folder takes no new file");
  }
  fs::remove(probe, ec);
  // A path that does not exist yet passes. One that exists must be a regular file, because it will
  // be renamed over.
  if (fs::exists(file, ec) && !fs::is_regular_file(file, ec))
    return fail("cannot be written: not a regular file");
  return {};
}

std::string FindReportProgram(const std::string& programFolder) {
  // An empty folder means the program's own place was not found, and no other place is searched.
  if (programFolder.empty()) return {};
  for (const fs::path& candidate : {fs::path(programFolder) / kReportProgram,
                                    fs::path(programFolder) / "../lib/marupeko" / kReportProgram}) {
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate.lexically_normal().string();
  }
  return {};
}

Result<std::string> ReportProgramFor(const std::string& path, const std::string& programFolder) {
  // The path is checked first, so a bad path is reported even when the program is missing too.
  if (const Result<> writable = CheckReportPath(path); !writable.ok())
    return Fail(writable.problem);
  std::string program = FindReportProgram(programFolder);
  if (program.empty())
    return Fail(std::string("marupeko-sim: --report needs ") + kReportProgram +
                ", which is not installed beside this program");
  return program;
}

Result<> DrawReport(const std::string& program, const std::string& path,
                    const ReportFigures& figures) {
  const auto fail = [&program](const std::string& why) { return Fail(program + ": " + why); };
  int input[2], said[2];
  // O_CLOEXEC keeps the simulator's pipe ends out of the child; the dup2 actions below give it
  // only the two ends it uses.
  if (::pipe2(input, O_CLOEXEC) != 0) return fail(std::strerror(errno));
  if (::pipe2(said, O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    return fail(std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads the figures on stdin and its complaints arrive on stderr; stdout is inherited.
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, said[1], STDERR_FILENO);
  // argv needs writable char pointers, so the strings are copied first.
  std::string name = program, target = path;
  char* argv[] = {name.data(), target.data(), nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(said[1]);
  // The child's ends are already closed, so both of ours are closed before failing.
  if (spawned != 0) {
    ::close(input[1]);
    ::close(said[0]);
    return fail(std::strerror(spawned));
  }

  // The program reads all of its input before it says anything, so writing
  // it all first cannot wait on the other pipe. A program that ends early
  // must not end the simulator with SIGPIPE: its exit status tells.
  std::ostringstream text;
  figures.Write(text);
  const std::string bytes = text.str();
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  // A short write carries on from `done`; any other failure, such as EPIPE, stops writing and
  // leaves the verdict to the exit status.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(input[1], bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  ::close(input[1]);
  ::sigaction(SIGPIPE, &before, nullptr);
  std::string message;
  char buffer[4096];
  // Reads until end of file, which comes when the child has exited and no longer holds the write
  // end.
  for (;;) {
    const ssize_t n = ::read(said[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    message.append(buffer, std::size_t(n));
  }
  ::close(said[0]);
  int status = 0;
  // waitpid is retried when a signal interrupts it.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A clean exit with status 0 succeeds, and anything the child said is then ignored.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  while (!message.empty() && message.back() == '\n') message.pop_back();
  // The child's own words are returned as they are, with trailing line breaks trimmed. Without
  // any, a child killed by signal 9 gives "<program>: ended by signal 9".
  if (!message.empty()) return Fail(message);
  return fail(WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                  : "ended with status " + std::to_string(WEXITSTATUS(status)));
}

}  // namespace marupeko::sim
