// SPDX-License-Identifier: GPL-3.0-or-later
// --report FILE.png is drawn by marupeko-sim-report, a program of its own
// beside the simulator, so that the simulator links no Qt: the simulator
// writes the figures of its picture to that program's input, one
// "key: value" a line, the first naming the kind of picture ("picture:
// balance"). A new kind of picture is a new first line and a new drawing in
// that program; the simulator's side stays plain C++.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "core/data/result.h"

namespace marupeko::sim {

// The program's file name, found beside the simulator in the build tree and
// in lib/marupeko when installed.
inline constexpr const char* kReportProgram = "marupeko-sim-report";

// A picture's figures as text, the way they travel between the programs.
struct ReportFigures {
  std::string picture;                       // the kind: "balance"
  std::map<std::string, std::string> lines;  // every other line, by key

  void Set(const std::string& key, const std::string& value) { lines[key] = value; }
  // The value, or "" for a key that is not there.
  std::string Text(const std::string& key) const;
  // A value of whole numbers apart by spaces; a word that is not one is
  // left out.
  std::vector<long long> Numbers(const std::string& key) const;

  // A value holding a line break is written with it as "\n" (and "\" as
  // "\\"), so each key keeps one line.
  void Write(std::ostream& out) const;
  static Result<ReportFigures> Read(std::istream& in);
};

// Whether a picture can be written at `path`, asked before any race is
// played: a name ending in .png, in a folder that exists and takes a new
// file, and not a folder itself. The problem names the path.
Result<> CheckReportPath(const std::string& path);

// The report program for a simulator in `programFolder`: beside it, or in
// ../lib/marupeko from it; never looked for anywhere else. Empty when
// neither is there.
std::string FindReportProgram(const std::string& programFolder);

// --report's checks before anything is played: the path (CheckReportPath)
// and the program that draws it (FindReportProgram). The program, or the
// problem.
Result<std::string> ReportProgramFor(const std::string& path, const std::string& programFolder);

// Runs `program` to draw `figures` as the picture `path`; the problem is
// what the program said, or how it ended.
Result<> DrawReport(const std::string& program, const std::string& path,
                    const ReportFigures& figures);

}  // namespace marupeko::sim
