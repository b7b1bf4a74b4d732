// The machinery the two solver result files (".Bdsp" and ".Bstr") share:
// each begins with an 8-byte magic naming one of two versions, then a file
// header, then steps one after another, each a header of int32 values
// followed by data whose size the header's counts give. The solver appends
// steps while it runs, so only complete steps count.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/binary_io.h"
#include "platform/files/files.h"

namespace qv {

// A step header as read: at most eight int32 values (ids, then counts).
struct ResultStepHeader {
  int32_t values[8] = {};
};

// Size in bytes of a step's data after its header, from the header; -1 when
// the counts are negative or the size overflows (a damaged step).
using ResultStepSize = int64_t (*)(const ResultStepHeader& header, const void* context);

// The layout of one file version: step header length and data size.
struct ResultStepLayout {
  int header_values;         // int32 values in a step header
  ResultStepSize data_size;  // bytes of a step's data after its header
  const void* context;       // passed to data_size (the file header's flags)
};

// Reads the 8-byte magic at the reader's position and names the version:
// 1 when its first six characters are `magic1`, 2 when `magic2`, 0 for a
// short file or any other magic.
int32_t read_result_magic(BinaryReader& in, const char* magic1, const char* magic2);

// Opens `path` (found without regard to case) and reads its magic.
// Result: 1 with version 1 or 2; 0 the file cannot be opened; -1 a short
// header or another magic (version 0).
int probe_result_file(const std::string& path, const char* magic1, const char* magic2,
                      int32_t& version);

// Opens `path` (found without regard to case), reads its magic and runs
// `run(reader, version)` with the reader after the magic. Result: 0 the file
// cannot be opened; -1 a short header or another magic; else what `run`
// returns.
template <typename Run>
int run_on_result_file(const std::string& path, const char* magic1, const char* magic2, Run&& run) {
  BinaryReader in(resolve_path(path));
  if (!in.is_open()) return 0;
  const int32_t version = read_result_magic(in, magic1, magic2);
  return version == 0 ? -1 : run(in, version);
}

// Reads the next step header and steps over the step's data. True when the
// step is complete; false (the reader failed) when its header or data is
// cut short or its counts are damaged.
bool next_complete_step(BinaryReader& in, const ResultStepLayout& layout, ResultStepHeader& header);

// Counts the complete steps from the reader's position to the first step
// that is cut short or damaged.
int32_t count_complete_steps(BinaryReader& in, const ResultStepLayout& layout);

// Positions the reader after the header of step k (0-based), read into
// `header`, stepping over the data of the steps before it. False when there
// is no step k: a step header before it is cut short, its counts are
// damaged or its data runs past the end of the file.
bool seek_result_step(BinaryReader& in, const ResultStepLayout& layout, int32_t k,
                      ResultStepHeader& header);

}  // namespace qv
