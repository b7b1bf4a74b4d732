/*
 * Walks result-file steps through a ResultStepLayout: each header is header_values int32s, and
 * data_size turns it into the bytes skipped to reach the next step. Counting and seeking rely on
 * the reader's sticky failure: once a read or skip runs short, ok() stays false and the walk ends.
 */
#include "project/results/result_steps.h"

#include <cstring>


namespace qv {
namespace {

bool read_step_header(BinaryReader& in, const ResultStepLayout& layout, ResultStepHeader& header) {
  // Values past header_values stay 0 rather than keeping the previous step's counts.
  header = {};
  in.i32s(header.values, static_cast<std::size_t>(layout.header_values));
  return in.ok();
}

}  // namespace

int32_t read_result_magic(BinaryReader& in, const char* magic1, const char* magic2) {
  char magic[8] = {};
  in.bytes(magic, sizeof magic);
  if (!in.ok()) return 0;
  // Only the first six of the eight bytes are compared; the last two may hold anything.
  if (std::strncmp(magic, magic1, 6) == 0) return 1;
  if (std::strncmp(magic, magic2, 6) == 0) return 2;
  return 0;
}

int probe_result_file(const std::string& path, const char* magic1, const char* magic2,
                      int32_t& version) {
  version = 0;
  return run_on_result_file(path, magic1, magic2, [&](BinaryReader&, int found) {
    version = found;
    return 1;
  });
}

bool next_complete_step(BinaryReader& in, const ResultStepLayout& layout, ResultStepHeader& header) {
  if (!read_step_header(in, layout, header)) return false;
  // A damaged count ends the walk: stepping by a negative size would walk
  // back over the same steps for ever.
  const int64_t size = layout.data_size(header, layout.context);
  if (size < 0) {
    in.fail();
    return false;
  }
  in.skip(size);
  return in.ok();
}

int32_t count_complete_steps(BinaryReader& in, const ResultStepLayout& layout) {
  int32_t count = 0;
  ResultStepHeader header;
  while (count < INT32_MAX && next_complete_step(in, layout, header)) ++count;
  return count;
}

bool seek_result_step(BinaryReader& in, const ResultStepLayout& layout, int32_t k,
                      ResultStepHeader& header) {
  if (k < 0) return false;
  for (int32_t index = 0; index < k; ++index)
    if (!next_complete_step(in, layout, header)) return false;
  // Step k's data is left unread, so the reader stays at its first record; only its counts are
  // checked here.
  return read_step_header(in, layout, header) && layout.data_size(header, layout.context) >= 0;
}

}  // namespace qv
