// The load file (".forc", magic "FOC9.0"): twenty load cases, twenty node
// groups and five extra records. Load case i belongs with curve i of the
// ".cond" (cond_file.h).
//
// File layout (little-endian, no padding):
//   char[8] magic
//   20 cases: int32 case_kind, case_options[3], point_count n, case_int;
//     float64 case_direction[3], case_matrix[16]; int32 case_pair[2];
//     float64 case_moment[3], case_real, case_vector[3]          (240 bytes)
//     and when n > 0: float64[n] point_values, point_values_b,
//     point_values_c; int32[n] point_nodes; int32 case_ints10[10];
//     float64 ref_vectors[30], ref_matrices[160]          (28 n + 1560 bytes)
//   20 groups: int32 count, group_options[6], int32[count] nodes (28 + 4 count)
//   5 extras: int32 count_a, count_b; float64 extra_vector[3],
//     extra_matrix[16], extra_scale; int32[count_a] list_a, int32[count_b]
//     list_b; int32 extra_int                       (172 + 4 (count_a + count_b))
// A file whose counts are all 0 is 6228 bytes.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/core/records.h"
#include "project/magics.h"

namespace qv {

inline constexpr int kLoadCaseCount = 20;
inline constexpr int kNodeGroupCount = 20;
inline constexpr int kExtraRecordCount = 5;

// Each field is an array over the cases (groups, extras). The lists are
// allocated by the reader and freed by free_forc_data.
struct ForcData {
  int32_t case_kind[20];        // 0-3
  int32_t case_options[20][3];  // [i][2]: mode of kind 0 (0 or 1)
  int32_t point_count[20];      // n; 0 = case unused
  int32_t case_int[20];
  double case_direction[20][3];  // initially (0, 0, 1)
  Matrix4dData case_matrix[20];  // initially the identity
  int32_t case_pair[20][2];
  double case_moment[20][3];
  double case_real[20];
  double case_vector[20][3];  // [i][0]: total of kind-3 and mode-1 cases
  double* point_values[20];    // [n]
  double* point_values_b[20];  // [n]; not read (null after reading)
  double* point_values_c[20];  // [n]; not read (null after reading)
  int32_t* point_nodes[20];    // [n] node number of each point
  int32_t case_ints10[20][10];
  double ref_vectors[20][10][3];    // reference vectors 1-10, initially (0, 0, 1)
  double ref_matrices[20][10][16];  // initially the identity

  int32_t group_node_count[20];
  int32_t group_options[6][20];  // option k of group j at [k][j]
  int32_t* group_nodes[20];      // [group_node_count]

  int32_t extra_count_a[5];
  int32_t extra_count_b[5];
  double extra_vector[5][3];  // initially (0, 0, 1)
  Matrix4dData extra_matrix[5];  // initially the identity
  double extra_scale[5];
  int32_t* extra_list_a[5];  // [extra_count_a]
  int32_t* extra_list_b[5];  // [extra_count_b]
  int32_t extra_int[5];
};

// Clears every case, group and extra record, sets the initial vectors
// (0, 0, 1) and identity matrices, and nulls every pointer (frees nothing).
void init_forc_data(ForcData& data);

// Reads a ".forc" (found without regard to case) into `data`, initialised
// first. The second and third per-point arrays are skipped and stay null.
// Result: 1 read; 0 the file cannot be opened; -1 wrong magic, a negative
// count, a count the file cannot hold, a short read or no memory (the record
// is then released: every pointer null).
int read_forc_file(const std::string& path, ForcData& data);

// Writes `data` as a ".forc" (atomic replace). A case whose mode
// (case_options[i][2]) is 1 has its case_ints10 set to 0 in the record
// before they are written; a per-point array or list the record does not
// hold is written as zeros.
// Result: 1 written; 0 the file cannot be created; -1 a write failed (the
// old file is then left as it was).
int write_forc_file(const std::string& path, ForcData& data);

// Frees the four per-point arrays of every case, the group lists and the
// extra lists and nulls them. Safe on an initialised or released record.
void free_forc_data(ForcData& data);

}  // namespace qv
