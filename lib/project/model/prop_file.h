// The element property file (".prop", magic "PRP100"): one value per element
// for each property of the solid (tetrahedron) and shell (triangle)
// elements, arrays for the model's element sets and surface pairs, named
// value tables, and the material section with the laws and bounds of ten
// solid and ten shell materials.
//
// File layout (little-endian, no padding):
//   1. char[8] magic; int32 S, count_c, H, A, B, C, T       (36 bytes)
//   2. uint8[S] solid_bytes; the first six solid arrays      (25 S)
//   3. the first seven shell arrays                          (28 H)
//   4. set-A arrays (20 A), set-B arrays (8 B), pair arrays (8 C)
//   5. T named tables: int32 id, int32 name length, the name's bytes,
//      int32 pair count, float64 (x, y) pairs
//   6. the last six solid arrays (24 S), the last six shell arrays (24 H)
//   7. the material section (prop_materials.h), then int32 N legacy records
//      of 48 bytes each (always written as 0, never read)
// An array whose count is 0 is absent from the file and null in memory.
#pragma once

#include <cstdint>
#include <string>

#include "project/magics.h"
#include "project/model/prop_materials.h"
#include "project/model/prop_tables.h"

namespace qv {

// The element part of a ".prop". The reader allocates every array;
// free_prop_data frees them. Real values are float32; the fields the suite
// only carries are kept as their 32-bit patterns (int32).
struct PropData {
  char magic[8] = {};
  int32_t solid_count = 0;  // S, at least 1; the model's tetra_count
  int32_t count_c = 0;
  int32_t shell_count = 0;  // H; the model's triangle_count
  int32_t set_a_count = 0;  // A
  int32_t set_b_count = 0;  // B
  int32_t surface_pair_count = 0;  // C
  int32_t table_count = 0;  // T

  uint8_t* solid_bytes = nullptr;  // [S]
  // The twelve solid arrays [S], in record order.
  float* solid_young = nullptr;  // kgf/mm2
  int32_t* solid_prop_b = nullptr;
  int32_t* solid_prop_c = nullptr;
  int32_t* solid_prop_d = nullptr;
  int32_t* solid_prop_e = nullptr;
  float* solid_density = nullptr;  // kg/mm3
  int32_t* solid_yield_criterion = nullptr;  // 0 auto, 1 von Mises, 2 Drucker-Prager
  float* solid_tensile_release = nullptr;
  float* solid_compressive_release = nullptr;
  float* solid_crush_strain = nullptr;  // micro-strain
  int32_t* solid_prop_k = nullptr;
  int32_t* solid_prop_l = nullptr;

  // The thirteen shell arrays [H], in record order; null when H is 0.
  float* shell_young = nullptr;
  int32_t* shell_prop_b = nullptr;
  int32_t* shell_prop_c = nullptr;
  int32_t* shell_prop_d = nullptr;
  int32_t* shell_prop_e = nullptr;
  float* shell_density = nullptr;
  int32_t* shell_prop_g = nullptr;  // travels in the solver input's mesh section
  int32_t* shell_yield_criterion = nullptr;
  float* shell_tensile_release = nullptr;
  float* shell_compressive_release = nullptr;
  float* shell_crush_strain = nullptr;
  int32_t* shell_prop_l = nullptr;
  int32_t* shell_prop_m = nullptr;

  int32_t* set_a_prop = nullptr;    // [A]
  int32_t* set_a_prop3 = nullptr;   // [3A]
  int32_t* set_a_prop_c = nullptr;  // [A]
  int32_t* set_b_prop_a = nullptr;  // [B]
  int32_t* set_b_prop_b = nullptr;  // [B]
  int32_t* pair_prop_a = nullptr;   // [C]
  int32_t* pair_prop_b = nullptr;   // [C]

  PropTableData* tables = nullptr;  // [T], null when T is 0
};

// Reads parts 1-6 of a ".prop" (found without regard to case) into `data`,
// which is cleared first.
// Result: 1 read; 0 the file cannot be opened; -1 wrong magic, S below 1, a
// negative count, a count the file cannot hold, a short read or no memory
// (the record is then released: every pointer null).
int read_prop_file(const std::string& path, PropData& data);

// Reads the material section of a ".prop" into `materials` (cleared first),
// seeking over parts 2-6 by their counts.
// Result: 1 read; 0 the file cannot be opened; -1 the header checks of
// read_prop_file fail, a count the file cannot hold, a short read or no
// memory (the law tables are then released).
int read_prop_materials(const std::string& path, PropMaterialData& materials);

// Writes a whole ".prop" (parts 1-7, no legacy records) with the record's
// own magic, as an atomic replace.
// Result: 1 written; 0 the file cannot be created; -1 a write failed, or a
// negative count or a missing array, table name, table pairs or law table
// that a positive count asks for (checked before the file is touched; the
// old file is kept either way).
int write_prop_file(const std::string& path, const PropData& data, const PropMaterialData& materials);

// Converts a file of the oldest legacy variant: reads its six-count header,
// seeks over its element part (49 bytes a solid, 52 a shell, then the set
// and pair arrays), and writes `new_path` with a six-count header (magic
// "PRP100", no table count), the element arrays of `data` in the split
// order of parts 2-4 and 6 without tables, and the old file's material
// section with its legacy records, value for value.
// Result: 1 written; 0 either file cannot be opened; -1 otherwise.
int rewrite_prop_file(const std::string& old_path, const std::string& new_path, const PropData& data);

// Frees every array and the named tables of `data` and clears the pointers;
// the counts keep their values. Safe on a released or cleared record.
void free_prop_data(PropData& data);

}  // namespace qv
