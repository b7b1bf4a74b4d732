// Reads a solver input "EXEC.BINP" (layout in exe_file_writer.h) back into
// memory, section by section: the library's means of inspecting what was
// handed to the solver. Every count sizes its arrays only once the rest of
// the file is known to hold them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "project/solver/exe_settings.h"

namespace qv {

// One load record. Codes 0 (force, per axis or a kind-1 force or moment) and
// 1 (kind 2) carry six value arrays, code 2 one value, code 3 the case pair
// and one value per point.
struct ExeLoadRecord {
  int32_t code = 0;
  std::vector<double> curve_times;   // [h]
  std::vector<double> curve_values;  // [h]
  int32_t point_count = 0;           // l
  int32_t case_pair[2] = {};         // code 3
  std::vector<int32_t> point_nodes;  // [l]
  std::array<std::vector<float>, 6> components;  // codes 0 and 1: six [l]
  float value = 0;                   // code 2
  std::vector<float> point_values;   // code 3: [l]
};

// A constraint group: its nodes and six options.
struct ExeGroupRecord {
  std::vector<int32_t> nodes;
  int32_t options[6] = {};
};

struct ExeExtraRecord {
  int32_t sequence = 0;
  int32_t count_a = 0;
  int32_t count_b = 0;
  float vector[3] = {};             // kept as the bits read
  std::vector<int32_t> list_a;      // [count_a]
  std::vector<int32_t> list_b;      // [count_b], empty when the count is not above 0
};

struct ExeSurfaceRecord {
  int32_t number = 0;
  std::vector<int32_t> triangles;   // [3 x triangle count]
};

struct ExeTableRecord {
  std::vector<double> pairs;        // x0, y0, x1, y1, ...
};

// The file's sections in order. Arrays whose count is 0 are empty.
struct ExeData {
  char magic[8] = {};
  int32_t solver_kind = 0;
  // Mesh counts: n, e, count_c, t, a, b, group entries.
  int32_t node_count = 0;
  int32_t tetra_count = 0;
  int32_t count_c = 0;
  int32_t triangle_count = 0;
  int32_t set_a_count = 0;
  int32_t set_b_count = 0;
  int32_t group_entry_total = 0;

  std::vector<float> coords;          // [3n]
  std::vector<int32_t> tetra_groups;  // [e]
  std::vector<int32_t> tetra_flags;   // [e]
  std::vector<int32_t> tetra_nodes;   // [4e]
  std::vector<int32_t> tri_groups;    // [t]
  std::vector<int32_t> tri_flags;     // [t]
  std::vector<int32_t> tri_nodes;     // [3t]
  std::vector<int32_t> tri_shell_prop;  // [t] the shells' seventh array
  std::vector<int32_t> set_a_nodes;   // [2a]
  std::vector<int32_t> set_a_prop;    // [a]
  std::vector<int32_t> set_a_values;  // [3a]
  std::vector<int32_t> set_b_nodes;   // [6b]
  std::vector<int32_t> set_b_prop_a;  // [b]
  std::vector<int32_t> set_b_prop_b;  // [b]
  std::vector<int32_t> group_numbers; // [entries]
  std::vector<int32_t> group_lists;   // [2 x entries]

  ExeSettingsData settings;

  std::array<std::vector<int32_t>, 12> solid_arrays;  // [e] each, reals as bits
  std::array<std::vector<int32_t>, 12> shell_arrays;  // [t] each
  std::vector<int32_t> set_a_prop3;   // [3a]
  std::vector<int32_t> set_a_prop_c;  // [a]
  std::vector<ExeTableRecord> tables;

  double scale = 0;
  std::vector<double> step_values;     // already scaled
  std::vector<int32_t> step_divisions;
  std::vector<ExeLoadRecord> loads;
  std::vector<ExeGroupRecord> groups;
  std::vector<ExeExtraRecord> extras;

  int32_t surface_flag = 0;
  std::vector<int32_t> pair_items;     // [2 x pair items]
  std::vector<ExeSurfaceRecord> surfaces;
  std::vector<int32_t> pair_numbers;   // [2 x pairs]: second list, first list
  std::vector<int32_t> pair_prop_a;    // [pairs]
  std::vector<int32_t> pair_prop_b;    // [pairs]
};

// Reads the solver input at `path` (found without regard to case) into
// `data`, released first.
// Result: 1 read; 0 the file cannot be opened; -1 another magic, a short
// file, a count the file cannot hold, an unknown load record code, or no
// memory (the record is then released).
int read_exe_file(const std::string& path, ExeData& data);

// Frees every array of `data` and clears it. Harmless on a released record.
void free_exe_data(ExeData& data);

}  // namespace qv
