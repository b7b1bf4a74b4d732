// The constraint file (".cond", magic "CND8.0"): the load sections of the
// analysis and twenty load curves; curve i belongs with load case i of the
// ".forc" (forc_file.h).
//
// File layout (little-endian, no padding):
//   char[8] magic
//   float64 scale_a, scale_b; int32 step_count s (0-11);
//   float64[s] step_values; int32[s] step_divisions
//   20 curves: int32 curve_int_a, _b, _c, _d, curve_count m; when m > 0
//     int32[m] curve_refs and float64[m] each of curve_times, curve_force,
//     curve_moment, curve_kind2, curve_kind3
#pragma once

#include <cstdint>
#include <string>

#include "project/magics.h"

namespace qv {

inline constexpr int kMaxStepCount = 11;
inline constexpr int kCurveCount = 20;

struct CondData {
  char magic[8];
  double scale_a;  // step and time scale
  double scale_b;  // the same for the second solver generation
  int32_t step_count;  // load sections, 0-11
  double step_values[11];
  int32_t step_divisions[11];
  int32_t curve_int_a[20];
  int32_t curve_int_b[20];
  int32_t curve_int_c[20];
  int32_t curve_int_d[20];
  int32_t curve_count[20];  // points of each curve
  // Per point of curve i, [curve_count[i]] each, null when the count is 0.
  int32_t* curve_refs[20];  // 0 the case direction, 1-10 a reference vector
  double* curve_times[20];  // time or step
  double* curve_force[20];  // factor of kind-0 and kind-1 force records
  double* curve_moment[20];  // factor of kind-1 moment records
  double* curve_kind2[20];
  double* curve_kind3[20];
};

// Reads a ".cond" (found without regard to case) into `data`; the curve
// pointers are nulled first.
// Result: 1 read; 0 the file cannot be opened; -1 wrong magic, a step count
// outside 0-11, a negative curve count or one the file cannot hold, a short
// read or no memory (the record then holds no arrays).
int read_cond_file(const std::string& path, CondData& data);

// Writes `data` with its own magic as a ".cond" (atomic replace).
// Result: 1 written; 0 the file cannot be created; -1 a write failed, a step
// count outside 0-11 or a curve whose arrays are missing (the old file is
// then left as it was).
int write_cond_file(const std::string& path, const CondData& data);

// Frees the six per-point arrays of every curve and nulls them.
void free_cond_data(CondData& data);

}  // namespace qv
