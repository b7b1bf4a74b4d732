#include "jobdeck/child_watch.h"

#include <string>

namespace jobdeck {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

bool gather_child_output(qv::ChildProcess& child, bool ended, qv::ProgressLineAssembler& lines) {
  bool found = false;
  std::string chunk;
  for (std::size_t taken = 0; taken < kMaxOutputPerTick; taken += chunk.size()) {
    chunk.clear();
    if (child.read_output(chunk, kReadChunk) != 1) break;
    found = lines.feed(chunk) || found;
  }
  if (ended) found = lines.finish() || found;
  return found;
}

StepReading read_step(RunnerState& s) {
  qv::ChildProcess& child = *s.child_process;
  StepReading reading;
  reading.child_ended = !child.running();
  if (s.outcome_awaits_exit) {
    // The first deciding line decides: the wait for the exit only delays
    // taking the results.
    s.outcome_awaits_exit = false;
    if (!reading.child_ended) child.stop();
    reading.child_ended = true;
    reading.awaited = true;
    reading.outcome = s.awaited_outcome;
    return reading;
  }
  if (!reading.child_ended && s.stop_requested) {
    // What the killed child printed last is read on the next tick.
    child.stop();
    reading.child_ended = true;
    return reading;
  }
  gather_child_output(child, reading.child_ended, s.child_lines);
  qv::ProgressLineData line;
  if (s.child_lines.take(line)) {
    reading.outcome = qv::derive_progress_outcome(line);
  } else if (reading.child_ended) {
    qv::parse_progress_line(qv::kChildEndedText, line);
    reading.outcome = qv::derive_progress_outcome(line);
  }
  return reading;
}

}  // namespace jobdeck
