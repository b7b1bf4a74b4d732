// Hand-built ".prop" files for the property-file tests. Every 4-byte element
// array holds the pattern code * 1000 + i, where `code` states the array's
// position in the file; the material section holds values derived from the
// material and a field ordinal. Tests check records by name against these
// patterns, independently of the library's own layout description.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "project/model/prop_file.h"
#include "support/fixture_builder.h"

namespace qv::test {

struct TableSpec {
  int32_t id;
  std::string name;  // opaque bytes
  std::vector<double> pairs;  // x0, y0, x1, y1, ...
};

struct PropShape {
  int32_t s = 1, count_c = 0, h = 0, a = 0, b = 0, c = 0;
  std::vector<TableSpec> tables;
};

enum class Count { S, H, A, A3, B, C };

inline int64_t item_count(const PropShape& p, Count c) {
  switch (c) {
    case Count::S: return p.s;
    case Count::H: return p.h;
    case Count::A: return p.a;
    case Count::A3: return 3 * int64_t{p.a};
    case Count::B: return p.b;
    case Count::C: return p.c;
  }
  return 0;
}

inline int32_t code_value(int code, int64_t i) { return static_cast<int32_t>(code * 1000 + i); }
inline uint8_t solid_byte(int64_t i) { return static_cast<uint8_t>(i * 37 + 11); }

// One 4-byte element array: its name, its place in the file (codes 1-20 are
// parts 2-4 in order, 21-32 part 6 in order), its count, and access to the
// member whatever its item type.
struct ElementArray {
  const char* name;
  int code;
  Count count;
  void (*make)(PropData&, int64_t n, int code);
  const void* (*get)(const PropData&);
};

#define QV_ELEMENT_ARRAY(member, code, count)                                         \
  ElementArray {                                                                      \
    #member, code, Count::count,                                                      \
        [](PropData& p, int64_t n, int c) {                                           \
          using T = std::remove_pointer_t<decltype(p.member)>;                        \
          p.member = n > 0 ? new T[n] : nullptr;                                      \
          for (int64_t i = 0; i < n; ++i) {                                           \
            int32_t v = code_value(c, i);                                             \
            std::memcpy(&p.member[i], &v, 4);                                         \
          }                                                                           \
        },                                                                            \
        [](const PropData& p) { return static_cast<const void*>(p.member); }          \
  }

// Every 4-byte array of PropData in record order.
inline const std::vector<ElementArray>& element_arrays() {
  static const std::vector<ElementArray> arrays = {
      QV_ELEMENT_ARRAY(solid_young, 1, S),
      QV_ELEMENT_ARRAY(solid_prop_b, 2, S),
      QV_ELEMENT_ARRAY(solid_prop_c, 3, S),
      QV_ELEMENT_ARRAY(solid_prop_d, 4, S),
      QV_ELEMENT_ARRAY(solid_prop_e, 5, S),
      QV_ELEMENT_ARRAY(solid_density, 6, S),
      QV_ELEMENT_ARRAY(solid_yield_criterion, 21, S),
      QV_ELEMENT_ARRAY(solid_tensile_release, 22, S),
      QV_ELEMENT_ARRAY(solid_compressive_release, 23, S),
      QV_ELEMENT_ARRAY(solid_crush_strain, 24, S),
      QV_ELEMENT_ARRAY(solid_prop_k, 25, S),
      QV_ELEMENT_ARRAY(solid_prop_l, 26, S),
      QV_ELEMENT_ARRAY(shell_young, 7, H),
      QV_ELEMENT_ARRAY(shell_prop_b, 8, H),
      QV_ELEMENT_ARRAY(shell_prop_c, 9, H),
      QV_ELEMENT_ARRAY(shell_prop_d, 10, H),
      QV_ELEMENT_ARRAY(shell_prop_e, 11, H),
      QV_ELEMENT_ARRAY(shell_density, 12, H),
      QV_ELEMENT_ARRAY(shell_prop_g, 13, H),
      QV_ELEMENT_ARRAY(shell_yield_criterion, 27, H),
      QV_ELEMENT_ARRAY(shell_tensile_release, 28, H),
      QV_ELEMENT_ARRAY(shell_compressive_release, 29, H),
      QV_ELEMENT_ARRAY(shell_crush_strain, 30, H),
      QV_ELEMENT_ARRAY(shell_prop_l, 31, H),
      QV_ELEMENT_ARRAY(shell_prop_m, 32, H),
      QV_ELEMENT_ARRAY(set_a_prop, 14, A),
      QV_ELEMENT_ARRAY(set_a_prop3, 15, A3),
      QV_ELEMENT_ARRAY(set_a_prop_c, 16, A),
      QV_ELEMENT_ARRAY(set_b_prop_a, 17, B),
      QV_ELEMENT_ARRAY(set_b_prop_b, 18, B),
      QV_ELEMENT_ARRAY(pair_prop_a, 19, C),
      QV_ELEMENT_ARRAY(pair_prop_b, 20, C),
  };
  return arrays;
}

#undef QV_ELEMENT_ARRAY

// The 4-byte arrays with codes first..last in file order.
inline void put_arrays(FixtureBuilder& f, const PropShape& p, int first, int last) {
  for (int code = first; code <= last; ++code)
    for (const ElementArray& a : element_arrays())
      if (a.code == code)
        for (int64_t i = 0; i < item_count(p, a.count); ++i) f.i32(code_value(code, i));  // a.name[i]
}

inline void put_tables(FixtureBuilder& f, const PropShape& p) {
  for (const TableSpec& t : p.tables) {
    f.i32(t.id);                                   // table_id
    f.i32(static_cast<int32_t>(t.name.size()));    // name_length
    f.bytes(t.name);                               // name
    f.i32(static_cast<int32_t>(t.pairs.size() / 2));  // pair_count
    for (double v : t.pairs) f.f64(v);             // pairs
  }
}

// Parts 2-6 of a current file (with tables) or of the rewritten legacy
// variant (no tables).
inline void put_elements(FixtureBuilder& f, const PropShape& p, bool with_tables) {
  for (int64_t i = 0; i < p.s; ++i) f.byte(solid_byte(i));  // solid_bytes
  put_arrays(f, p, 1, 20);  // parts 2-4
  if (with_tables) put_tables(f, p);  // part 5
  put_arrays(f, p, 21, 32);  // part 6
}

// Parts 1-6 of a current ".prop".
inline std::string prop_element_part(const PropShape& p) {
  FixtureBuilder f;
  f.magic("PRP100");
  f.i32s({p.s, p.count_c, p.h, p.a, p.b, p.c});
  f.i32(static_cast<int32_t>(p.tables.size()));  // table_count
  put_elements(f, p, true);
  return f.str();
}

// Material values: an int32 or float64 from the material, a field ordinal
// and an index within the field.
inline int32_t mat_int(int j, int field) { return 100 * field + j; }
inline double mat_real(int j, int field, int k = 0) { return field + j / 16.0 + k / 1024.0; }
inline int32_t law_pairs(int j, int law) { return (j + law) % 3; }

// The material section up to the entries, material-major.
inline std::string material_section() {
  FixtureBuilder f;
  auto reals = [&f](int j, int field, int n) {
    for (int k = 0; k < n; ++k) f.f64(mat_real(j, field, k));
  };
  for (int j = 0; j < 10; ++j) {  // solid material j
    f.i32(mat_int(j, 1));   // density_law_on
    reals(j, 2, 6);         // mat_reals_a
    for (int field = 3; field <= 8; ++field) f.i32(mat_int(j, field));  // mat_int_a .. mat_int_f
    for (int law = 0; law < 5; ++law) {
      f.i32(mat_int(j, 10 + law));      // law_type
      f.i32(law_pairs(j, law));         // law_table_count
      reals(j, 20 + law, 2 * law_pairs(j, law));  // the law's table
    }
    f.f64(mat_real(j, 30));  // mat_real_a
    f.f64(mat_real(j, 31));  // mat_real_b
    f.i32(mat_int(j, 32));   // density_min_on
    f.f64(mat_real(j, 33));  // density_min
    f.i32(mat_int(j, 34));   // density_max_on
    f.f64(mat_real(j, 35));  // density_max
    f.i32(mat_int(j, 36));   // young_min_on
    f.f64(mat_real(j, 37));  // young_min
    f.i32(mat_int(j, 38));   // young_max_on
    f.f64(mat_real(j, 39));  // young_max
    f.i32(mat_int(j, 40));   // mat_int_g
    f.i32(mat_int(j, 41));   // mat_int_h
    reals(j, 42, 5);         // mat_reals_b
    f.i32(mat_int(j, 43));   // mat_int_i
    f.f64(mat_real(j, 44));  // mat_real_c
    f.i32(mat_int(j, 45));   // shell_mode
    f.f64(mat_real(j, 46));  // mat_real_d
    reals(j, 47, 6);         // mat_reals_c
    f.i32(mat_int(j, 48));   // shell_density_min_on
    f.f64(mat_real(j, 49));  // shell_density_min
    f.i32(mat_int(j, 50));   // shell_density_max_on
    f.f64(mat_real(j, 51));  // shell_density_max
    f.i32(mat_int(j, 52));   // shell_young_min_on
    f.f64(mat_real(j, 53));  // shell_young_min
    f.i32(mat_int(j, 54));   // shell_young_max_on
    f.f64(mat_real(j, 55));  // shell_young_max
    f.i32(mat_int(j, 56));   // mat_int_j
    reals(j, 57, 5);         // mat_reals_d
  }
  for (int k = 0; k < 10; ++k) {  // shell material k
    f.i32(mat_int(k, 60));  // shell_mat_int_a
    reals(k, 61, 6);        // shell_mat_reals_a
    f.i32(mat_int(k, 62));  // shell_mat_int_b
    reals(k, 63, 5);        // shell_mat_reals_b
    f.f64(mat_real(k, 64)); // shell_mat_real
    f.i32(mat_int(k, 65));  // shell_mat_int_c
    reals(k, 66, 6);        // shell_mat_reals_c
    f.i32(mat_int(k, 67));  // shell_mat_int_d
    reals(k, 68, 5);        // shell_mat_reals_d
  }
  for (int l = 0; l < 10; ++l) {  // entry l
    f.i32(mat_int(l, 70));  // entry_int
    reals(l, 71, 6);        // entry_reals
  }
  return f.str();
}

// A whole current ".prop" as write_prop_file makes it (no legacy records).
inline std::string prop_file_bytes(const PropShape& p) {
  FixtureBuilder n;
  n.i32(0);  // N legacy records
  return prop_element_part(p) + material_section() + n.str();
}

// A record built in memory with the fixture's patterns (magic "PRP100").
inline PropData make_prop(const PropShape& p) {
  PropData d;
  std::memcpy(d.magic, "PRP100", 6);
  d.solid_count = p.s;
  d.count_c = p.count_c;
  d.shell_count = p.h;
  d.set_a_count = p.a;
  d.set_b_count = p.b;
  d.surface_pair_count = p.c;
  d.table_count = static_cast<int32_t>(p.tables.size());
  d.solid_bytes = new uint8_t[p.s];
  for (int64_t i = 0; i < p.s; ++i) d.solid_bytes[i] = solid_byte(i);
  for (const ElementArray& a : element_arrays()) a.make(d, item_count(p, a.count), a.code);
  if (!p.tables.empty()) d.tables = new PropTableData[p.tables.size()];
  for (std::size_t t = 0; t < p.tables.size(); ++t) {
    const TableSpec& table_shape = p.tables[t];
    PropTableData& table = d.tables[t];
    table.table_id = table_shape.id;
    table.name_length = static_cast<int32_t>(table_shape.name.size());
    if (!table_shape.name.empty()) {
      table.name = new uint8_t[table_shape.name.size()];
      std::memcpy(table.name, table_shape.name.data(), table_shape.name.size());
    }
    table.pair_count = static_cast<int32_t>(table_shape.pairs.size() / 2);
    if (!table_shape.pairs.empty()) {
      table.pairs = new double[table_shape.pairs.size()];
      std::memcpy(table.pairs, table_shape.pairs.data(), table_shape.pairs.size() * sizeof(double));
    }
  }
  return d;
}

}  // namespace qv::test
