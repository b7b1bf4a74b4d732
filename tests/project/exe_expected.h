// The solver input the mini project (exe_fixture.h) must give, stated field
// by field from the fixture's values.
#pragma once

#include <cstdint>
#include <string>

#include "exe_fixture.h"

namespace qv::test {

struct MiniVariant {
  int solver_kind = 0;         // settings of mini_settings(solver_kind)
  int32_t iteration_limit = 30;  // 30, or the override
  bool triangles = true, sets = true, surfaces = true;
};

inline void expected_mesh(FixtureBuilder& b, const MiniVariant& v) {
  b.i32s({5, 2, 7, v.triangles ? 1 : 0, v.sets ? 2 : 0, v.sets ? 1 : 0, 3});  // seven counts
  for (int node = 0; node < 5; ++node)                  // coordinates of set 2
    for (int axis = 0; axis < 3; ++axis) b.f32(mini_coord(2, node, axis));
  b.i32s({1, 0});                                       // tetrahedron group numbers
  b.i32s({1, 1});                                       // first-family flags
  b.i32s({0, 1, 2, 3, 1, 2, 3, 4});                     // tetrahedron nodes
  if (v.triangles) {
    b.i32(2);                                           // triangle group number
    b.i32(0);                                           // flag
    b.i32s({1, 2, 3});                                  // triangle nodes
    b.i32(code_value(13, 0));                           // shell_prop_g
  }
  if (v.sets) {
    b.i32s({0, 1, 2, 3});                               // set_a_nodes
    b.i32(code_value(14, 0)).i32(code_value(14, 1));    // set_a_prop
    b.i32s({11, 12, 13, 21, 22, 23});                   // set_a_values
    b.i32s({0, 1, 2, 3, 4, 0});                         // set_b_nodes
    b.i32(code_value(17, 0));                           // set_b_prop_a
    b.i32(code_value(18, 0));                           // set_b_prop_b
  }
  b.i32s({1, 1, 2});                                    // group numbers of the entries
  b.i32s({0, 10, 1, 11, 4, 14});                        // group lists
}

inline void expected_settings(FixtureBuilder& b, const MiniVariant& v) {
  const bool kind1 = v.solver_kind == 1;
  b.i32(2);                                             // solver_int_c
  b.i32s({1, kind1 ? 1 : 0, kind1 ? 1 : 0});            // solver_flags
  b.i32(v.iteration_limit);                             // iteration limit
  b.f64(0.125);                                         // solver_real_b
  b.i32s({41, 42, 43, 44});                             // solver_int_e-h
  b.f64(0.375);                                         // solver_real_c
  b.i32s({51, 52, kind1 ? 3 : 2});                      // solver_int_j, _k, solution_method
  b.i32(kind1 ? -1 : 9);                                // solution_param or -1
  b.i32(53);                                            // solver_int_l
  b.i32(kind1 ? 6 : 4);                                 // preconditioner of the kind
  b.i32(54);                                            // solver_int_m
  b.f64(1500.5);                                        // crush_strain_default
  b.f32s({0.1f, 0.2f, 0.3f});                           // unbalanced force, alpha, arc length
  b.i32s({3, 61, 62, 63, 64});                          // arc_start_step, solver_int_n-q
  if (kind1)
    b.i32s(0, 6);                                       // extra ints off
  else
    b.i32s({81, 82, 83, 71, 72, 73});                   // extra_ints_b, extra_ints_a
  b.i32(55);                                            // solver_int_i (selected either way)
  if (kind1)
    b.i32s({90, 91, 92, 93, 100, 101, 102, 103, 104, 105, 106, 107, 108});  // flag sets
  else
    b.i32s(1, 13);                                      // flag set off: thirteen 1s
  b.i32s({1, 0});                                       // keep_restart, restart_input
}

inline void expected_materials(FixtureBuilder& b, const MiniVariant& v) {
  for (int code : {1, 2, 3, 4, 5, 6, 21, 22, 23, 24, 25, 26})  // solid arrays
    b.i32(code_value(code, 0)).i32(code_value(code, 1));
  if (v.triangles)
    for (int code : {7, 8, 9, 10, 11, 12, 27, 28, 29, 30, 31, 32}) b.i32(code_value(code, 0));  // shell arrays
  if (v.sets) {
    for (int i = 0; i < 6; ++i) b.i32(code_value(15, i));  // set_a_prop3
    b.i32(code_value(16, 0)).i32(code_value(16, 1));       // set_a_prop_c
  }
  b.i32(1);                                             // table count
  b.i32(2);                                             // pair count
  b.f64s({0.5, 4.0 / 2, 1.5, 9.0 / 2});                 // y divided by group 0's two entries
}

inline void expected_loads(FixtureBuilder& b, const MiniVariant& v) {
  const double sc = v.solver_kind == 1 ? 3.0 : 2.0;     // scale_b with kind 1 and flag 2, else scale_a
  b.f64(sc);                                            // scale
  b.i32(2).f64s({0.5 * sc, 1.0 * sc}).i32s({4, 5});     // steps
  b.i32(10);                                            // load records: 3 + 1 + 2 + 3 + 1 + 0

  // Case 0, kind 0 mode 0: per axis, curve = force x (direction, ref vector 3).
  const double direction[3] = {0.5, 0, -1}, ref3[3] = {2, 4, 8};
  for (int axis = 0; axis < 3; ++axis) {
    b.i32(0).i32(2).f64s({0 * sc, 1 * sc});             // code, h, times
    b.f64(1.0 * direction[axis]).f64(0.5 * ref3[axis]);  // values
    b.i32(2).i32s({0, 1});                              // l, nodes
    for (int a = 0; a < 6; ++a)
      if (a == axis)
        b.f32s({1.5f, -2.25f});                         // the axis's array
      else
        b.f32s(0.0f, 2);
  }
  // Case 1, kind 0 mode 1: code 3, total 10 spread over three points.
  b.i32(3).i32(1).f64(1 * sc).f64(2.0);                 // code, h, times, values
  b.i32(3).i32s({7, 8}).i32s({2, 3, 4});                // l, case pair, nodes
  b.f32s(static_cast<float>(10.0 / 3), 3);
  // Case 2, kind 1: force record, direction (0, 1, 0) times values 3, -1.
  b.i32(0).i32(2).f64s({0 * sc, 2 * sc}).f64s({1, 3});
  b.i32(2).i32s({1, 2});
  b.f32s({0.0f, -0.0f});                                // 0 x 3, 0 x -1 (a negative zero)
  b.f32s({3.0f, -1.0f});
  b.f32s({0.0f, -0.0f});
  b.f32s(0.0f, 6);                                      // no moment in the force record
  // ... moment record (0.5, 0, -0.25) at every point.
  b.i32(0).i32(2).f64s({0 * sc, 2 * sc}).f64s({0.5, 0.25});
  b.i32(2).i32s({1, 2});
  b.f32s(0.0f, 6);
  b.f32s({0.5f, 0.5f, 0.0f, 0.0f, -0.25f, -0.25f});
  // Case 3, kind 2: code 1 per axis, curve = kind2 factor 4 x ref vector 1.
  const double ref1[3] = {1, -1, 0.5};
  for (int axis = 0; axis < 3; ++axis) {
    b.i32(1).i32(1).f64(1 * sc).f64(4.0 * ref1[axis]);
    b.i32(1).i32(4);
    for (int a = 0; a < 6; ++a) b.f32(a == axis ? 0.125f : 0.0f);
  }
  // Case 4, kind 3: code 2 with the case's total.
  b.i32(2).i32(1).f64(0.5 * sc).f64(7.0).i32(1).i32(0).f32(6.5f);

  b.i32(3);                                             // constraint groups: node groups 0, 5, case 3
  b.i32(2).i32s({0, 1}).i32s({1, 1, 1, 0, 0, 0});
  b.i32(1).i32(4).i32s({0, 1, 0, 1, 0, 1});
  b.i32(1).i32(4).i32s({2, 2, 2, 0, 0, 0});             // case 3 moves: 2s, then three 0s

  b.i32(2);                                             // extra records 0 and 2
  b.i32s({1, 2, 1}).f32s({0.5f, 0.0f, -1.0f}).i32s({1, 2}).i32(3);
  b.i32s({2, 1, 0}).f32s({0.0f, 0.0f, 3.0f}).i32(4);

  if (!v.surfaces) {
    b.i32(0);                                           // surface flag
    return;
  }
  b.i32(1);                                             // surface flag
  b.i32(1).i32s({3, 4});                                // pair items
  b.i32(3);                                             // distinct surfaces: one less than 2 x 2
  b.i32(1).i32(1).i32s({1, 2, 3});                      // pair 0's second list
  b.i32(2).i32(1).i32s({0, 1, 2});                      // pair 0's first list
  b.i32(3).i32(2).i32s({0, 1, 3, 0, 2, 3});             // pair 1's first list
  b.i32(2).i32s({1, 2, 1, 3});                          // pairs: (second, first) numbers
  b.i32(code_value(19, 0)).i32(code_value(19, 1));      // pair_prop_a
  b.i32(code_value(20, 0)).i32(code_value(20, 1));      // pair_prop_b
}

inline std::string expected_exe_file(const MiniVariant& v) {
  FixtureBuilder b;
  b.magic("EXE100");                                    // magic
  b.i32(v.solver_kind);                                 // solver kind
  expected_mesh(b, v);
  expected_settings(b, v);
  expected_materials(b, v);
  expected_loads(b, v);
  return b.str();
}

}  // namespace qv::test
