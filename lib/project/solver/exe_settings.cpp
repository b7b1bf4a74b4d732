/*
 * Builds the solver input's settings block from a project's settings record and moves it through
 * one field walk, exe_settings_fields, which writing and reading both use, so they visit the same
 * fields in the same order and sizes. A compile-time check sums those sizes against the block's
 * byte count. make_exe_settings produces the record that put_exe_settings writes, copying fields
 * and replacing those that the solver kind or options leave unused.
 */
#include "project/solver/exe_settings.h"

#include <algorithm>

#include "project/record_arrays.h"

namespace qv {
namespace {

// Summed over a default record at compile time, so a change to the field list that alters the size
// fails the build.
constexpr int64_t block_bytes() {
  ExeSettingsData s{};
  int64_t bytes = 0;
  exe_settings_fields(s, [&](auto* field, int count) { bytes += int64_t{sizeof *field} * count; });
  return bytes;
}
static_assert(block_bytes() == kExeSettingsBytes, "the solver reads a 208-byte settings block");

}  // namespace

ExeSettingsData make_exe_settings(const SetData& set, int32_t iteration_limit) {
  ExeSettingsData s;
  s.solver_int_c = set.solver_int_c;
  std::copy_n(set.solver_flags, 3, s.solver_flags);
  s.iteration_limit = iteration_limit;
  s.solver_real_b = set.solver_real_b;
  s.solver_int_e = set.solver_int_e;
  s.solver_int_f = set.solver_int_f;
  s.solver_int_g = set.solver_int_g;
  s.solver_int_h = set.solver_int_h;
  s.solver_real_c = set.solver_real_c;
  s.solver_int_j = set.solver_int_j;
  s.solver_int_k = set.solver_int_k;
  s.solution_method = set.solution_method;
  // Kept only for method 2; any other method writes -1.
  s.solution_param = set.solution_method == 2 ? set.solution_param : -1;
  s.solver_int_l = set.solver_int_l;
  s.preconditioner = set.solver_kind == 0 ? set.preconditioner : set.preconditioner_kind1;
  s.solver_int_m = set.solver_int_m;
  s.crush_strain_default = set.crush_strain_default;
  s.unbalanced_force_factor = static_cast<float>(set.unbalanced_force_factor);
  s.yield_alpha = static_cast<float>(set.yield_alpha);
  s.arc_length = static_cast<float>(set.arc_length);
  s.arc_start_step = set.arc_start_step;
  s.solver_int_n = set.solver_int_n;
  s.solver_int_o = set.solver_int_o;
  s.solver_int_p = set.solver_int_p;
  s.solver_int_q = set.solver_int_q;
  // The b values fill the first three slots and the a values the last three; when off, the
  // record's defaults stay.
  if (set.extra_ints_on != 0) {
    std::copy_n(set.extra_ints_b, 3, s.extra_ints);
    std::copy_n(set.extra_ints_a, 3, s.extra_ints + 3);
  }
  const bool int_i_used = (set.solver_kind == 0 && set.solver_int_c == 2) ||
                          (set.solver_kind == 1 && set.solver_flags[1] == 1);
  s.solver_int_i = int_i_used ? set.solver_int_i : 0;
  if (set.flag_set_on != 0) {
    std::copy_n(set.flag_set_a, 4, s.flag_set);
    std::copy_n(set.flag_set_b, 9, s.flag_set + 4);
  } else {
    // Four plus nine flags; with the set off, all thirteen are 1.
    std::fill_n(s.flag_set, 13, 1);
  }
  s.keep_restart = set.keep_restart;
  s.restart_input = set.restart_input;
  return s;
}

void put_exe_settings(BinaryWriter& file, const ExeSettingsData& settings) {
  exe_settings_fields(settings, [&](const auto* field, int count) { write_items(file, field, count); });
}

void get_exe_settings(BinaryReader& file, ExeSettingsData& settings) {
  exe_settings_fields(settings, [&](auto* field, int count) { read_items(file, field, count); });
}

}  // namespace qv
