/*
 * Implements the scanf-like field reading. A FieldScanner holds the line cut at its first NUL and
 * a position at_, and each read skips blanks from there first. Each line reader makes a scanner
 * for its line, reads its fields in order and gives nullopt at the first one that fails.
 */
#include "relayjob/wire_lines.h"

#include <algorithm>
#include <limits>

namespace qv::relayjob {
namespace {

// Space plus '\t' through '\r' (9 to 13): tab, newline, vertical tab, form feed and carriage
// return.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

FieldScanner::FieldScanner(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

void FieldScanner::skip_blanks() {
  while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
}

bool FieldScanner::word(std::string& out, std::size_t width) {
  skip_blanks();
  std::size_t start = at_;
  while (at_ < text_.size() && !is_blank(text_[at_])) ++at_;
  if (at_ == start) return false;
  // With width 0, as skip_word passes, `out` is emptied but the position still moves past the
  // whole word.
  out.assign(text_.substr(start, std::min(at_ - start, width)));
  return true;
}

bool FieldScanner::skip_word() {
  std::string ignored;
  return word(ignored, 0);
}

// Digits are scanned on a local copy of the position and committed only on success, so a failed
// read leaves at_ just past the blanks.
bool FieldScanner::integer(int32_t& out) {
  skip_blanks();
  std::size_t at = at_;
  bool negative = false;
  if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) negative = text_[at++] == '-';
  std::size_t digits_start = at;
  int64_t value = 0;
  while (at < text_.size() && text_[at] >= '0' && text_[at] <= '9') {
    value = value * 10 + (text_[at++] - '0');
    // The limit is int32 max + 1 so that "-2147483648" can be negated into range; "2147483648"
    // gets through here but fails below. Stopping early also keeps a long digit run from
    // overflowing the int64.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
  }
  // A lone sign, or no digit at all, reads nothing.
  if (at == digits_start) return false;
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(value);
  at_ = at;
  return true;
}

bool FieldScanner::literal(std::string_view literal) {
  skip_blanks();
  if (!begins_with(text_.substr(at_), literal)) return false;
  at_ += literal.size();
  return true;
}

std::string text_before_nul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

bool begins_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::optional<ScheduleHead> read_schedule_head(std::string_view line) {
  FieldScanner scan(line);
  ScheduleHead head;
  if (!scan.skip_word() || !scan.word(head.host, kMaxHostChars) || !scan.integer(head.id)) return std::nullopt;
  return head;
}

std::optional<FinishedHead> read_finished_head(std::string_view line) {
  FieldScanner scan(line);
  FinishedHead head;
  if (!scan.skip_word() || !scan.word(head.host, kMaxHostChars) || !scan.integer(head.id) ||
      !scan.integer(head.end_code) || !scan.integer(head.result_kind))
    return std::nullopt;
  return head;
}

std::optional<ProgressLineData> read_progress_reply(std::string_view line) {
  FieldScanner scan(line);
  std::string tag;
  ProgressLineData data;
  if (!scan.word(tag, kMaxProgressWordChars) || !scan.word(data.word, kMaxProgressWordChars) ||
      !scan.integer(data.value))
    return std::nullopt;
  // The tag is checked only after all three fields are read, so a line with a foreign tag is
  // refused either way.
  if (!begins_with(tag, kProgressTagSolver)) return std::nullopt;
  // A missing or malformed flag is taken as 0 and the line still counts.
  if (!scan.integer(data.result_flag)) data.result_flag = 0;
  return data;
}

}  // namespace qv::relayjob
