// Hand-built stress result files and the ".prop" and ".set" files beside
// them, for the stress-result tests.
//
// Unless a test sets them, the values of a record follow a pattern that
// names their place: w_i of element number n, file layer group g (shells) is
// n * 1000 + g * 100 + i; of a solid n * 1000 + 500 + i.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "project/set_file.h"
#include "support/fixture_builder.h"

namespace qv::test {

inline float shell_w(int32_t number, int group, int i) { return float(number * 1000 + group * 100 + i); }
inline float solid_w(int32_t number, int i) { return float(number * 1000 + 500 + i); }

// One shell record: its number, its codes per file layer group ((p, q) in
// "BSO6.2", c in "BST8.0", held in p) and optional first values per group.
struct ShellRec {
  int32_t number;
  std::array<int32_t, 3> p = {};
  std::array<int32_t, 3> q = {};
  std::vector<std::vector<float>> w = {};  // per group: leading values that replace the pattern
};

// One solid record: number, codes (p, q; c in p) and optional leading values.
struct SolidRec {
  int32_t number;
  int32_t p = 0;
  int32_t q = 0;
  std::vector<float> w = {};
};

// One step: its ids a and the records; `trailing` records of 12 bytes
// ("BST8.0" K). Counts as written default to the record numbers.
struct StressStep {
  int32_t id_a = 1;
  std::vector<ShellRec> shells;
  std::vector<SolidRec> solids;        // "BSO6.2" solids, or "BST8.0" form 1
  std::vector<SolidRec> form2_solids;  // "BST8.0" form 2
  int32_t trailing = 0;
};

inline float value_at(const std::vector<float>& leading, int i, float pattern) {
  return i < static_cast<int>(leading.size()) ? leading[i] : pattern;
}

inline void put_shell(FixtureBuilder& b, int version, const ShellRec& s) {
  b.i32(s.number);  // element number
  for (int g = 0; g < 3; ++g) {
    b.i32(s.p[g]);                  // p (or c)
    if (version == 1) b.i32(s.q[g]);  // q
    const std::vector<float> none;
    const std::vector<float>& lead = g < static_cast<int>(s.w.size()) ? s.w[g] : none;
    for (int i = 0; i < 9; ++i) b.f32(value_at(lead, i, shell_w(s.number, g, i)));  // w0-w8
  }
}

inline void put_solid(FixtureBuilder& b, int version, const SolidRec& s, bool form2) {
  b.i32(s.number);  // element number
  if (!form2) b.i32(s.p);  // p (or c)
  if (version == 1) b.i32(s.q);  // q
  const int values = version == 1 ? 18 : form2 ? 16 : 21;
  for (int i = 0; i < values; ++i) b.f32(value_at(s.w, i, solid_w(s.number, i)));  // w
}

// A magic as the file holds it: the text and NUL bytes to 8 bytes.
inline std::string magic8(const char* text) { return FixtureBuilder().magic(text).str(); }

// A ".Bstr" of either version; `flags` are the nine quantity flags.
inline std::string bstr_fixture(int version, const std::vector<StressStep>& steps,
                                std::array<int32_t, 9> flags = {1, 1, 1, 1, 1, 1, 1, 1, 1}) {
  FixtureBuilder b;
  b.magic(version == 1 ? "BSO6.2" : "BST8.0");  // magic
  if (version == 1) b.i32s({21, 22});           // two header values
  for (int32_t f : flags) b.i32(f);             // quantity flags F1-F9
  for (const StressStep& s : steps) {
    b.i32(s.id_a).i32(s.id_a + 500);                   // step ids a, b
    b.i32(static_cast<int32_t>(s.shells.size()));      // H
    b.i32(static_cast<int32_t>(s.solids.size()));      // L or L1
    if (version == 2) b.i32(static_cast<int32_t>(s.form2_solids.size())).i32(s.trailing);  // L2, K
    for (const ShellRec& r : s.shells) put_shell(b, version, r);
    for (const SolidRec& r : s.solids) put_solid(b, version, r, false);
    if (version == 1) continue;  // no form 2 and no trailing records
    for (const SolidRec& r : s.form2_solids) put_solid(b, version, r, true);
    b.zeros(12 * static_cast<std::size_t>(s.trailing));  // trailing records
  }
  return b.str();
}

// A ".prop" with S solids and H shells (parts 1-6, no tables) whose third
// and fourth solid and shell arrays hold the reference values A and B.
inline std::string prop_fixture(const std::vector<float>& solid_ref_a, const std::vector<float>& solid_ref_b,
                                const std::vector<float>& shell_ref_a, const std::vector<float>& shell_ref_b) {
  const std::size_t s = solid_ref_a.size();
  const std::size_t h = shell_ref_a.size();
  FixtureBuilder b;
  b.magic("PRP100");  // magic
  b.i32(int32_t(s)).i32(0).i32(int32_t(h)).i32s({0, 0, 0, 0});  // S, count_c, H, A, B, C, T
  b.zeros(s);  // solid bytes
  b.zeros(8 * s);  // solid_young, solid_prop_b
  for (float v : solid_ref_a) b.f32(v);  // solid_prop_c: reference A
  for (float v : solid_ref_b) b.f32(v);  // solid_prop_d: reference B
  b.zeros(8 * s);  // solid_prop_e, solid_density
  b.zeros(8 * h);  // shell_young, shell_prop_b
  for (float v : shell_ref_a) b.f32(v);  // shell_prop_c: reference A
  for (float v : shell_ref_b) b.f32(v);  // shell_prop_d: reference B
  b.zeros(12 * h);  // shell_prop_e, shell_density, shell_prop_g
  b.zeros(24 * s + 24 * h);  // the last six solid and shell arrays
  return b.str();
}

// Reference values that keep every pattern value's percentage below 100.
inline std::vector<float> large_refs(std::size_t n) { return std::vector<float>(n, 1e9f); }

}  // namespace qv::test
