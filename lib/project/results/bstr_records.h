// The element records of one stress-result step: their sizes, how their
// values map to the fields of BstrStep and BstrExtraData, and the
// percentages against the ".prop" reference values. Used by bstr_file.cpp.
#pragma once

#include <cstdint>

#include "platform/files/binary_io.h"
#include "project/model/prop_file.h"
#include "project/results/bstr_file.h"

namespace qv {

// Record sizes: "BSO6.2" with every quantity stored, and "BST8.0".
inline constexpr int64_t kBsoShellBytes = 136;
inline constexpr int64_t kBsoSolidBytes = 84;
inline constexpr int64_t kBstShellBytes = 124;
inline constexpr int64_t kBstSolidBytes = 92;       // form 1
inline constexpr int64_t kBstSolidFormBBytes = 68;  // form 2

// A ".prop" record released when it goes out of scope.
struct PropGuard {
  PropData data;
  PropGuard() = default;
  PropGuard(const PropGuard&) = delete;
  PropGuard& operator=(const PropGuard&) = delete;
  ~PropGuard() { free_prop_data(data); }
};

// A value as a percentage of its reference: value x 100 / reference in
// float32, 0 when negative or not a number, at most 100.
float percent_of_reference(float value, float reference);

// One percentage rule: 0 for a reference of 0 or less, 100 when the
// element's code says so (`forced`), else the percentage of `value`.
float percent_rule(float reference, bool forced, float value);

// Reads the shell and solid records of the step at the reader's position
// (its header already stored in `step`: version, counts) and fills the
// arrays of `step` and, when given, `extra`. `form1_solids` is L ("BSO6.2")
// or L1 ("BST8.0"). 1, or -1 when the counts differ from `prop`, an element
// number lies outside the step, a read is short or memory is short (the
// arrays made so far stay in the records for the caller to release).
int read_step_records(BinaryReader& in, const PropData& prop, BstrStep& step, BstrExtraData* extra,
                      int32_t form1_solids);

}  // namespace qv
