/*
 * Reassembles progress lines from output arriving in chunks of any size: feed cuts chunks at line
 * feeds and holds an unfinished line in held_, complete_line parses each finished line and keeps
 * only the latest that parses, finish flushes a last line without a line feed, and take hands that
 * line out once.
 */
#include "common/progress_line_assembler.h"

#include <algorithm>

namespace qv {

bool ProgressLineAssembler::feed(std::string_view chunk) {
  bool found = false;
  while (!chunk.empty()) {
    const std::size_t newline = chunk.find('\n');
    const std::size_t piece = std::min(newline, chunk.size());
    const std::size_t room = kMaxHeldLineBytes - held_.size();
    // A line longer than kMaxHeldLineBytes is cut: its first bytes are parsed as a line of their
    // own and the rest starts a new one.
    if (piece > room) {
      held_.append(chunk.substr(0, room));
      chunk.remove_prefix(room);
      found |= complete_line();
      continue;
    }
    held_.append(chunk.substr(0, piece));
    if (newline == std::string_view::npos) break;
    chunk.remove_prefix(piece + 1);
    found |= complete_line();
  }
  return found;
}

bool ProgressLineAssembler::finish() {
  if (held_.empty()) return false;
  return complete_line();
}

bool ProgressLineAssembler::take(ProgressLineData& line) {
  if (!has_last_) return false;
  line = std::move(last_);
  last_ = ProgressLineData{};
  has_last_ = false;
  return true;
}

bool ProgressLineAssembler::complete_line() {
  ProgressLineData line;
  const bool found = parse_progress_line(held_, line);
  held_.clear();
  if (!found) return false;
  last_ = std::move(line);
  has_last_ = true;
  return true;
}

}  // namespace qv
