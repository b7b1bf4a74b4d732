// A hand-built ".geom" file: a small mesh part, special-material records of
// chosen kinds and a model part whose every value follows from where it
// stands (the *_value functions), so a reader's output can be checked item by
// item. The totals in the model header are the sums of the parts unless a
// test overrides one to make a malformed file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture_builder.h"

namespace qv::test {

// Values of the model part: coordinate `i` (x, y, z interleaved) of set
// `set`; item `i` of the int32 array tagged `tag`; element `i` of law table
// `table` (0-3 for a-d) of family `family`.
inline float geom_coord_value(int set, int64_t i) { return static_cast<float>(set * 100 + i * 0.5 + 0.125); }
inline int32_t geom_item_value(int tag, int64_t i) { return static_cast<int32_t>(tag * 100000 + i); }
inline double geom_law_value(int family, int table, int i) { return family * 1000 + table * 100 + i + 0.5; }

// Array tags of geom_item_value.
enum GeomTag {
  kTagTetraNodes = 1, kTagTetraBits, kTagTriNodes, kTagTriBits, kTagSetANodes, kTagSetAValues,
  kTagSetAExtra, kTagSetBNodes, kTagSurfaceTris, kTagPairItems, kTagGroup0  // group g: kTagGroup0 + g
};

struct GeomFixture {
  int32_t model_flag = 1;
  std::vector<int32_t> special_kinds = {0, 2, 4};
  int32_t special_count1 = 2;  // count1 and count2 of every special record
  int32_t special_count2 = 1;
  int32_t nodes = 5;
  int32_t tetras = 2;
  int32_t triangles = 1;
  int32_t family_count = 1;
  std::vector<std::pair<int32_t, int32_t>> set_blocks = {{1, 0}, {2, 1}};  // ka, kb
  std::vector<std::pair<int32_t, int32_t>> surface_pairs = {{1, 2}};       // c1, c2
  int32_t pair_items = 1;
  std::vector<int32_t> group_sizes = {2, 0, 1};
  // Header totals that differ from the sums of the parts.
  std::optional<int32_t> set_a_total, set_b_total, surface_tri_total, group_entry_total;
  // Node and tetrahedron counts that the header claims instead of `nodes`
  // and `tetras` (the data that follows keeps the true counts).
  std::optional<int32_t> claimed_nodes, claimed_tetras;

  int32_t set_a_sum() const { return sum(set_blocks, true); }
  int32_t set_b_sum() const { return sum(set_blocks, false); }
  int32_t surface_tri_sum() const { return sum(surface_pairs, true) + sum(surface_pairs, false); }
  int32_t group_entry_sum() const {
    int32_t total = 0;
    for (int32_t size : group_sizes) total += size;
    return total;
  }

