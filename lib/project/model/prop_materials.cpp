/*
 * Reads and writes the material section of a ".prop" in one fixed field order.
 * solid_material_fields, shell_material_fields and entry_fields each describe that order once, and
 * material_section walks them for every material, driven by either MaterialReader or
 * MaterialWriter, so both directions always agree. The reader allocates each law table from its
 * stored pair count, and free_prop_materials releases those tables. write_prop_material_section
 * first checks the law tables with prop_materials_writable, so a section with a missing table is
 * refused before any byte is written.
 */
#include "project/model/prop_materials.h"

#include <cstring>
#include <type_traits>

#include "project/record_arrays.h"

namespace qv {
namespace {

// A law table entry is one (x, y) pair of float64 values.
inline constexpr int64_t kLawPairBytes = 16;

// The file order of one material's fields, described once for both
// directions. `io` is a MaterialReader or a MaterialWriter; M is the record,
// const when writing.
template <typename M, typename Io>
void solid_material_fields(M& m, int j, Io& io) {
  io.value(m.density_law_on[j]);
  io.values(m.mat_reals_a[j]);
  io.value(m.mat_int_a[j]);
  io.value(m.mat_int_b[j]);
  io.value(m.mat_int_c[j]);
  io.value(m.mat_int_d[j]);
  io.value(m.mat_int_e[j]);
  io.value(m.mat_int_f[j]);
  // Each of the kPropLawCount laws is stored as its type, its pair count, then 2 x count doubles.
  // For example, a count of 3 takes 8 + 48 bytes.
  for (int k = 0; k < kPropLawCount; ++k)
    io.law(m.law_type[j][k], m.law_table_count[j][k], m.law_table[j][k]);
  io.value(m.mat_real_a[j]);
  io.value(m.mat_real_b[j]);
  io.value(m.density_min_on[j]);
  io.value(m.density_min[j]);
  io.value(m.density_max_on[j]);
  io.value(m.density_max[j]);
  io.value(m.young_min_on[j]);
  io.value(m.young_min[j]);
  io.value(m.young_max_on[j]);
  io.value(m.young_max[j]);
  io.value(m.mat_int_g[j]);
  io.value(m.mat_int_h[j]);
  io.values(m.mat_reals_b[j]);
  io.value(m.mat_int_i[j]);
  io.value(m.mat_real_c[j]);
  io.value(m.shell_mode[j]);
  io.value(m.mat_real_d[j]);
  io.values(m.mat_reals_c[j]);
  io.value(m.shell_density_min_on[j]);
  io.value(m.shell_density_min[j]);
  io.value(m.shell_density_max_on[j]);
  io.value(m.shell_density_max[j]);
  io.value(m.shell_young_min_on[j]);
  io.value(m.shell_young_min[j]);
  io.value(m.shell_young_max_on[j]);
  io.value(m.shell_young_max[j]);
  io.value(m.mat_int_j[j]);
  io.values(m.mat_reals_d[j]);
}

template <typename M, typename Io>
void shell_material_fields(M& m, int k, Io& io) {
  io.value(m.shell_mat_int_a[k]);
  io.values(m.shell_mat_reals_a[k]);
  io.value(m.shell_mat_int_b[k]);
  io.values(m.shell_mat_reals_b[k]);
  io.value(m.shell_mat_real[k]);
  io.value(m.shell_mat_int_c[k]);
  io.values(m.shell_mat_reals_c[k]);
  io.value(m.shell_mat_int_d[k]);
  io.values(m.shell_mat_reals_d[k]);
}

template <typename M, typename Io>
void entry_fields(M& m, int l, Io& io) {
  io.value(m.entry_int[l]);
  io.values(m.entry_reals[l]);
}

// Material-major order: every field of solid material 0, then of 1, ...;
// then the shell materials; then the entries.
template <typename M, typename Io>
void material_section(M& m, Io& io) {
  for (int j = 0; j < kPropMaterialCount; ++j) solid_material_fields(m, j, io);
  for (int k = 0; k < kPropMaterialCount; ++k) shell_material_fields(m, k, io);
  for (int l = 0; l < kPropMaterialCount; ++l) entry_fields(m, l, io);
}

struct MaterialReader {
  BinaryReader& file;
  // Cleared when a law table cannot be allocated, so read_prop_material_section returns -1 even if
  // the file reads were fine.
  bool allocated = true;

  void value(int32_t& v) { v = file.i32(); }
  void value(double& v) { v = file.f64(); }
  template <std::size_t N>
  void values(double (&v)[N]) { file.f64s(v, N); }
  void law(int32_t& type, int32_t& count, double*& table) {
    type = file.i32();
    count = file.i32();
    // If the rest of the file cannot hold `count` pairs, the table is left unallocated and the
    // reader is left failed. Later fields then read nothing useful.
    if (!file.fits(count, kLawPairBytes)) return;
    if (!allocate_items(table, 2 * int64_t{count})) {
      allocated = false;
      file.fail();
      return;
    }
    // Two doubles per pair, x then y, filled straight into the freshly allocated table.
    file.f64s(table, 2 * static_cast<std::size_t>(count));
  }
};

struct MaterialWriter {
  BinaryWriter& file;

  void value(int32_t v) { file.i32(v); }
  void value(double v) { file.f64(v); }
  template <std::size_t N>
  void values(const double (&v)[N]) { file.f64s(v, N); }
  void law(int32_t type, int32_t count, const double* table) {
    file.i32(type);
    file.i32(count);
    // prop_materials_writable has already ensured that a table exists whenever the count is
    // positive.
    file.f64s(table, 2 * static_cast<std::size_t>(count));
  }
};

}  // namespace

void init_prop_materials(PropMaterialData& materials) {
  // Zeroing with memset is only valid for a trivially copyable record. The assertion stops a
  // member with a constructor from slipping in, and the zeroing leaves every law table pointer
  // null.
  static_assert(std::is_trivially_copyable_v<PropMaterialData>);
  std::memset(&materials, 0, sizeof materials);
}

int read_prop_material_section(BinaryReader& file, PropMaterialData& materials) {
  MaterialReader reader{file};
  material_section(materials, reader);
  // On failure, the tables allocated so far are released before returning -1.
  if (file.ok() && reader.allocated) return 1;
  free_prop_materials(materials);
  return -1;
}

bool prop_materials_writable(const PropMaterialData& materials) {
  for (int j = 0; j < kPropMaterialCount; ++j)
    for (int k = 0; k < kPropLawCount; ++k) {
      const int32_t count = materials.law_table_count[j][k];
      // Rejects a negative count, or a positive count whose table is null.
      if (count < 0 || (count > 0 && !materials.law_table[j][k])) return false;
    }
  return true;
}

int write_prop_material_section(BinaryWriter& file, const PropMaterialData& materials) {
  if (!prop_materials_writable(materials)) return -1;
  MaterialWriter writer{file};
  material_section(materials, writer);
  return file.ok() ? 1 : -1;
}

void free_prop_materials(PropMaterialData& materials) {
  for (auto& laws : materials.law_table)
    for (double*& table : laws) release_items(table);
}

}  // namespace qv
