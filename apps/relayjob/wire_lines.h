// Reading the server's text lines: a small field scanner with the rules of
// the C scanf conversions the lines were designed for ("%s" a blank-separated
// word, "%d" a decimal int32), and the readers of the schedule, finished-job
// and progress lines built on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/programs/progress_line.h"

namespace qv::relayjob {

// Longest host name a list line carries; a longer word is cut to it.
inline constexpr std::size_t kMaxHostChars = 127;

// Reads blank-separated fields from the front of a text. The text ends at
// its first NUL byte. Blanks are the C locale's white-space characters.
class FieldScanner {
 public:
  explicit FieldScanner(std::string_view text);

  // Skips one word ("%*s"); false when no word is left.
  bool skip_word();
  // Reads one word ("%Ns"); a word longer than `width` is cut to `width`
  // characters and its rest skipped. False when no word is left.
  bool word(std::string& out, std::size_t width);
  // Reads one decimal int32 ("%d"): blanks, an optional sign, digits. The
  // scan stops right after the digits. False (nothing read) when no digit
  // follows or the number does not fit in an int32.
  bool integer(int32_t& out);
  // Skips blanks and then `literal` exactly; false when it does not follow.
  bool literal(std::string_view literal);

 private:
  void skip_blanks();
  std::string_view text_;
  std::size_t at_ = 0;
};

// The text up to its first NUL byte (a server line as a C string).
std::string text_before_nul(std::string_view text);

// True when `text` begins with `prefix` (compared byte by byte).
bool begins_with(std::string_view text, std::string_view prefix);

// The head of a schedule entry: "##KT_SOLV", host, job id.
struct ScheduleHead {
  std::string host;
  int32_t id = 0;
};
// Reads host and id from a schedule head line (fields after the first
// word). nullopt when either is missing or malformed.
std::optional<ScheduleHead> read_schedule_head(std::string_view line);

// The head of a finished entry: "##KT_AFTER", host, id, end code, result kind.
struct FinishedHead {
  std::string host;
  int32_t id = 0;
  int32_t end_code = 0;
  int32_t result_kind = 0;
};
// Reads host, id, end code and kind (fields after the first word); nullopt
// when any is missing or malformed.
std::optional<FinishedHead> read_finished_head(std::string_view line);

// Reads a progress line of the running-job reply: tag, word, value and the
// optional result flag (0 when absent). nullopt when fewer than three fields
// can be read or the tag does not begin with the solver's tag.
std::optional<ProgressLineData> read_progress_reply(std::string_view line);

}  // namespace qv::relayjob
