// The mesh and material sections of the solver input.
#include <bit>

#include "platform/last_error.h"
#include "project/solver/analysis_records.h"
#include "project/solver/exe_file_writer.h"
#include "project/solver/exe_generated_items.h"

namespace qv {
namespace {

// Group numbers, then first-family flags, of `count` elements.
void write_groups_and_flags(BinaryWriter& file, const int32_t* bits, int64_t count, bool triangle) {
  // Two whole arrays, all group numbers then all flags, each computed per element through a small
  // buffer.
  write_generated<int32_t>(file, count, [&](int64_t i) { return exe_group_number(bits[i], triangle); });
  write_generated<int32_t>(file, count, [&](int64_t i) { return exe_first_family_flag(bits[i]); });
}

// Writes `count` items of each listed array (float arrays travel as their bits).
template <typename... Arrays>
void write_arrays(BinaryWriter& file, int64_t count, const Arrays*... arrays) {
  (write_items(file, arrays, static_cast<std::size_t>(count)), ...);
}

}  // namespace

int32_t exe_group_number(int32_t material_bits, bool triangle) {
  const auto bits = static_cast<uint32_t>(material_bits);
  // A single bit, tested without a population count (a library call on
  // processors the build does not assume).
  if (bits == 0 || (bits & (bits - 1)) != 0) return 0;
  const int bit = std::countr_zero(bits);
  // Bit 12 gives family 1, k 2, so group 2; bit 20 gives family 2, kept for tetrahedra but 0 for
  // triangles; bit 10 has k 0 and gives 0.
  const int family = bit / 10, k = bit % 10;
  return family < (triangle ? 2 : 3) && k != 0 ? k : 0;
}

// Tests the low ten bits: 0x401 (bits 0 and 10) gives flag 1 even though its group number is 0, as
// two bits are set.
int32_t exe_first_family_flag(int32_t material_bits) { return (material_bits & 0x3FF) != 0 ? 1 : 0; }

int write_exe_mesh(BinaryWriter& file, const GeomData& geom, const PropData& prop) {
  // The same check write_exe_file runs first, repeated so this section refuses on its own.
  if (!analysis_records_consistent(geom, prop)) {
    set_last_error("the element properties do not fit the model");
    return -1;
  }
  // Tetrahedron arrays go out even when e is 0 (as empty writes), while the triangle, set-A and
  // set-B blocks are skipped when their count is 0.
  const int64_t n = geom.node_count, e = geom.tetra_count, t = geom.triangle_count;
  const int64_t a = geom.set_a_count, b = geom.set_b_count;
  for (int32_t count : {geom.node_count, geom.tetra_count, geom.count_c, geom.triangle_count,
                        geom.set_a_count, geom.set_b_count, geom.group_entry_total})
    file.i32(count);
  file.f32s(geom.coords.data(), static_cast<std::size_t>(3 * n));
  write_groups_and_flags(file, geom.tetra_bits.data(), e, false);
  file.i32s(geom.tetra_nodes.data(), static_cast<std::size_t>(4 * e));
  if (t > 0) {
    write_groups_and_flags(file, geom.tri_bits.data(), t, true);
    file.i32s(geom.tri_nodes.data(), static_cast<std::size_t>(3 * t));
    file.i32s(prop.shell_prop_g, static_cast<std::size_t>(t));
  }
  if (a > 0) {
    file.i32s(geom.set_a_nodes.data(), static_cast<std::size_t>(2 * a));
    file.i32s(prop.set_a_prop, static_cast<std::size_t>(a));
    file.i32s(geom.set_a_values.data(), static_cast<std::size_t>(3 * a));
  }
  if (b > 0) {
    file.i32s(geom.set_b_nodes.data(), static_cast<std::size_t>(6 * b));
    write_arrays(file, b, prop.set_b_prop_a, prop.set_b_prop_b);
  }
  // Each group's number, counted from 1, is repeated once per entry: sizes 2 and 1 give 1, 1, 2.
  // The lists then follow with two int32 per entry.
  for (int32_t g = 0; g < geom.group_count; ++g)
    write_generated<int32_t>(file, geom.group_sizes[g], [g](int64_t) { return g + 1; });
  for (int32_t g = 0; g < geom.group_count; ++g)
    file.i32s(geom.group_lists[g].data(), 2 * static_cast<std::size_t>(geom.group_sizes[g]));
  return file.ok() ? 1 : -1;
}

bool exe_tables_writable(const PropData& prop, const GeomData& geom) {
  // Table j is scaled by group j, so tables cannot outnumber groups; a table without pairs may sit
  // on an empty group, as nothing is divided.
  if (prop.table_count < 0 || prop.table_count > geom.group_count) return false;
  for (int32_t j = 0; j < prop.table_count; ++j)
    if (prop.tables[j].pair_count < 0 || (prop.tables[j].pair_count > 0 && geom.group_sizes[j] <= 0))
      return false;
  return true;
}

int write_exe_materials(BinaryWriter& file, const PropData& prop, const GeomData& geom) {
  if (!exe_tables_writable(prop, geom)) {
    set_last_error("a value table has no node group with entries");
    return -1;
  }
  // Twelve solid arrays of prop.solid_count items each, their reals written as bits; the twelve
  // shell arrays follow only when there are shells.
  write_arrays(file, prop.solid_count, prop.solid_young, prop.solid_prop_b, prop.solid_prop_c,
               prop.solid_prop_d, prop.solid_prop_e, prop.solid_density, prop.solid_yield_criterion,
               prop.solid_tensile_release, prop.solid_compressive_release, prop.solid_crush_strain,
               prop.solid_prop_k, prop.solid_prop_l);
  if (prop.shell_count > 0)
    write_arrays(file, prop.shell_count, prop.shell_young, prop.shell_prop_b, prop.shell_prop_c,
                 prop.shell_prop_d, prop.shell_prop_e, prop.shell_density, prop.shell_yield_criterion,
                 prop.shell_tensile_release, prop.shell_compressive_release, prop.shell_crush_strain,
                 prop.shell_prop_l, prop.shell_prop_m);
  if (prop.set_a_count > 0) {
    file.i32s(prop.set_a_prop3, 3 * static_cast<std::size_t>(prop.set_a_count));
    file.i32s(prop.set_a_prop_c, static_cast<std::size_t>(prop.set_a_count));
  }
  file.i32(prop.table_count);
  for (int32_t j = 0; j < prop.table_count; ++j) {
    const PropTableData& table = prop.tables[j];
    const double group_size = geom.group_sizes[j];
    file.i32(table.pair_count);
    // Even positions are x and pass unchanged; odd ones are y divided by the group size: size 4
    // turns (1.0, 8.0) into (1.0, 2.0).
    write_generated<double>(file, 2 * int64_t{table.pair_count}, [&](int64_t i) {
      return i % 2 == 0 ? table.pairs[i] : table.pairs[i] / group_size;
    });
  }
  return file.ok() ? 1 : -1;
}

}  // namespace qv
