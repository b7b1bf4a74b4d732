// The analysis settings file (".set"): the flat record SetData, its reader
// and writer, and the values a new project starts with.
//
// The file is 1680 bytes: the 8-byte magic and the 159 fields below, raw and
// little-endian with no padding. Its field order is described once, in
// set_layout.h; the record keeps the suite's memory order, which differs from
// the file order in the material blocks and for solver_int_i.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

// Fields in memory order. Most carry values the suite only hands on; the
// comments name the ones this system reads or changes.
struct SetData {
  char magic[8];  // "SET100" and two NUL bytes
  // Header and ICEM mesh route.
  int32_t head_int_a;
  int32_t head_int_b;
  int32_t table_int_a[8];
  double table_real_a[8];  // [1] goes to the outside mesher
  int32_t table_int_b[8];
  int32_t table_int_c[8];
  double table_real_b[8];
  int32_t intersect_mode;  // ICEM route: 2 intersects all region surfaces at once
  double mesh_gref;  // ICEM global reference size
  double mesh_gnat;  // ICEM global natural size
  double mesh_gmax;  // ICEM global maximum size
  int32_t region_curve_flags[14];  // ICEM, per surface region: extract curves
  double region_scale_factors[14];  // ICEM, per surface region: size scale factor
  double region_box_sizes[14];  // ICEM, per surface region: bounding-box density size
  int32_t region_box_flags[14];  // ICEM, per surface region: make a bounding-box density
  double edge_factor;  // ICEM edge factor
  int32_t processor_count;  // ICEM processors
  // Material defaults, blocks a to d: carried from file to file unchanged.
  int32_t material_a_int_a;
  double material_a_real_a;
  double material_a_real_b;
  double material_a_real_c;
  double material_a_real_d;
  double material_a_real_e;
  double material_a_real_f;
  int32_t material_a_int_b;
  int32_t material_a_int_c;
  int32_t material_a_int_d;
  int32_t material_a_int_e;
  int32_t material_a_int_f;
  int32_t material_a_int_g;
  double material_a_real_g;
  double material_a_real_h;
  int32_t material_a_int_h;
  double material_a_real_i;
  int32_t material_a_int_i;
  double material_a_real_j;
  int32_t material_a_int_j;
  double material_a_real_k;
  int32_t material_a_int_k;
  double material_a_real_l;
  int32_t material_a_int_l;
  int32_t material_a_int_m;
  double material_a_real_m;
  double material_a_real_n;
  double material_a_real_o;
  double material_a_real_p;
  double material_a_real_q;
  double material_a_real_r;
  int32_t material_a_int_n;
  double material_a_real_s;
  double material_b_real_a;
  double material_b_real_b;
  double material_b_real_c;
  double material_b_real_d;
  double material_b_real_e;
  double material_b_real_f;
  int32_t material_b_int_a;
  double material_b_real_g;
  int32_t material_b_int_b;
  double material_b_real_h;
  int32_t material_b_int_c;
  double material_b_real_i;
  int32_t material_b_int_d;
  double material_b_real_j;
  int32_t material_b_int_e;
  double material_b_real_k;
  double material_b_real_l;
  double material_b_real_m;
  double material_b_real_n;
  double material_b_real_o;
  int32_t material_b_int_f;
  double material_c_real_a;
  double material_c_real_b;
  double material_c_real_c;
  double material_c_real_d;
  double material_c_real_e;
  double material_c_real_f;
  int32_t material_c_int_a;
  double material_c_real_g;
  double material_c_real_h;
  double material_c_real_i;
  double material_c_real_j;
  double material_c_real_k;
  double material_c_real_l;
  int32_t material_c_int_b;
  double material_d_real_a;
  double material_d_real_b;
  double material_d_real_c;
  double material_d_real_d;
  double material_d_real_e;
  double material_d_real_f;
  int32_t material_d_int_a;
  double material_d_real_g;
  double material_d_real_h;
  double material_d_real_i;
  double material_d_real_j;
  double material_d_real_k;
  double material_d_real_l;
  int32_t material_d_int_b;
  double material_d_real_m;
  double material_d_real_n;
  int32_t material_d_int_c;
  double material_d_real_o;
  double material_d_real_p;
  double material_d_real_q;
  double material_d_real_r;
  double material_d_real_s;
  double material_d_real_t;
  // Solver parameters.
  int32_t block_ints_20[20];
  int32_t block_ints_5[5];
  int32_t solver_int_a;
  int32_t solver_kind;  // solver generation: 0 first, 1 second
  int32_t solver_int_b;
  int32_t solver_int_c;  // with solver kind 0, 2 selects solver_int_i
  int32_t solver_flags[3];  // [1] selects solver_int_i with kind 1; [2] density floor
  double solver_real_a;
  int32_t solver_int_d;
  int32_t iteration_limit;  // nonlinear iterations
  double solver_real_b;
  int32_t solver_int_e;
  int32_t solver_int_f;
  int32_t solver_int_g;
  int32_t solver_int_h;
  double solver_real_c;
  int32_t solver_int_i;  // stored in the file after extra_ints_b
  int32_t solver_int_j;
  int32_t solver_int_k;
  int32_t solution_method;  // 0 sparse, 1 ICCG, 3 modified BiCGStab (2 accepted)
  int32_t solution_param;  // parameter of solution method 2
  int32_t solver_int_l;
  int32_t solver_int_m;
  double crush_strain_default;  // micro-strain, for rows without their own
  int32_t preconditioner;  // with solver kind 0
  int32_t preconditioner_kind1;  // with solver kind 1
  double unbalanced_force_factor;  // 0.01-1.0
  double yield_alpha;  // Drucker-Prager alpha (0: von Mises)
  double arc_length;  // arc-length increment width, 0.01-1.0
  int32_t arc_start_step;  // counted from 1 over the load sections
  int32_t solver_int_n;
  int32_t solver_int_o;
  int32_t solver_int_p;
  int32_t solver_int_q;
  int32_t density_floor_on;  // 1 = apply the density floor
  double density_floor_ratio;  // floor = ratio x largest element density
  int32_t density_floor_done;  // 1 when the floor raised an element
  int32_t floor_result_ints[2];
  double floor_result_a[2];
  double floor_result_b[2];
  double floor_result_c[2];
  int32_t extra_ints_on;  // nonzero: extra_ints_b, extra_ints_a go to the solver
  int32_t extra_ints_a[3];
  int32_t extra_ints_b[3];
  int32_t flag_set_on;  // nonzero: flag_set_a, flag_set_b go to the solver
  int32_t flag_set_a[4];
  int32_t flag_set_b[9];
  int32_t keep_restart;  // 1 = keep the restart file of an analysis
  int32_t restart_input;  // 1 = continue from the restart file
  int32_t ready_flag;  // 1 = ready for analysis (set outside the suite)
  int32_t partial_result;  // 1 = the last analysis ended partially
};

// Reads a ".set" file (found without regard to case).
// Result: 1 read; 0 the file cannot be opened; -1 wrong magic (first six
// characters) or a short read. A short file leaves the fields that were read
// filled and the rest zero.
int read_set_file(const std::string& path, SetData& data);

// Writes `data` with its own magic as an atomic replace (an existing file
// spelled in another case is replaced under its own name).
// Result: 1 written; 0 the file cannot be created; -1 a write failed, in
// which case the old file is left as it was.
int write_set_file(const std::string& path, const SetData& data);

// The settings of a new project, magic "SET100" included.
SetData new_project_set_data();

// Sets the `partial_result` field of the settings file `path` to `value`,
// the other fields as they were. False when the file does not read or
// cannot be written (then it is as it was).
bool write_partial_result_flag(const std::string& path, int32_t value);

}  // namespace qv
