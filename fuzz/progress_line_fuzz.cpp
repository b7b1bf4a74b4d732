// Child output of any bytes, read in chunks of any size: the assembler must
// stay bounded and give the same last progress line however the output was
// cut into reads.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/programs/progress_line.h"
#include "common/programs/progress_line_assembler.h"

namespace {

struct Result {
  bool found = false;
  qv::ProgressLineData line;
};

// Feeds `text` in chunks of `step` bytes (the whole text when 0), then ends.
Result assemble(std::string_view text, std::size_t step) {
  qv::ProgressLineAssembler assembler;
  Result result;
  while (!text.empty()) {
    const std::size_t size = step == 0 ? text.size() : std::min(step, text.size());
    assembler.feed(text.substr(0, size));
    text.remove_prefix(size);
    if (assembler.held_bytes() > qv::ProgressLineAssembler::kMaxHeldLineBytes) std::abort();
    if (assembler.take(result.line)) result.found = true;
  }
  assembler.finish();
  if (assembler.take(result.line)) result.found = true;
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 16;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  qv::ProgressLineData line;
  qv::parse_progress_line(text, line);
  if (line.word.size() > qv::kMaxProgressWordChars) std::abort();
  qv::derive_progress_outcome(line);

  const Result whole = assemble(text, 0);
  const Result chunked = assemble(text, step);
  if (whole.found != chunked.found || whole.line.word != chunked.line.word ||
      whole.line.value != chunked.line.value || whole.line.result_flag != chunked.line.result_flag)
    std::abort();
  return 0;
}
