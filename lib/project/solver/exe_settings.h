// The 208-byte settings block of the solver input "EXEC.BINP": the solver
// parameters of a ".set" as the solver reads them, with the choices between
// fields already made (override, solution parameter, preconditioner of the
// solver kind, optional extra ints and flag set). The block's field order is
// described once, by exe_settings_fields; the writer and the reader both run
// through it.
#pragma once

#include <cstdint>

#include "platform/files/binary_io.h"
#include "project/set_file.h"

namespace qv {

struct ExeSettingsData {
  int32_t solver_int_c = 0;
  int32_t solver_flags[3] = {};
  int32_t iteration_limit = 0;  // or the caller's override
  double solver_real_b = 0;
  int32_t solver_int_e = 0;
  int32_t solver_int_f = 0;
  int32_t solver_int_g = 0;
  int32_t solver_int_h = 0;
  double solver_real_c = 0;
  int32_t solver_int_j = 0;
  int32_t solver_int_k = 0;
  int32_t solution_method = 0;
  int32_t solution_param = 0;  // -1 unless solution_method is 2
  int32_t solver_int_l = 0;
  int32_t preconditioner = 0;  // the one of the settings' solver kind
  int32_t solver_int_m = 0;
  double crush_strain_default = 0;
  float unbalanced_force_factor = 0;
  float yield_alpha = 0;
  float arc_length = 0;
  int32_t arc_start_step = 0;
  int32_t solver_int_n = 0;
  int32_t solver_int_o = 0;
  int32_t solver_int_p = 0;
  int32_t solver_int_q = 0;
  int32_t extra_ints[6] = {};  // extra_ints_b[0-2], extra_ints_a[0-2], or zeros
  int32_t solver_int_i = 0;    // 0 unless the solver kind selects it
  int32_t flag_set[13] = {};   // flag_set_a[0-3], flag_set_b[0-8], or thirteen 1s
  int32_t keep_restart = 0;
  int32_t restart_input = 0;
};

// Runs `visit(pointer, count)` over the block's fields in file order; S is
// ExeSettingsData or const ExeSettingsData.
template <typename S, typename Visit>
constexpr void exe_settings_fields(S& s, Visit&& visit) {
  visit(&s.solver_int_c, 1);
  visit(s.solver_flags, 3);
  visit(&s.iteration_limit, 1);
  visit(&s.solver_real_b, 1);
  visit(&s.solver_int_e, 1);
  visit(&s.solver_int_f, 1);
  visit(&s.solver_int_g, 1);
  visit(&s.solver_int_h, 1);
  visit(&s.solver_real_c, 1);
  visit(&s.solver_int_j, 1);
  visit(&s.solver_int_k, 1);
  visit(&s.solution_method, 1);
  visit(&s.solution_param, 1);
  visit(&s.solver_int_l, 1);
  visit(&s.preconditioner, 1);
  visit(&s.solver_int_m, 1);
  visit(&s.crush_strain_default, 1);
  visit(&s.unbalanced_force_factor, 1);
  visit(&s.yield_alpha, 1);
  visit(&s.arc_length, 1);
  visit(&s.arc_start_step, 1);
  visit(&s.solver_int_n, 1);
  visit(&s.solver_int_o, 1);
  visit(&s.solver_int_p, 1);
  visit(&s.solver_int_q, 1);
  visit(s.extra_ints, 6);
  visit(&s.solver_int_i, 1);
  visit(s.flag_set, 13);
  visit(&s.keep_restart, 1);
  visit(&s.restart_input, 1);
}

inline constexpr int64_t kExeSettingsBytes = 208;

// The block for `set`, with `iteration_limit` in place of the settings' own
// (the caller passes set.iteration_limit for a normal run). Reals that the
// block holds as float32 are rounded once from the settings' float64.
ExeSettingsData make_exe_settings(const SetData& set, int32_t iteration_limit);

// Writes or reads the block at the current position; failures stay in the
// writer's or reader's sticky state.
void put_exe_settings(BinaryWriter& file, const ExeSettingsData& settings);
void get_exe_settings(BinaryReader& file, ExeSettingsData& settings);

}  // namespace qv
