#include "common/programs/progress_line_assembler.h"

#include <algorithm>

namespace qv {
namespace {

// Length of the longest end of `text` that is the start of a tag but not a
// whole one: output that the next bytes may still turn into a tag.
std::size_t tag_start_at_end(std::string_view text) {
  std::size_t longest = 0;
  for (std::string_view tag : kProgressTags)
    for (std::size_t length = std::min(text.size(), tag.size() - 1); length > longest; --length)
      if (text.ends_with(tag.substr(0, length))) longest = length;
  return longest;
}

}  // namespace

bool ProgressLineAssembler::feed(std::string_view chunk) {
  bool found = false;
  while (!chunk.empty()) {
    const std::size_t newline = chunk.find('\n');
    const std::size_t piece = std::min(newline, chunk.size());
    const std::size_t room = kMaxHeldLineBytes - held_.size();
    if (piece > room) {
      held_.append(chunk.substr(0, room));
      chunk.remove_prefix(room);
      found |= cut_held_line();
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

// The held line has reached the bound: it is cut where its last tag begins,
// or where its end may still grow into a tag. What goes before the cut holds
// no tag that the rest will not outdo, so it is dropped unparsed. A held line
// that is all one tag and what follows it is parsed whole; the start of a
// tag at its end is kept all the same, since the next bytes may complete a
// tag that outdoes the one parsed.
bool ProgressLineAssembler::cut_held_line() {
  const std::size_t keep_from = find_last_progress_tag(held_);
  if (keep_from != 0) {
    held_.erase(0, keep_from == std::string::npos ? held_.size() - tag_start_at_end(held_) : keep_from);
    return false;
  }
  const std::string tag_start = held_.substr(held_.size() - tag_start_at_end(held_));
  const bool found = complete_line();
  held_ = tag_start;
  return found;
}

}  // namespace qv
