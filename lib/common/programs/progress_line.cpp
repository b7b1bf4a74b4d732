#include "common/programs/progress_line.h"

#include <algorithm>
#include <limits>

namespace qv {
namespace {

// The blanks of the C library's "%s" and "%d" in the C locale. NUL is not
// among them: it is an ordinary character of the output.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads fields the way "%s" and "%d" do, from a position in the text.
class FieldReader {
 public:
  FieldReader(std::string_view text, std::size_t position) : text_(text), at_(position) {}

  // Skips one blank-separated token (the tag and whatever is glued to it).
  bool skip_token() {
    skip_blanks();
    if (at_ == text_.size()) return false;
    while (at_ < text_.size() && !is_blank(text_[at_])) ++at_;
    return true;
  }

  // Reads a token of at most `limit` characters; the rest of a longer token
  // is left for the next field, as a bounded "%s" does.
  bool word(std::string& out, std::size_t limit) {
    skip_blanks();
    if (at_ == text_.size()) return false;
    const std::size_t start = at_;
    while (at_ < text_.size() && at_ - start < limit && !is_blank(text_[at_])) ++at_;
    out.assign(text_.substr(start, at_ - start));
    return true;
  }

  // Reads an optionally signed decimal integer; a value beyond the int32
  // range saturates at its limit. False (and `out` untouched) without digits.
  bool integer(int32_t& out) {
    skip_blanks();
    std::size_t at = at_;
    bool negative = false;
    if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) negative = text_[at++] == '-';
    if (at == text_.size() || text_[at] < '0' || text_[at] > '9') return false;
    // Accumulate towards the limit of the sign, stopping there.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (; at < text_.size() && text_[at] >= '0' && text_[at] <= '9'; ++at)
      if (magnitude < limit) magnitude = std::min<int64_t>(limit, magnitude * 10 + (text_[at] - '0'));
    out = static_cast<int32_t>(negative ? -magnitude : magnitude);
    at_ = at;
    return true;
  }

 private:
  void skip_blanks() {
    while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
  }

  std::string_view text_;
  std::size_t at_;
};

}  // namespace

std::size_t find_last_progress_tag(std::string_view text) {
  for (std::size_t i = text.size(); i-- > 0;) {
    const std::string_view rest = text.substr(i);
    for (std::string_view tag : kProgressTags)
      if (rest.starts_with(tag)) return i;
  }
  return std::string_view::npos;
}

bool parse_progress_line(std::string_view text, ProgressLineData& line) {
  line = ProgressLineData{};
  const std::size_t at = find_last_progress_tag(text);
  if (at == std::string_view::npos) return false;
  FieldReader reader(text, at);
  if (reader.skip_token() && reader.word(line.word, kMaxProgressWordChars) && reader.integer(line.value) &&
      text.substr(at).starts_with(kProgressTagSolver))
    reader.integer(line.result_flag);
  return true;
}

ProgressOutcome derive_progress_outcome(const ProgressLineData& line) {
  ProgressOutcome outcome;
  outcome.result_flag = line.result_flag;
  if (line.word == kProgressWordEnd) {
    outcome.end_code = line.value >= 0 ? 1 : line.value;
  } else if (line.word == kProgressWordProc) {
    outcome.has_progress = true;
    outcome.progress = line.value;
  }
  return outcome;
}

}  // namespace qv