  std::string build() const {
    FixtureBuilder b;
    b.magic("GEO100");  // magic
    b.i32(model_flag);  // model flag
    // Mesh part header: N=4 nodes, T=1 tetrahedron, F=2 triangles, G=2
    // regions, P=1 region pair, K special records.
    b.i32s({4, 1, 2, 2, 1});
    b.i32(static_cast<int32_t>(special_kinds.size()));  // K
    b.i32s(-1, 2);                   // region list [G]
    b.f32s(1.5f, 3 * 4);             // mesh node coordinates [3N]
    b.i32s({0, 1, 2, 3}).i32(1);     // tetrahedron nodes [4T], region [T]
    b.i32s({0, 1, 2, 0, 2, 3});      // boundary-triangle nodes [3F]
    b.i32s({1, 0, 1, 0});            // region pair of each triangle [2F]
    b.i32s({1, 2, 0});               // region pair records [P]
    b.f64s({0.0, 0.0, 0.0});         // centre
    b.f64s({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});  // 4x4 matrix
    for (int32_t kind : special_kinds) {
      b.i32s({7, 8});                                        // two unused int32
      b.i32(kind).i32(special_count1).i32(special_count2);  // kind, count1, count2
      b.bytes(std::string(special_payload(kind), '\xEE'));  // payload
    }
    if (model_flag == 0) return b.str();

    b.i32(claimed_nodes.value_or(nodes));                     // node_count
    b.i32(claimed_tetras.value_or(tetras));                   // tetra_count
    b.i32(7);                                                 // count_c
    b.i32(triangles);                                         // triangle_count
    b.i32(set_a_total.value_or(set_a_sum()));                 // set_a_count
    b.i32(set_b_total.value_or(set_b_sum()));                 // set_b_count
    b.i32(static_cast<int32_t>(set_blocks.size()));           // set_block_count
    b.i32(surface_tri_total.value_or(surface_tri_sum()));     // surface_tri_total
    b.i32(static_cast<int32_t>(surface_pairs.size()));        // surface_pair_count
    b.i32(pair_items);                                        // pair_item_count
    b.i32(group_entry_total.value_or(group_entry_sum()));     // group_entry_total
    b.i32(static_cast<int32_t>(group_sizes.size()));          // group_count
    b.i32(family_count);                                      // family_count
    for (int i = 0; i < 50; ++i) b.i32(900 + i);              // material_counts[5][10]
    for (int set = 0; set < 3; ++set)                         // coordinate sets 0-2 [3n]
      for (int64_t i = 0; i < 3 * int64_t{nodes}; ++i) b.f32(geom_coord_value(set, i));
    items(b, kTagTetraNodes, 0, 4 * tetras);                  // tetrahedron nodes [4e]
    items(b, kTagTetraBits, 0, tetras);                       // tetrahedron bits [e]
    if (triangles > 0) {
      items(b, kTagTriNodes, 0, 3 * triangles);               // triangle nodes [3t]
      items(b, kTagTriBits, 0, triangles);                    // triangle bits [t]
    }
    int32_t a_done = 0, b_done = 0;
    for (auto [ka, kb] : set_blocks) {
      b.i32(ka).i32(kb);                                      // block: ka, kb
      if (ka > 0) {
        items(b, kTagSetANodes, 2 * a_done, 2 * ka);          // set-A nodes [2ka]
        items(b, kTagSetAValues, 3 * a_done, 3 * ka);         // set-A values [3ka]
        items(b, kTagSetAExtra, 2 * a_done, 2 * ka);          // set-A extra [2ka]
      }
      if (kb > 0) items(b, kTagSetBNodes, 6 * b_done, 6 * kb);  // set-B nodes [6kb]
      a_done += ka;
      b_done += kb;
    }
    int32_t tris_done = 0;
    for (auto [c1, c2] : surface_pairs) {
      b.i32(c1).i32(c2);                                      // pair: c1, c2
      items(b, kTagSurfaceTris, 3 * tris_done, 3 * (c1 + c2));  // triangles [3(c1+c2)]
      tris_done += c1 + c2;
    }
    if (pair_items > 0) items(b, kTagPairItems, 0, 2 * pair_items);  // pair items [2q]
    for (std::size_t g = 0; g < group_sizes.size(); ++g) {
      b.i32(group_sizes[g]);                                  // group size
      items(b, kTagGroup0 + static_cast<int>(g), 0, 2 * group_sizes[g]);  // entries [2 x size]
    }
    for (int i = 0; i < 5; ++i) b.i32(50 + i);                // law_flags[5]
    for (int family = 0; family < 5; ++family) {
      b.i32(60 + family);                                     // law_kind
      const int lengths[4] = {30, 15, 5, 5};                  // law_table_a-d
      for (int table = 0; table < 4; ++table)
        for (int i = 0; i < lengths[table]; ++i) b.f64(geom_law_value(family, table, i));
    }
    return b.str();
  }

 private:
  // Payload bytes of a special record of `kind` with this fixture's counts
  // (an unknown kind gets none).
  std::size_t special_payload(int32_t kind) const {
    switch (kind) {
      case 0: return 4 * special_count1;
      case 1: return 4 * special_count1 + 12 * special_count2;
      case 2: return 12 * special_count1 + 12 * special_count2;
      case 4: return 8 * special_count1;
      default: return 0;
    }
  }
  static void items(FixtureBuilder& b, int tag, int64_t first, int64_t count) {
    for (int64_t i = 0; i < count; ++i) b.i32(geom_item_value(tag, first + i));
  }
  static int32_t sum(const std::vector<std::pair<int32_t, int32_t>>& v, bool first) {
    int32_t total = 0;
    for (auto [x, y] : v) total += first ? x : y;
    return total;
  }
};

}  // namespace qv::test
