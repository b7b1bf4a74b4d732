// Progress lines of the outside programs (mesher and solvers): the tagged
// text lines they print on standard output, the parser that picks the
// deciding line out of their output, and the end code and result flag that a
// runner derives from it.
//
// A progress line is: tag, blank, word, blank, integer, and after the solver
// tag "##$$ExSv" a second blank and integer (the result flag). Words: "end"
// (the integer is the program's end code), "proc" (the integer is a
// percentage), "mess" (a message without effect).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view kProgressTagJp4 = "##$$ExJp4";
inline constexpr std::string_view kProgressTagSolver = "##$$ExSv";
inline constexpr std::string_view kProgressTagCommon = "##$$ExCommon";
inline constexpr std::string_view kProgressTags[] = {kProgressTagJp4, kProgressTagSolver, kProgressTagCommon};

inline constexpr std::string_view kProgressWordEnd = "end";
inline constexpr std::string_view kProgressWordProc = "proc";
inline constexpr std::string_view kProgressWordMess = "mess";

// Longest word kept from a line; a longer word is cut to this length.
inline constexpr std::size_t kMaxProgressWordChars = 63;

// What a runner parses when the child has ended and left no more output
// (a plain failure), and while it runs without output or was just killed
// (still running).
inline constexpr std::string_view kChildEndedText = "##$$ExCommon end -1 0";
inline constexpr std::string_view kNothingReadText = "NO";

// One parsed progress line.
struct ProgressLineData {
  std::string word;         // the word after the tag; empty when no tag was found
  int32_t value = 0;        // first integer; 0 when absent
  int32_t result_flag = 0;  // second integer of a "##$$ExSv" line; 0 otherwise
};

// Where the tag that starts last in `text` begins (anywhere, also inside a
// line); npos when the text holds none.
std::size_t find_last_progress_tag(std::string_view text);

// Finds the tag that starts last in `text` (anywhere, also inside a line)
// and reads the fields after it into `line`, which is cleared first.
// Characters glued to the tag are skipped with it. Integers that cannot be
// read stay 0; out-of-range integers saturate at the int32 limits. The text
// may hold NUL bytes; they do not end it.
// Returns true when a tag was found.
bool parse_progress_line(std::string_view text, ProgressLineData& line);

// What a runner makes of a parsed line.
struct ProgressOutcome {
  int32_t end_code = 0;      // S: 0 still running, 1 ended well, negative the end code
  int32_t result_flag = 0;   // R: 1 when the results written so far are usable
  bool has_progress = false; // a "proc" line: `progress` is the percentage to show
  int32_t progress = 0;
};

// Derives S and R from a parsed line: "end" with a value >= 0 gives S = 1,
// "end" with a negative value gives S = value, every other line S = 0;
// R is the line's result flag in every case.
ProgressOutcome derive_progress_outcome(const ProgressLineData& line);

}  // namespace qv
