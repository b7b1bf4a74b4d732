/*
 * Checks the .geom readers against files built by GeomFixture: read_geom_file loads the whole
 * model with one of coordinate sets 0 to 2, read_geom_arrays fills only the arrays named by a mask
 * of kGeom flags, read_geom_material_laws reads the counts and law tables alone, and
 * read_geom_model_flag reads only the flag. The fixture's defaults describe a small model (5
 * nodes, 2 tetrahedra, 1 triangle, 3 groups) whose array items come from geom_item_value by tag,
 * and each test changes single fields of the fixture and compares against those values. Every
 * reader returns 1 on success, -1 on a refused file and 0 when the file cannot be found; a refused
 * read leaves no arrays in the record, and free_geom_data releases what a read filled.
 */
#include "project/model/geom_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/geom_fixture.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

using test::GeomFixture;
using test::geom_coord_value;
using test::geom_item_value;
using test::geom_law_value;
using test::TempFolder;

// `v` holds items first..first+size-1 of the array tagged `tag`.
template <typename Vector>
void expect_items(const Vector& v, int tag, std::size_t size, const char* what) {
  // ASSERT stops at the first wrong item, so a shifted array is reported once rather than once per
  // item.
  ASSERT_EQ(v.size(), size) << what;
  for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(v[i], geom_item_value(tag, i)) << what << "[" << i << "]";
}

// The defaults give law flags 50+i and kinds 60+f, and for each of the five f four tables of 30,
// 15, 5 and 5 entries.
void expect_laws(const GeomData& g) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g.law_flags[i], 50 + i);
  for (int f = 0; f < 5; ++f) {
    EXPECT_EQ(g.law_kind[f], 60 + f);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(g.law_table_a[f][i], geom_law_value(f, 0, i));
    for (int i = 0; i < 15; ++i) ASSERT_EQ(g.law_table_b[f][i], geom_law_value(f, 1, i));
    for (int i = 0; i < 5; ++i) ASSERT_EQ(g.law_table_c[f][i], geom_law_value(f, 2, i));
    for (int i = 0; i < 5; ++i) ASSERT_EQ(g.law_table_d[f][i], geom_law_value(f, 3, i));
  }
}

// The state of a record with nothing loaded or after a refused read: every array empty and every
// group size zero, up to kMaxGeomGroups.
void expect_no_arrays(const GeomData& g) {
  EXPECT_TRUE(g.coords.empty());
  EXPECT_TRUE(g.tetra_nodes.empty() && g.tetra_bits.empty() && g.tri_nodes.empty() &&
              g.tri_bits.empty() && g.set_a_nodes.empty() && g.set_a_values.empty() &&
              g.set_a_extra.empty() && g.set_b_nodes.empty() && g.surface_counts.empty() &&
              g.surface_tris.empty() && g.pair_items.empty());
  for (int i = 0; i < kMaxGeomGroups; ++i) {
    EXPECT_TRUE(g.group_lists[i].empty());
    EXPECT_EQ(g.group_sizes[i], 0);
  }
}

