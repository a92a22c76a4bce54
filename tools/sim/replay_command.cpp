// SPDX-License-Identifier: GPL-3.0-or-later
// marupeko-sim --replay: plays a replay on the core from the data it carries
// and checks it against the outcome it records.
#include <ostream>
#include <sstream>

#include "core/data/file_io.h"
#include "core/data/replay_file.h"
#include "core/race/replay.h"
#include "simulation.h"

namespace marupeko::sim {

// Loads the replay, plays it and compares it with the outcome it records. Returns 1 when loading,
// playing or writing the transcript fails, 4 when a turn went another way, and 0 when it matches.
int RunReplay(const Options& o, std::ostream& out, std::ostream& err) {
  const Result<LoadedReplay> loaded = LoadReplay(o.replay);
  if (!loaded.ok()) {
    err << o.replay << ": " << loaded.problem << "\n";
    return 1;
  }
  ReplayRun run(*loaded);
  std::ostringstream transcript;
  std::unique_ptr<RaceObserver> writer;
  if (!o.transcript.empty()) {
    // The transcript is gathered in memory and written only once play has succeeded, so a failed
    // play leaves no file. It is still written when the replay differs, because the file is
    // written before `matches` is looked at.
    writer = TranscriptWriter(transcript);
    run.Watch(writer.get());
  }
  const Result<ReplayVerdict> verdict = run.Play();
  if (!verdict.ok()) {
    err << o.replay << ": " << verdict.problem << "\n";
    return 1;
  }
  if (writer) {
    const std::string text = transcript.str();
    if (const Result<> written = WriteWholeFile(o.transcript, AsBytes(text)); !written.ok()) {
      err << written.problem << "\n";  // it names the file
      return 1;
    }
  }
  const ReplayOutcome& outcome = verdict->played.outcome;
  if (!verdict->matches) {
    out << "replay: differs\n";
    err << o.replay << ": turn " << verdict->turn << " went another way: " << verdict->difference
        << "\n";
    return 4;
  }
  out << "replay: matches\n";
  // The outcome counts players from 0 and the line counts them from 1, so winner 0 is printed as
  // "winner: 1".
  out << "winner: " << outcome.winner + 1 << "\n";
  out << "turns: " << outcome.turns << "\n";
  out << "landings: " << outcome.landings.size() << "\n";
  return 0;
}

}  // namespace marupeko::sim
