/*
 * Reads and writes the settings file as its magic followed by the fields of set_file_layout in
 * order, each an int32 or float64 array. Reader and writer walk that same layout, so the field
 * order lives in one place. write_partial_result_flag rewrites one field by reading and then
 * writing the whole file. new_project_set_data builds the settings a new project starts with.
 */
#include "project/set_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "project/component_io.h"
#include "project/magics.h"
#include "project/set_layout.h"
#include "platform/last_error.h"

namespace qv {

int read_set_file(const std::string& path, SetData& data) {
  BinaryReader r(resolve_path(path));
  if (!r.is_open()) return 0;
  r.bytes(data.magic, sizeof data.magic);
  // Only six bytes of the magic are compared; all eight are kept in data.magic and written back
  // unchanged by write_set_file.
  if (!r.ok() || std::strncmp(data.magic, kSetMagic, 6) != 0) return -1;
  // A short file still fills what it holds; the reader's sticky failure
  // zeroes the fields after the break.
  for (const SetField& f : set_file_layout()) {
    if (f.type == SetFieldType::Int32)
      r.i32s(static_cast<int32_t*>(f.at(data)), static_cast<std::size_t>(f.count));
    else
      r.f64s(static_cast<double*>(f.at(data)), static_cast<std::size_t>(f.count));
  }
  // On -1 the fields read before the break stay in `data`.
  if (!r.ok()) {
    set_last_error("short settings file " + path);
    return -1;
  }
  return 1;
}

int write_set_file(const std::string& path, const SetData& data) {
  return write_component_file(path, [&](BinaryWriter& w) {
    w.bytes(data.magic, sizeof data.magic);
    for (const SetField& f : set_file_layout()) {
      if (f.type == SetFieldType::Int32)
        w.i32s(static_cast<const int32_t*>(f.at_const(data)), static_cast<std::size_t>(f.count));
      else
        w.f64s(static_cast<const double*>(f.at_const(data)), static_cast<std::size_t>(f.count));
    }
  });
}

// A settings file that cannot be opened or read (0 or -1) is left as it is, and the result is
// false; otherwise every other field is written back as read.
bool write_partial_result_flag(const std::string& path, int32_t value) {
  SetData set{};
  if (read_set_file(path, set) != 1) return false;
  set.partial_result = value;
  return write_set_file(path, set) == 1;
}

namespace {

// The static_cast lets one literal fill an array of either element type, e.g. 0 into an int32 or a
// double table.
template <typename T, std::size_t N, typename V>
void fill(T (&array)[N], V value) {
  std::fill(std::begin(array), std::end(array), static_cast<T>(value));
}

}  // namespace

SetData new_project_set_data() {
  // SetData{} zeroes every field not assigned below; strncpy pads any bytes past a shorter magic
  // with zeros.
  SetData s{};
  std::strncpy(s.magic, kSetMagic, sizeof s.magic);
  s.head_int_a = 0;
  s.head_int_b = 1;
  fill(s.table_int_a, 0);
  fill(s.table_real_a, 5.0);
  fill(s.table_int_b, 4);
  fill(s.table_int_c, 3);
  fill(s.table_real_b, 0.5);
  s.intersect_mode = 0;
  s.mesh_gref = 1.0;
  s.mesh_gnat = 2.0;
  s.mesh_gmax = 4.0;
  fill(s.region_curve_flags, 0);
  fill(s.region_scale_factors, 1.0);
  fill(s.region_box_sizes, 3.0);
  fill(s.region_box_flags, 0);
  s.edge_factor = 0.2;
  s.processor_count = 1;
  s.material_a_int_a = 1;
  // Materials a to d start with the same six reals (2100.0, 0.167, 2.1, 2.1, 0.1, 2.4e-6), so a
  // change to one default is a change in four places.
  s.material_a_real_a = 2100.0;
  s.material_a_real_b = 0.167;
  s.material_a_real_c = 2.1;
  s.material_a_real_d = 2.1;
  s.material_a_real_e = 0.1;
  s.material_a_real_f = 2.4e-6;
  s.material_a_int_b = 1;
  s.material_a_int_c = 3;
  s.material_a_int_d = 3;
  s.material_a_int_e = 1;
  s.material_a_int_f = 2;
  s.material_a_int_g = 0;
  s.material_a_real_g = 0.945;
  s.material_a_real_h = 0.0;
  s.material_a_int_h = 0;
  s.material_a_real_i = 3e-8;
  s.material_a_int_i = 0;
  s.material_a_real_j = 2e-6;
  s.material_a_int_j = 0;
  s.material_a_real_k = 1.5;
  s.material_a_int_k = 0;
  s.material_a_real_l = 5000.0;
  s.material_a_int_l = 1;
  s.material_a_int_m = 2;
  s.material_a_real_m = 1.0;
  s.material_a_real_n = 1.0;
  s.material_a_real_o = 3000.0;
  s.material_a_real_p = 0.0;
  s.material_a_real_q = 0.0;
  s.material_a_real_r = 0.3;
  s.material_a_int_n = 0;
  s.material_a_real_s = 1500.0;
  s.material_b_real_a = 2100.0;
  s.material_b_real_b = 0.167;
  s.material_b_real_c = 2.1;
  s.material_b_real_d = 2.1;
  s.material_b_real_e = 0.1;
  s.material_b_real_f = 2.4e-6;
  s.material_b_int_a = 0;
  s.material_b_real_g = 3e-8;
  s.material_b_int_b = 0;
  s.material_b_real_h = 2e-6;
  s.material_b_int_c = 0;
  s.material_b_real_i = 1.5;
  s.material_b_int_d = 0;
  s.material_b_real_j = 5000.0;
  s.material_b_int_e = 2;
  s.material_b_real_k = 1.0;
  s.material_b_real_l = 1.0;
  s.material_b_real_m = 3000.0;
  s.material_b_real_n = 0.0;
  s.material_b_real_o = 0.0;
  s.material_b_int_f = 0;
  s.material_c_real_a = 2100.0;
  s.material_c_real_b = 0.167;
  s.material_c_real_c = 2.1;
  s.material_c_real_d = 2.1;
  s.material_c_real_e = 0.1;
  s.material_c_real_f = 2.4e-6;
  s.material_c_int_a = 2;
  s.material_c_real_g = 1.0;
  s.material_c_real_h = 1.0;
  s.material_c_real_i = 3000.0;
  s.material_c_real_j = 0.0;
  s.material_c_real_k = 0.0;
  s.material_c_real_l = 0.3;
  s.material_c_int_b = 0;
  s.material_d_real_a = 2100.0;
  s.material_d_real_b = 0.167;
  s.material_d_real_c = 2.1;
  s.material_d_real_d = 2.1;
  s.material_d_real_e = 0.1;
  s.material_d_real_f = 2.4e-6;
  s.material_d_int_a = 2;
  s.material_d_real_g = 1.0;
  s.material_d_real_h = 1.0;
  s.material_d_real_i = 3000.0;
  s.material_d_real_j = 0.0;
  s.material_d_real_k = 0.0;
  s.material_d_real_l = 0.0;
  s.material_d_int_b = 1;
  s.material_d_real_m = 0.3;
  s.material_d_real_n = 0.3;
  s.material_d_int_c = 0;
  s.material_d_real_o = 1.0;
  s.material_d_real_p = 1.0;
  s.material_d_real_q = 100.0;
  s.material_d_real_r = 1e-7;
  s.material_d_real_s = 0.0;
  s.material_d_real_t = 0.0;
  fill(s.block_ints_20, 0);
  fill(s.block_ints_5, 0);
  s.solver_int_a = 0;
  s.solver_kind = 1;
  s.solver_int_b = 0;
  s.solver_int_c = 0;
  fill(s.solver_flags, 0);
  s.solver_real_a = 1.0;
  s.solver_int_d = 1;
  s.iteration_limit = 7;
  s.solver_real_b = 0.001;
  s.solver_int_e = 5;
  s.solver_int_f = 1;
  s.solver_int_g = 0;
  s.solver_int_h = 1;
  s.solver_real_c = 1.0;
  s.solver_int_i = 0;
  s.solver_int_j = 0;
  s.solver_int_k = 0;
  s.solution_method = 1;
  s.solution_param = -1;
  s.solver_int_l = 1;
  s.solver_int_m = 256;
  s.crush_strain_default = 3000.0;
  s.preconditioner = 1;
  s.preconditioner_kind1 = 1;
  s.unbalanced_force_factor = 1.0;
  s.yield_alpha = 0.07;
  s.arc_length = 0.0;
  s.arc_start_step = 0;
  s.solver_int_n = 7;
  s.solver_int_o = 20;
  s.solver_int_p = 1;
  s.solver_int_q = 0;
  s.density_floor_on = 1;
  s.density_floor_ratio = 0.001;
  s.density_floor_done = 0;
  fill(s.floor_result_ints, 0);
  fill(s.floor_result_a, 0.0);
  fill(s.floor_result_b, 0.0);
  fill(s.floor_result_c, 0.0);
  s.extra_ints_on = 0;
  fill(s.extra_ints_a, 0);
  fill(s.extra_ints_b, 0);
  s.flag_set_on = 0;
  fill(s.flag_set_a, 0);
  fill(s.flag_set_b, 0);
  s.keep_restart = 0;
  s.restart_input = 0;
  s.ready_flag = 0;
  // Starts at 0; write_partial_result_flag later changes this one field in the file.
  s.partial_result = 0;
  return s;
}

}  // namespace qv
