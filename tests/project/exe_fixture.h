// A hand-built mini project for the solver-input tests: two tetrahedra
// sharing a face, one shell, set-A and set-B items, two surface pairs whose
// second lists are equal, two node groups, one value table, a load case of
// every kind and two extra records. Its five component files are written
// into a folder; the model file is built field by field here, the others
// through their own writers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "project/model/cond_file.h"
#include "project/model/forc_file.h"
#include "project/set_file.h"
#include "prop_fixture.h"
#include "support/fixture_builder.h"
#include "support/temp_folder.h"

namespace qv::test {

// Coordinate of node k, axis c, in coordinate set s of the model.
inline float mini_coord(int set, int node, int axis) { return static_cast<float>(set * 10 + node + axis * 0.25); }

// The model part's content.
struct MiniModel {
  int32_t nodes = 5;
  std::vector<int32_t> tetra_nodes = {0, 1, 2, 3, 1, 2, 3, 4};
  // bit 1: group 1, first family; bits 3 and 23: group 0, first family.
  std::vector<int32_t> tetra_bits = {0x2, 0x800008};
  std::vector<int32_t> tri_nodes = {1, 2, 3};
  std::vector<int32_t> tri_bits = {1 << 12};  // group 2, second family
  int32_t count_c = 7;
  // One block of two set-A items and one set-B item.
  std::vector<int32_t> set_a_nodes = {0, 1, 2, 3};
  std::vector<int32_t> set_a_values = {11, 12, 13, 21, 22, 23};
  std::vector<int32_t> set_a_extra = {5, 6, 7, 8};
  std::vector<int32_t> set_b_nodes = {0, 1, 2, 3, 4, 0};
  // Pair 0: first {0,1,2}, second {1,2,3}; pair 1: first {0,1,3},{0,2,3},
  // second {1,2,3} (equal to pair 0's second).
  std::vector<int32_t> pair_first_counts = {1, 2};
  std::vector<int32_t> pair_second_counts = {1, 1};
  std::vector<std::vector<int32_t>> pair_first = {{0, 1, 2}, {0, 1, 3, 0, 2, 3}};
  std::vector<std::vector<int32_t>> pair_second = {{1, 2, 3}, {1, 2, 3}};
  std::vector<int32_t> pair_items = {3, 4};
  std::vector<std::vector<int32_t>> groups = {{0, 10, 1, 11}, {4, 14}};  // two int32 an entry

  bool with_triangles = true;
  bool with_sets = true;
  bool with_surfaces = true;

  int32_t triangles() const { return with_triangles ? 1 : 0; }
  int32_t set_a() const { return with_sets ? 2 : 0; }
  int32_t set_b() const { return with_sets ? 1 : 0; }
  int32_t pairs() const { return with_surfaces ? 2 : 0; }
  int32_t surface_tris() const {
    int32_t total = 0;
    for (int p = 0; p < 2; ++p) total += pair_first_counts[p] + pair_second_counts[p];
    return with_surfaces ? total : 0;
  }
  int32_t entries() const { return 3; }

  // The ".geom" file: a one-tetrahedron mesh part, then this model part.
  std::string geom_file() const {
    FixtureBuilder b;
    b.magic("GEO100");                 // magic
    b.i32(1);                          // model flag
    b.i32s({4, 1, 0, 1, 1, 0});        // mesh part: N, T, F, G, P, K
    b.i32(-1);                         // region list [G]
    b.f32s(0.0f, 12);                  // mesh coordinates [3N]
    b.i32s({0, 1, 2, 3}).i32(1);       // tetrahedron nodes, region
    b.i32s({1, 1, 0});                 // region pair record
    b.f64s(0.0, 3);                    // centre
    b.f64s({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});  // matrix
    b.i32(nodes);                      // node_count
    b.i32(2);                          // tetra_count
    b.i32(count_c);                    // count_c
    b.i32(triangles());                // triangle_count
    b.i32(set_a());                    // set_a_count
    b.i32(set_b());                    // set_b_count
    b.i32(with_sets ? 1 : 0);          // set_block_count
    b.i32(surface_tris());             // surface_tri_total
    b.i32(pairs());                    // surface_pair_count
    b.i32(with_surfaces ? 1 : 0);      // pair_item_count
    b.i32(entries());                  // group_entry_total
    b.i32(2);                          // group_count
    b.i32(1);                          // family_count
    b.i32s(0, 50);                     // material_counts
    for (int set = 0; set < 3; ++set)  // coordinate sets 0-2
      for (int node = 0; node < nodes; ++node)
        for (int axis = 0; axis < 3; ++axis) b.f32(mini_coord(set, node, axis));
    put(b, tetra_nodes);               // tetrahedron nodes
    put(b, tetra_bits);                // tetrahedron bits
    if (with_triangles) {
      put(b, tri_nodes);               // triangle nodes
      put(b, tri_bits);                // triangle bits
    }
    if (with_sets) {
      b.i32s({2, 1});                  // block: ka, kb
      put(b, set_a_nodes);             // set-A nodes
      put(b, set_a_values);            // set-A values
      put(b, set_a_extra);             // set-A extra
      put(b, set_b_nodes);             // set-B nodes
    }
    if (with_surfaces) {
      for (int p = 0; p < 2; ++p) {
        b.i32(pair_first_counts[p]).i32(pair_second_counts[p]);  // c1, c2
        put(b, pair_first[p]);         // first surface
        put(b, pair_second[p]);        // second surface
      }
      put(b, pair_items);              // pair items
    }
    for (const auto& group : groups) {
      b.i32(static_cast<int32_t>(group.size() / 2));  // group size
      put(b, group);                   // entries
    }
    b.i32s(0, 5);                      // law_flags
    for (int family = 0; family < 5; ++family) b.i32(0).f64s(0.0, 55);  // law_kind, tables a-d
    return b.str();
  }

