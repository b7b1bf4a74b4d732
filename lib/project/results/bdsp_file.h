// The displacement result file (".Bdsp"; the solver writes "EXEC.Bdsp"),
// step by step, in two versions:
//   "BDO6.2": char[8] magic; int32[2] (unused); int32[4] present flags of
//     record kinds 1-4; steps: int32 id a, id b, N1-N4, int32[2] (unused),
//     then the records of each present kind.
//   "BDS8.0": char[8] magic; int32[5] present flags of kinds 1-5; steps:
//     int32 id a, id b, N1-N5, then the records of each present kind.
// A record is 16 bytes: int32 id (1-based), float32[3]. For kind 1 the id
// is a node number and the values its displacement x, y, z.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/binary_io.h"
#include "project/magics.h"

namespace qv {

inline constexpr int kBdspKinds = 5;

// One step as read; the record owns its arrays (free_bdsp_step).
struct BdspStep {
  int32_t version = 0;                 // 0 "BDO6.2", 1 "BDS8.0"
  int32_t present[kBdspKinds] = {};    // the file's flags; 1 where it has none
  uint32_t step_id_a = 0;
  uint32_t step_id_b = 0;
  int32_t count[kBdspKinds] = {};      // N1-N5 (N5 0 in "BDO6.2")
  float* node_values = nullptr;        // [3 N1] by node number - 1; null when kind 1 is absent
  // Kinds 2-5: N ids (file id - 1) and 3 N values, in file order; null when
  // the kind is absent or its count is 0 (kind 5 only in "BDS8.0").
  int32_t* kind2_ids = nullptr;
  float* kind2_values = nullptr;
  int32_t* kind3_ids = nullptr;
  float* kind3_values = nullptr;
  int32_t* kind4_ids = nullptr;
  float* kind4_values = nullptr;
  int32_t* kind5_ids = nullptr;
  float* kind5_values = nullptr;
};

// The version of the file at `path`. Result: 1 with version 1 ("BDO6.2") or
// 2 ("BDS8.0"); 0 the file cannot be opened; -1 a short header or another
// magic (version 0).
int probe_bdsp_version(const std::string& path, int32_t& version);

// The number of complete steps. A step cut short (the solver still writing)
// or with a negative count ends the count. Result: 1; 0 the file cannot be
// opened; -1 another magic or a short file header (count 0).
int count_bdsp_steps(const std::string& path, int32_t& count);

// The same on a file open after its magic, for each version. 1, or -1 on a
// short file header (count 0).
int count_bdsp_steps_v1(BinaryReader& in, int32_t& count);
int count_bdsp_steps_v2(BinaryReader& in, int32_t& count);

// Reads step k (0-based) into `step` (preset first). Result: 1 read; 0 the
// file cannot be opened; -1 another magic, no step k, a short read, no
// memory, N1 below 1, a negative count of a present kind or a kind-1 node
// number outside 1 to N1. On -1 no array is left behind.
int read_bdsp_step(const std::string& path, int32_t k, BdspStep& step);

// The same on a file open after its magic, for each version. 1 or -1.
int read_bdsp_step_v1(BinaryReader& in, int32_t k, BdspStep& step);
int read_bdsp_step_v2(BinaryReader& in, int32_t k, BdspStep& step);

// Frees every array of `step` and clears the pointers.
void free_bdsp_step(BdspStep& step);

}  // namespace qv
