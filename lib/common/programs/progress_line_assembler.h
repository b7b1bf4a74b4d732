// Assembles a child program's output, read from its pipe in chunks of any
// size, into complete lines and keeps the last progress line among them.
// A line split across two reads is parsed once, when its end has arrived;
// after the child has ended, its unfinished last line is parsed too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/programs/progress_line.h"

namespace qv {

class ProgressLineAssembler {
 public:
  // Longest line held while waiting for its end. A longer line is parsed in
  // pieces, so a child that never ends its line cannot make the runner hold
  // its whole output. A piece ends where the last tag in it begins (or where
  // its end may still grow into a tag), so a cut never parts a tag from the
  // fields after it.
  static constexpr std::size_t kMaxHeldLineBytes = 64 * 1024;

  // Adds one chunk of output (any bytes, NUL included) and parses every line
  // it completes. Returns true when one of them held a progress tag.
  bool feed(std::string_view chunk);

  // The child has ended: its held unfinished line counts as a last line.
  // Returns true when that line held a progress tag.
  bool finish();

  // Hands out the last progress line found since the previous take.
  // Returns false (and leaves `line` as it is) when none was found.
  bool take(ProgressLineData& line);

  // Bytes held of a line whose end has not arrived yet.
  std::size_t held_bytes() const { return held_.size(); }

 private:
  bool complete_line();
  bool cut_held_line();

  std::string held_;
  ProgressLineData last_;
  bool has_last_ = false;
};

}  // namespace qv