TEST(GeomFile, ReadsEachCoordinateSetAndTheWholeModel) {
  struct Case {
    const char* what;
    std::vector<int32_t> special_kinds;
  } cases[] = {{"special kinds 0, 2, 4", {0, 2, 4}}, {"special kinds 1, 3", {1, 3}}, {"none", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeomFixture fixture;
    fixture.special_kinds = c.special_kinds;
    TempFolder dir;
    std::string path = dir.write("p.geom", fixture.build());
    // Every coordinate set is read from the one file; each gives 15 floats, three for each of the
    // 5 nodes.
    for (int set = 0; set < 3; ++set) {
      GeomData g{};
      ASSERT_EQ(read_geom_file(path, set, g), 1) << "set " << set;
      ASSERT_EQ(g.coords.size(), 15u);
      for (std::size_t i = 0; i < g.coords.size(); ++i) {
        float expected = geom_coord_value(set, static_cast<int64_t>(i));
        // memcmp compares the bit patterns of the floats, so the check is exact rather than by ==.
        ASSERT_EQ(std::memcmp(&g.coords[i], &expected, 4), 0) << "set " << set << " coordinate " << i;
      }
      EXPECT_EQ(std::string(g.magic, 6), "GEO100");
      EXPECT_EQ(g.node_count, 5);
      EXPECT_EQ(g.tetra_count, 2);
      EXPECT_EQ(g.count_c, 7);
      EXPECT_EQ(g.set_a_count, 3);
      EXPECT_EQ(g.set_b_count, 1);
      EXPECT_EQ(g.set_block_count, 2);
      EXPECT_EQ(g.surface_tri_total, 3);
      EXPECT_EQ(g.group_entry_total, 3);
      EXPECT_EQ(g.group_count, 3);
      EXPECT_EQ(g.material_counts[0][0], 900);
      EXPECT_EQ(g.material_counts[4][9], 949);
      // Sizes follow the counts: 4 nodes per tetrahedron (2*4 = 8) and 3 for the single triangle.
      expect_items(g.tetra_nodes, test::kTagTetraNodes, 8, "tetra_nodes");
      expect_items(g.tetra_bits, test::kTagTetraBits, 2, "tetra_bits");
      expect_items(g.tri_nodes, test::kTagTriNodes, 3, "tri_nodes");
      expect_items(g.tri_bits, test::kTagTriBits, 1, "tri_bits");
      // The three set-A entries give 6 nodes, 9 values and 6 extra items.
      expect_items(g.set_a_nodes, test::kTagSetANodes, 6, "set_a_nodes");
      expect_items(g.set_a_values, test::kTagSetAValues, 9, "set_a_values");
      expect_items(g.set_a_extra, test::kTagSetAExtra, 6, "set_a_extra");
      expect_items(g.set_b_nodes, test::kTagSetBNodes, 6, "set_b_nodes");
      // surface_counts sums to surface_tri_total (1+2 = 3), and surface_tris holds 3 items per
      // triangle (3*3 = 9).
      EXPECT_EQ(g.surface_counts, (std::vector<int32_t>{1, 2}));
      expect_items(g.surface_tris, test::kTagSurfaceTris, 9, "surface_tris");
      expect_items(g.pair_items, test::kTagPairItems, 2, "pair_items");
      // Group sizes 2, 0 and 1 sum to group_entry_total 3, and each entry is two items: group 0
      // holds 4, group 1 none, and group 2 two items under tag kTagGroup0 + 2.
      EXPECT_EQ(g.group_sizes[0], 2);
      EXPECT_EQ(g.group_sizes[1], 0);
      EXPECT_EQ(g.group_sizes[2], 1);
      expect_items(g.group_lists[0], test::kTagGroup0, 4, "group 0");
      EXPECT_TRUE(g.group_lists[1].empty());
      expect_items(g.group_lists[2], test::kTagGroup0 + 2, 2, "group 2");
      expect_laws(g);
      free_geom_data(g);
    }
  }
}

TEST(GeomFile, NoTrianglesLeavesTriangleArraysEmpty) {
  GeomFixture fixture;
  // With zero triangles the triangle arrays stay empty, while the rest of the file, the laws
  // included, is still read.
  fixture.triangles = 0;
  TempFolder dir;
  GeomData g{};
  ASSERT_EQ(read_geom_file(dir.write("p.geom", fixture.build()), 2, g), 1);
  EXPECT_TRUE(g.tri_nodes.empty());
  EXPECT_TRUE(g.tri_bits.empty());
  expect_laws(g);
}

// Every malformed file is refused whole, with no arrays left behind, and
// nothing it claims can make the reader index past an array or allocate more
// than the file holds.
TEST(GeomFile, RefusesMalformedFiles) {
  struct Case {
    const char* what;
    void (*change)(GeomFixture&);
  } cases[] = {
      {"model flag 0", [](GeomFixture& f) { f.model_flag = 0; }},
      {"special record of kind 5", [](GeomFixture& f) { f.special_kinds = {0, 5}; }},
      {"special record with a negative count", [](GeomFixture& f) { f.special_count2 = -1; }},
      {"51 groups", [](GeomFixture& f) { f.group_sizes.assign(51, 0); }},
      {"negative group size", [](GeomFixture& f) { f.group_sizes = {2, -1, 2}; }},
      {"group sizes short of the total", [](GeomFixture& f) { f.group_entry_total = 4; }},
      {"group sizes beyond the total", [](GeomFixture& f) { f.group_entry_total = 2; }},
      {"set-A block beyond the total", [](GeomFixture& f) { f.set_a_total = 2; }},
      {"set-B block beyond the total", [](GeomFixture& f) { f.set_b_total = 0; }},
      {"set-A blocks short of the total", [](GeomFixture& f) { f.set_a_total = 4; }},
      {"set-B blocks short of the total", [](GeomFixture& f) { f.set_b_total = 2; }},
      {"no set blocks for the totals", [](GeomFixture& f) {
         f.set_blocks.clear();
         f.set_a_total = 1;
       }},
      {"pair triangles short of the total", [](GeomFixture& f) { f.surface_tri_total = 4; }},
      {"no pairs for the triangle total", [](GeomFixture& f) {
         f.surface_pairs.clear();
         f.surface_tri_total = 3;
       }},
      {"negative set block", [](GeomFixture& f) { f.set_blocks = {{1, 0}, {-1, 1}}; }},
      {"pair triangles beyond the total", [](GeomFixture& f) { f.surface_tri_total = 2; }},
      {"negative pair triangles", [](GeomFixture& f) { f.surface_pairs = {{3, -1}}; }},
      {"negative triangle count", [](GeomFixture& f) { f.triangles = -1; }},
      {"negative pair items", [](GeomFixture& f) { f.pair_items = -1; }},
      {"no nodes", [](GeomFixture& f) { f.claimed_nodes = 0; }},
      {"negative tetrahedra", [](GeomFixture& f) { f.claimed_tetras = -2; }},
      {"no families", [](GeomFixture& f) { f.family_count = 0; }},
      {"more nodes than the file holds", [](GeomFixture& f) { f.claimed_nodes = 0x7fffffff; }},
      {"more tetrahedra than the file holds", [](GeomFixture& f) { f.claimed_tetras = 0x40000000; }},
  };
  // Each case changes one field of an otherwise valid fixture; totals that the blocks overshoot or
  // fall short of are both refused, as are negative counts, 51 groups and counts larger than the
  // file.
  for (const Case& c : cases) {
    GeomFixture fixture;
    c.change(fixture);
    TempFolder dir;
    GeomData g{};
    EXPECT_EQ(read_geom_file(dir.write("p.geom", fixture.build()), 0, g), -1) << c.what;
    expect_no_arrays(g);
    // The element-only read is refused for the same files, so asking for fewer arrays does not let
    // a bad file through.
    EXPECT_EQ(read_geom_arrays(dir.file("p.geom"), 0, kGeomTetraBits, g), -1) << c.what << ", elements only";
    expect_no_arrays(g);
  }
}

// Reading some arrays fills exactly those, as the whole read fills them.
TEST(GeomFile, ReadsOnlyTheArraysAskedFor) {
  TempFolder dir;
  const std::string path = dir.write("p.geom", GeomFixture{}.build());
  GeomData whole{};
  ASSERT_EQ(read_geom_file(path, 2, whole), 1);
  // Masks from none to all, one of them combining two flags; counts and laws are read for every
  // mask, even 0.
  for (unsigned arrays : {0u, unsigned{kGeomCoordinates}, kGeomTetraBits | kGeomTriangles,
                          unsigned{kGeomTetraNodes}, unsigned{kGeomOtherArrays}, unsigned{kGeomAllArrays}}) {
    SCOPED_TRACE(arrays);
    GeomData g{};
    ASSERT_EQ(read_geom_arrays(path, 2, arrays, g), 1);
    EXPECT_EQ(g.tetra_count, 2);
    EXPECT_EQ(g.group_count, 3);
    expect_laws(g);
    // An array outside the mask must stay empty, and one inside it must equal the whole read's.
    auto same = [&](unsigned which, const auto& read, const auto& full) {
      if (arrays & which)
        EXPECT_EQ(read, full);
      else
        EXPECT_TRUE(read.empty());
    };
    same(kGeomCoordinates, g.coords, whole.coords);
    same(kGeomTetraNodes, g.tetra_nodes, whole.tetra_nodes);
    same(kGeomTetraBits, g.tetra_bits, whole.tetra_bits);
    same(kGeomTriangles, g.tri_nodes, whole.tri_nodes);
    same(kGeomTriangles, g.tri_bits, whole.tri_bits);
    for (auto member : {&GeomData::set_a_nodes, &GeomData::set_a_values, &GeomData::set_a_extra,
                        &GeomData::set_b_nodes, &GeomData::surface_counts, &GeomData::surface_tris,
                        &GeomData::pair_items})
      same(kGeomOtherArrays, g.*member, whole.*member);
    for (int k = 0; k < 3; ++k) {
      same(kGeomOtherArrays, g.group_lists[k], whole.group_lists[k]);
      // Group sizes come only with kGeomOtherArrays, together with the group lists.
      EXPECT_EQ(g.group_sizes[k], arrays & kGeomOtherArrays ? whole.group_sizes[k] : 0);
    }
    free_geom_data(g);
  }
}

TEST(GeomFile, RefusesOtherMagicAndCoordinateSet) {
  TempFolder dir;
  std::string good = GeomFixture{}.build();
  GeomData g{};
  // Only the magic GEO100 is accepted, and coordinate sets 3 and -1 are refused.
  EXPECT_EQ(read_geom_file(dir.write("a.geom", "GEO101" + good.substr(6)), 0, g), -1);
  EXPECT_EQ(read_geom_file(dir.write("b.geom", good), 3, g), -1);
  EXPECT_EQ(read_geom_file(dir.write("b.geom", good), -1, g), -1);
  // A missing name gives 0, not -1.
  EXPECT_EQ(read_geom_file(dir.file("none.geom"), 0, g), 0);
  EXPECT_EQ(read_geom_file(dir.file("B.GEOM"), 1, g), 1) << "found without regard to case";
}

// A record still holding a good read is emptied by a refused one, and free_geom_data may be called
// again on an emptied record.
TEST(GeomFile, FailedReadReleasesWhatTheRecordHeld) {
  TempFolder dir;
  GeomData g{};
  ASSERT_EQ(read_geom_file(dir.write("good.geom", GeomFixture{}.build()), 0, g), 1);
  GeomFixture bad;
  bad.special_kinds = {5};
  EXPECT_EQ(read_geom_file(dir.write("bad.geom", bad.build()), 0, g), -1);
  expect_no_arrays(g);
  free_geom_data(g);
  // A second free leaves the record empty, as the first did.
  free_geom_data(g);
  expect_no_arrays(g);
}

TEST(GeomFile, EveryPrefixIsRefused) {
  test::expect_every_prefix_refused(GeomFixture{}.build(), [](const std::string& path) {
    GeomData g{};
    int result = read_geom_file(path, 1, g);
    // Arrays are checked only when the prefix was refused with -1.
    if (result == -1) expect_no_arrays(g);
    return result;
  });
  // The laws reader refuses every truncation too, so it checks the whole layout and not only the
  // bytes up to the laws.
  test::expect_every_prefix_refused(GeomFixture{}.build(), [](const std::string& path) {
    GeomData g{};
    return read_geom_material_laws(path, g);
  });
}

TEST(GeomModelFlag, ReadsTheFlagOfBothKindsOfFile) {
  TempFolder dir;
  GeomFixture mesh_only;
  mesh_only.model_flag = 0;
  std::string path = dir.write("m.geom", mesh_only.build());
  // -7 is a value no read produces, so the checks show whether the flag was written.
  int32_t flag = -7;
  EXPECT_EQ(read_geom_model_flag(path, flag), 1);
  EXPECT_EQ(flag, 0);
  GeomData g{};
  EXPECT_EQ(read_geom_file(path, 0, g), -1) << "a mesh-only file cannot be loaded";

  EXPECT_EQ(read_geom_model_flag(dir.write("p.geom", GeomFixture{}.build()), flag), 1);
  EXPECT_EQ(flag, 1);

  // The flag is stored before the magic is compared.
  flag = -7;
  // Twelve bytes: a six-byte magic, two padding bytes, then an int32 read as 3 at offset 8; the
  // wrong magic fails the read, but the flag is already set.
  EXPECT_EQ(read_geom_model_flag(dir.write("x.geom", std::string("SET100\0\0\3\0\0\0", 12)), flag), -1);
  EXPECT_EQ(flag, 3);
  // Ten bytes end inside the flag, so the read fails.
  EXPECT_EQ(read_geom_model_flag(dir.write("s.geom", std::string("GEO100\0\0\3\0", 10)), flag), -1);
  EXPECT_EQ(read_geom_model_flag(dir.file("none.geom"), flag), 0);
}

TEST(GeomMaterialLaws, ReadsCountsAndLawsWithoutArrays) {
  TempFolder dir;
  GeomData g{};
  // The counts and laws are filled while every array stays empty.
  ASSERT_EQ(read_geom_material_laws(dir.write("p.geom", GeomFixture{}.build()), g), 1);
  EXPECT_EQ(g.node_count, 5);
  EXPECT_EQ(g.family_count, 1);
  EXPECT_EQ(g.material_counts[2][3], 923);
  expect_laws(g);
  expect_no_arrays(g);

  GeomFixture bad;
  // A group total that the group sizes do not match is refused here too, so this reader checks the
  // group layout just as the full read does.
  bad.group_entry_total = 9;
  EXPECT_EQ(read_geom_material_laws(dir.write("bad.geom", bad.build()), g), -1);
  EXPECT_EQ(read_geom_material_laws(dir.file("none.geom"), g), 0);
}

}  // namespace
}  // namespace qv
