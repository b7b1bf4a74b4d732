// The material section of a ".prop": ten solid materials, ten shell
// materials and ten entries. In memory each field is an array of ten
// (indexed by material); the file holds the materials one after another,
// each with all its fields in the order of the record below, a law's table
// following right after its count. The section ends with int32 N and N
// legacy records of 48 bytes that this system never reads.
#pragma once

#include <cstdint>

#include "platform/files/binary_io.h"

namespace qv {

inline constexpr int kPropMaterialCount = 10;
inline constexpr int kPropLawCount = 5;
// One legacy record: int32, float64[2], int32, float64[2], int32[2].
inline constexpr int64_t kPropLegacyRecordBytes = 48;

struct PropMaterialData {
  // Solid materials 0-9.
  int32_t density_law_on[10];  // nonzero: the density floor treats the material
  double mat_reals_a[10][6];
  int32_t mat_int_a[10];
  int32_t mat_int_b[10];
  int32_t mat_int_c[10];
  int32_t mat_int_d[10];
  int32_t mat_int_e[10];
  int32_t mat_int_f[10];
  // Laws 1-5 at [material][0..4]; law 1 gives Young's modulus, the others
  // are carried. A table holds law_table_count (density, value) pairs.
  int32_t law_type[10][5];
  int32_t law_table_count[10][5];
  double* law_table[10][5];  // [2 count] each, null when the count is 0
  double mat_real_a[10];
  double mat_real_b[10];
  int32_t density_min_on[10];
  double density_min[10];
  int32_t density_max_on[10];
  double density_max[10];
  int32_t young_min_on[10];
  double young_min[10];
  int32_t young_max_on[10];
  double young_max[10];
  int32_t mat_int_g[10];
  int32_t mat_int_h[10];
  double mat_reals_b[10][5];
  int32_t mat_int_i[10];
  double mat_real_c[10];
  int32_t shell_mode[10];  // 0 none, 1 raise by the law, 2 copy the solid, 3 excluded
  double mat_real_d[10];
  double mat_reals_c[10][6];
  int32_t shell_density_min_on[10];
  double shell_density_min[10];
  int32_t shell_density_max_on[10];
  double shell_density_max[10];
  int32_t shell_young_min_on[10];
  double shell_young_min[10];
  int32_t shell_young_max_on[10];
  double shell_young_max[10];
  int32_t mat_int_j[10];
  double mat_reals_d[10][5];

  // Shell materials 0-9, carried.
  int32_t shell_mat_int_a[10];
  double shell_mat_reals_a[10][6];
  int32_t shell_mat_int_b[10];
  double shell_mat_reals_b[10][5];
  double shell_mat_real[10];
  int32_t shell_mat_int_c[10];
  double shell_mat_reals_c[10][6];
  int32_t shell_mat_int_d[10];
  double shell_mat_reals_d[10][5];

  // Entries 0-9, carried.
  int32_t entry_int[10];
  double entry_reals[10][6];
};

// Clears every field and law-table pointer (frees nothing).
void init_prop_materials(PropMaterialData& materials);

// Reads the section from the reader's position up to and including the ten
// entries (not N and its legacy records) into the cleared `materials`.
// Result: 1; -1 a short read, a negative or oversized table count or no
// memory (the law tables are then released).
int read_prop_material_section(BinaryReader& file, PropMaterialData& materials);

// True when every law has a count of at least 0 and the table a positive
// count asks for.
bool prop_materials_writable(const PropMaterialData& materials);

// Writes the section up to and including the ten entries (the caller writes
// N and any legacy records).
// Result: 1; -1 a failed write or materials that are not writable (then
// nothing is written).
int write_prop_material_section(BinaryWriter& file, const PropMaterialData& materials);

// Frees the five law tables of every solid material and clears them.
void free_prop_materials(PropMaterialData& materials);

}  // namespace qv