  PropShape prop_shape() const {
    PropShape p;
    p.s = 2;
    p.count_c = count_c;
    p.h = triangles();
    p.a = set_a();
    p.b = set_b();
    p.c = pairs();
    p.tables = {{5, "T1", {0.5, 4.0, 1.5, 9.0}}};  // table 0 goes with node group 0 (two entries)
    return p;
  }

 private:
  static void put(FixtureBuilder& b, const std::vector<int32_t>& v) {
    for (int32_t x : v) b.i32(x);
  }
};

// The settings of the two variants: solver kind 0 and solver kind 1. The
// density floor is off in both.
inline SetData mini_settings(int solver_kind) {
  SetData s = new_project_set_data();
  s.solver_kind = solver_kind;
  s.solver_int_c = 2;
  s.solver_flags[0] = 1;
  s.solver_flags[1] = solver_kind == 1 ? 1 : 0;
  s.solver_flags[2] = solver_kind == 1 ? 1 : 0;
  s.iteration_limit = 30;
  s.solver_real_b = 0.125;
  s.solver_int_e = 41;
  s.solver_int_f = 42;
  s.solver_int_g = 43;
  s.solver_int_h = 44;
  s.solver_real_c = 0.375;
  s.solver_int_i = 55;
  s.solver_int_j = 51;
  s.solver_int_k = 52;
  s.solution_method = solver_kind == 0 ? 2 : 3;
  s.solution_param = 9;
  s.solver_int_l = 53;
  s.solver_int_m = 54;
  s.crush_strain_default = 1500.5;
  s.preconditioner = 4;
  s.preconditioner_kind1 = 6;
  s.unbalanced_force_factor = 0.1;
  s.yield_alpha = 0.2;
  s.arc_length = 0.3;
  s.arc_start_step = 3;
  s.solver_int_n = 61;
  s.solver_int_o = 62;
  s.solver_int_p = 63;
  s.solver_int_q = 64;
  s.density_floor_on = 0;
  s.extra_ints_on = solver_kind == 0 ? 1 : 0;
  for (int k = 0; k < 3; ++k) {
    s.extra_ints_a[k] = 71 + k;
    s.extra_ints_b[k] = 81 + k;
  }
  s.flag_set_on = solver_kind == 1 ? 1 : 0;
  for (int k = 0; k < 4; ++k) s.flag_set_a[k] = 90 + k;
  for (int k = 0; k < 9; ++k) s.flag_set_b[k] = 100 + k;
  s.keep_restart = 1;
  s.restart_input = 0;
  return s;
}

// Fills per-point arrays of a case.
inline void mini_points(ForcData& f, int i, std::vector<int32_t> nodes, std::vector<double> values) {
  f.point_count[i] = static_cast<int32_t>(nodes.size());
  f.point_nodes[i] = new int32_t[nodes.size()];
  f.point_values[i] = new double[values.size()];
  std::memcpy(f.point_nodes[i], nodes.data(), nodes.size() * 4);
  std::memcpy(f.point_values[i], values.data(), values.size() * 8);
}

// Cases: 0 kind 0 mode 0; 1 kind 0 mode 1; 2 kind 1 with force and moment;
// 3 kind 2; 4 kind 3; 5 kind 1 with nothing to load. Node groups 0 and 5,
// extra records 0 and 2.
inline ForcData mini_loads() {
  ForcData f;
  init_forc_data(f);
  f.case_kind[0] = 0;
  mini_points(f, 0, {0, 1}, {1.5, -2.25});
  f.case_direction[0][0] = 0.5, f.case_direction[0][1] = 0, f.case_direction[0][2] = -1;
  f.ref_vectors[0][2][0] = 2, f.ref_vectors[0][2][1] = 4, f.ref_vectors[0][2][2] = 8;

  f.case_kind[1] = 0;
  f.case_options[1][2] = 1;
  mini_points(f, 1, {2, 3, 4}, {1, 1, 1});
  f.case_pair[1][0] = 7, f.case_pair[1][1] = 8;
  f.case_vector[1][0] = 10.0;

  f.case_kind[2] = 1;
  mini_points(f, 2, {1, 2}, {3.0, -1.0});
  f.case_direction[2][0] = 0, f.case_direction[2][1] = 1, f.case_direction[2][2] = 0;
  f.case_moment[2][0] = 0.5, f.case_moment[2][1] = 0, f.case_moment[2][2] = -0.25;

  f.case_kind[3] = 2;
  mini_points(f, 3, {4}, {0.125});
  f.ref_vectors[3][0][0] = 1, f.ref_vectors[3][0][1] = -1, f.ref_vectors[3][0][2] = 0.5;

  f.case_kind[4] = 3;
  mini_points(f, 4, {0}, {0.0});
  f.case_vector[4][0] = 6.5;

  f.case_kind[5] = 1;
  mini_points(f, 5, {3}, {0.0});

  auto list = [](std::vector<int32_t> v) {
    int32_t* out = new int32_t[v.size()];
    std::memcpy(out, v.data(), v.size() * 4);
    return out;
  };
  f.group_node_count[0] = 2;
  f.group_nodes[0] = list({0, 1});
  f.group_node_count[5] = 1;
  f.group_nodes[5] = list({4});
  const int32_t options0[6] = {1, 1, 1, 0, 0, 0}, options5[6] = {0, 1, 0, 1, 0, 1};
  for (int k = 0; k < 6; ++k) f.group_options[k][0] = options0[k], f.group_options[k][5] = options5[k];

  f.extra_count_a[0] = 2, f.extra_count_b[0] = 1;
  f.extra_list_a[0] = list({1, 2});
  f.extra_list_b[0] = list({3});
  f.extra_vector[0][0] = 1, f.extra_vector[0][1] = 0, f.extra_vector[0][2] = -2;
  f.extra_scale[0] = 0.5;
  f.extra_count_a[2] = 1;
  f.extra_list_a[2] = list({4});
  f.extra_scale[2] = 3.0;
  return f;
}

// One curve: references, times and the four value arrays.
struct MiniCurve {
  std::vector<int32_t> refs;
  std::vector<double> times, force, moment, kind2, kind3;
};

inline CondData mini_constraints() {
  CondData c{};
  std::memcpy(c.magic, "CND8.0", 6);
  c.scale_a = 2.0;
  c.scale_b = 3.0;
  c.step_count = 2;
  c.step_values[0] = 0.5, c.step_values[1] = 1.0;
  c.step_divisions[0] = 4, c.step_divisions[1] = 5;
  const MiniCurve curves[] = {
      {{0, 3}, {0, 1}, {1.0, 0.5}, {0, 0}, {0, 0}, {0, 0}},
      {{0}, {1}, {2.0}, {0}, {0}, {0}},
      {{0, 0}, {0, 2}, {1, 3}, {0.5, 0.25}, {0, 0}, {0, 0}},
      {{1}, {1}, {0}, {0}, {4.0}, {0}},
      {{0}, {0.5}, {0}, {0}, {0}, {7.0}},
  };
  auto copy = [](const auto& v) {
    using T = typename std::decay_t<decltype(v)>::value_type;
    T* out = new T[v.size()];
    std::memcpy(out, v.data(), v.size() * sizeof(T));
    return out;
  };
  for (int i = 0; i < 5; ++i) {
    const MiniCurve& m = curves[i];
    c.curve_count[i] = static_cast<int32_t>(m.refs.size());
    c.curve_refs[i] = copy(m.refs);
    c.curve_times[i] = copy(m.times);
    c.curve_force[i] = copy(m.force);
    c.curve_moment[i] = copy(m.moment);
    c.curve_kind2[i] = copy(m.kind2);
    c.curve_kind3[i] = copy(m.kind3);
  }
  return c;
}

// Writes the mini project into `dir` as "mini.sys" with its components and
// returns the project path. `edit_loads` and `edit_constraints` may change
// the records before they are written.
template <typename EditLoads, typename EditConstraints>
std::string write_mini_project(const TempFolder& dir, const MiniModel& model, const SetData& set,
                               EditLoads&& edit_loads, EditConstraints&& edit_constraints) {
  const std::string project = dir.file("mini.sys");
  dir.write("mini.sys", std::string("SYS"));
  write_set_file(dir.file("mini.set"), set);
  dir.write("mini.geom", model.geom_file());
  dir.write("mini.prop", prop_file_bytes(model.prop_shape()));
  ForcData forc = mini_loads();
  edit_loads(forc);
  write_forc_file(dir.file("mini.forc"), forc);
  free_forc_data(forc);
  CondData cond = mini_constraints();
  edit_constraints(cond);
  write_cond_file(dir.file("mini.cond"), cond);
  free_cond_data(cond);
  return project;
}

inline std::string write_mini_project(const TempFolder& dir, const MiniModel& model = {},
                                      const SetData& set = mini_settings(0)) {
  return write_mini_project(dir, model, set, [](ForcData&) {}, [](CondData&) {});
}

}  // namespace qv::test
