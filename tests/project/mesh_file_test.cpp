/*
 * Exercises the mesh-file reader, writer, probe and skip helpers on files built byte by byte.
 * mesh_fixture lays out a file as the reader takes it: the magic, one presence flag per group, the
 * named groups (values, node and triangle arrays, a 20-byte name), the item groups (arrays and
 * their twenty-item tables), the law flags and law tables, and for "MES8.0" an extra-point part.
 * The tests read the file back field by field and write it again byte for byte. They also cut,
 * damage or enlarge it to see which answer the reader (1, 0 or -1) and the probe give, and check
 * that a refused read or write leaves nothing behind.
 */
#include "project/model/mesh_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/fixture_builder.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

using test::FixtureBuilder;
using test::TempFolder;
using test::read_bytes;

// One present group of a fixture: its counts as written and its arrays (at
// most 64 nodes are written, so a count can claim more than the file holds).
struct FixtureGroup {
  // A group below kMeshNamedGroups is written as a named group, and any other as an item group
  // with item tables.
  int index;
  int32_t n = 3;
  // The count is written as given, whatever triangles holds, so a case can claim triangles it
  // never writes.
  int32_t m = 1;
  std::vector<int32_t> triangles = {0, 1, 2};
};

// A ".mesh" file with the given groups, marked item tables and laws, and
// (for "MES8.0") two extra points.
std::string mesh_fixture(const char* magic, const std::vector<FixtureGroup>& groups,
                         int32_t law_flag = 0) {
  FixtureBuilder b;
  b.magic(magic);  // magic
  // The array is zero-initialised, so each group not listed is written as absent.
  int32_t present[kMeshGroups] = {};
  for (const FixtureGroup& g : groups) present[g.index] = 1;
  for (int32_t p : present) b.i32(p);  // group_present
  auto arrays = [&](const FixtureGroup& g) {
    b.i32(g.n).i32(g.m);  // node and triangle count
    // Node k of a group is (k, group index, 0.5), so node 3 of group 8 reads back as x 3, y 8.
    for (int k = 0; k < std::min(g.n, 64); ++k) b.f32s({float(k), float(g.index), 0.5f});  // nodes
    for (int32_t t : g.triangles) b.i32(t);                                    // triangles
  };
  // Named groups come first, in the vector's order: their two values, then their arrays, then a
  // 20-byte name.
  for (const FixtureGroup& g : groups) {
    if (g.index >= kMeshNamedGroups) continue;
    b.i32(40 + g.index).f64(1.25);  // group_int_value, group_real_value
    arrays(g);
    b.magic("NAME-" + std::to_string(g.index), 20);  // name
  }
  for (const FixtureGroup& g : groups) {
    if (g.index < kMeshNamedGroups) continue;
    arrays(g);
    // Each table covers 20 items: 20 names of 20 bytes, one int per item for each int table, 6 for
    // item_six, 3 per vector and 9 per matrix. The odd first or last entry lets the read test
    // check both ends of a table.
    b.i32(77);                                             // item_group_value
    b.magic("ITEM-FIRST", 20).zeros(19 * 20);              // item names
    b.i32(5).i32s(0, 19);                                  // item_int_a
    b.i32s(0, 19).i32(6);                                  // item_int_b
    b.i32s(9, 120);                                        // item_six
    b.i32s(10, 60).i32s(11, 60);                           // item_vector_a, item_vector_b
    b.f32s(2.5f, 20);                                      // item_scale
    b.f32s(3.0f, 180);                                     // item_matrix_a
    b.i32s(12, 60);                                        // item_vector_c
    // The last of the 180 floats is item 19's [2][2] element.
    b.f32s(4.0f, 179).f32(-4.0f);                          // item_matrix_b
  }
  // Only the first of the five law flags varies. A nonzero value, 3 in the probe cases, makes the
  // probe answer 2.
  b.i32s({law_flag, 0, 0, 0, 0});  // law_flags
  for (int k = 0; k < kMeshLaws; ++k) {
    b.i32(k + 1);                               // law_kind
    // Law k has kind k + 1 and tables of 30, 15, 5 and 5 doubles; table a holds 0.5 k and table d
    // ends in -1.0.
    b.f64s(0.5 * k, 30).f64s(1.5, 15).f64s(2.5, 5).f64s(3.5, 4).f64(-1.0);  // tables a-d
  }
  // The part is a count, then three floats per point: 4 + 24 = 28 bytes at the file's end.
  if (std::string(magic) == "MES8.0") b.i32(2).f32s({1, 2, 3, 4, 5, 6});  // extra points
  return b.str();
}

// Group 0 is a named group with the defaults. Group 8 is an item group with 4 nodes and 2
// triangles over nodes 0 to 3.
const std::vector<FixtureGroup> kTwoGroups = {{0}, {8, 4, 2, {0, 1, 2, 1, 3, 2}}};

TEST(MeshFile, ReadsEveryPartOfAVersion8File) {
  TempFolder dir;
  MeshData mesh;
  ASSERT_EQ(read_mesh_file(dir.write("a.mesh", mesh_fixture("MES8.0", kTwoGroups)), mesh), 1);
  EXPECT_EQ(mesh.version, 80);
  EXPECT_EQ(mesh.group_present[0], 1);
  EXPECT_EQ(mesh.group_present[8], 1);
  EXPECT_EQ(mesh.group_int_value[0], 40);
  EXPECT_EQ(mesh.group_real_value[0], 1.25);
  EXPECT_STREQ(mesh.group_name[0], "NAME-0");
  ASSERT_EQ(mesh.node_count[8], 4);
  ASSERT_EQ(mesh.triangle_count[8], 2);
  ASSERT_EQ(mesh.nodes[8].size(), 4u);
  EXPECT_EQ(mesh.nodes[8][3].x, 3.0f);
  EXPECT_EQ(mesh.nodes[8][3].y, 8.0f);
  EXPECT_EQ(mesh.triangles[8], (std::vector<int32_t>{0, 1, 2, 1, 3, 2}));
  EXPECT_TRUE(mesh.nodes[1].empty());
  // Item arrays start at the first item group, so group 8 sits in slot 8 - kMeshNamedGroups.
  const int g = 8 - kMeshNamedGroups;
  EXPECT_EQ(mesh.item_group_value[g], 77);
  EXPECT_STREQ(mesh.item_name[g][0], "ITEM-FIRST");
  EXPECT_EQ(mesh.item_int_a[g][0], 5);
  EXPECT_EQ(mesh.item_int_b[g][19], 6);
  EXPECT_EQ(mesh.item_six[g][19][5], 9u);
  EXPECT_EQ(mesh.item_vector_b[g][0][0], 11u);
  EXPECT_EQ(mesh.item_scale[g][7], 2.5f);
  EXPECT_EQ(mesh.item_matrix_a[g][19][2][2], 3.0f);
  EXPECT_EQ(mesh.item_vector_c[g][0][0], 12u);
  EXPECT_EQ(mesh.item_matrix_b[g][19][2][2], -4.0f);
  // An absent item group gets unit scales and identity matrices.
  EXPECT_EQ(mesh.item_scale[0][3], 1.0f);
  EXPECT_EQ(mesh.item_matrix_b[0][3][1][1], 1.0f);
  EXPECT_EQ(mesh.item_matrix_b[0][3][1][2], 0.0f);
  EXPECT_EQ(mesh.law_kind[4], 5);
  EXPECT_EQ(mesh.law_table_a[2][29], 1.0);
  EXPECT_EQ(mesh.law_table_d[4][4], -1.0);
  ASSERT_EQ(mesh.extra_point_count, 2);
  EXPECT_EQ(mesh.extra_points[1].z, 6.0f);
}

TEST(MeshFile, WritingARecordGivesTheSameBytes) {
  TempFolder dir;
  // The law flag 1 must survive the round trip too, and each record keeps the magic it was read
  // with.
  for (const char* magic : {"MES8.0", "MES7.0"}) {
    std::string bytes = mesh_fixture(magic, kTwoGroups, 1);
    MeshData mesh;
    ASSERT_EQ(read_mesh_file(dir.write("a.mesh", bytes), mesh), 1) << magic;
    ASSERT_EQ(write_mesh_file(dir.file("b.mesh"), mesh), 1) << magic;
    // A version-7 record is written with an empty extra part.
    EXPECT_EQ(read_bytes(dir.file("b.mesh")),
              std::string(magic) == "MES8.0" ? bytes : bytes + std::string(4, '\0'))
        << magic;
  }
}

TEST(MeshFile, Version7HasNoExtraPoints) {
  TempFolder dir;
  MeshData mesh;
  // A stale count goes in first, so the check shows that the reader resets it.
  mesh.extra_point_count = 9;
  ASSERT_EQ(read_mesh_file(dir.write("a.mesh", mesh_fixture("MES7.0", kTwoGroups)), mesh), 1);
  EXPECT_EQ(mesh.version, 70);
  EXPECT_EQ(mesh.extra_point_count, 0);
  EXPECT_TRUE(mesh.extra_points.empty());
}

TEST(MeshFile, SkipModeReadsCountsWithoutArrays) {
  TempFolder dir;
  MeshData mesh;
  // Mode 1 keeps the counts, the item groups' values and the extra-point count, but reads no node
  // or triangle arrays.
  ASSERT_EQ(read_mesh_file_with_mode(dir.write("a.mesh", mesh_fixture("MES8.0", kTwoGroups)), mesh, 1),
            1);
  EXPECT_EQ(mesh.node_count[8], 4);
  EXPECT_TRUE(mesh.nodes[8].empty());
  EXPECT_TRUE(mesh.triangles[0].empty());
  EXPECT_EQ(mesh.item_group_value[1], 77);
  EXPECT_EQ(mesh.extra_point_count, 2);
}

TEST(MeshFile, ReaderAndProbeVerdicts) {
  struct Case {
    const char* what;
    std::string bytes;
    int read;
    int32_t probe;
  };
  const std::string with_law = mesh_fixture("MES8.0", kTwoGroups, 3);  // ends in 28 bytes of extra points
  // The probe checks less than the reader. An out-of-range triangle index or a cut in the laws is
  // refused by the reader yet probed 1, and a file holding only group 3 reads but probes 0. Here
  // the verdict 2 comes only with the law flag set and the law blocks whole; cutting just the
  // extra points keeps it.
  const std::vector<Case> cases = {
      {"usable", mesh_fixture("MES8.0", kTwoGroups), 1, 1},
      {"law in use", mesh_fixture("MES8.0", kTwoGroups, 3), 1, 2},
      {"version 7 is not probed usable", mesh_fixture("MES7.0", kTwoGroups), 1, 0},
      {"version 6.2", mesh_fixture("MES6.2", kTwoGroups), -1, 0},
      {"unknown magic", mesh_fixture("MESH80", kTwoGroups), -1, 0},
      {"only group 3", mesh_fixture("MES8.0", {{3}}), 1, 0},
      {"group 0 without triangles", mesh_fixture("MES8.0", {{0, 3, 0, {}}}), -1, 0},
      {"group 5 without nodes", mesh_fixture("MES8.0", {{0}, {5, 0, 1, {0, 0, 0}}}), -1, 0},
      {"group 13 without triangles", mesh_fixture("MES8.0", {{0}, {13, 3, 0, {}}}), -1, 0},
      {"triangle past its group's nodes", mesh_fixture("MES8.0", {{0, 3, 1, {0, 1, 3}}}), -1, 1},
      {"negative triangle index", mesh_fixture("MES8.0", {{0}, {9, 3, 1, {0, -1, 2}}}), -1, 1},
      {"huge node count", mesh_fixture("MES8.0", {{0, 0x7fffffff, 1, {}}}), -1, 0},
      {"item tables cut short", mesh_fixture("MES8.0", kTwoGroups).substr(0, 3000), -1, 0},
      {"laws cut short", mesh_fixture("MES8.0", kTwoGroups).substr(0, 4000), -1, 1},
      {"law in use, its blocks cut short", with_law.substr(0, with_law.size() - 28 - 100), -1, 1},
      {"law in use, extra points cut short", with_law.substr(0, with_law.size() - 4), -1, 2},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    std::string path = dir.write("a.mesh", c.bytes);
    MeshData mesh;
    EXPECT_EQ(read_mesh_file(path, mesh), c.read) << c.what;
    // No case expects -5, so a probe that never writes the verdict fails.
    int32_t verdict = -5;
    probe_mesh_file(path, verdict);
    EXPECT_EQ(verdict, c.probe) << c.what;
    if (c.read == -1) {
      // Nothing stays allocated after a refused file.
      for (int g = 0; g < kMeshGroups; ++g) {
        EXPECT_TRUE(mesh.nodes[g].empty()) << c.what;
        EXPECT_TRUE(mesh.triangles[g].empty()) << c.what;
      }
    }
  }
}

TEST(MeshFile, EveryTruncationIsRefused) {
  std::string bytes = mesh_fixture("MES8.0", kTwoGroups);
  test::expect_every_prefix_refused(bytes, [](const std::string& path) {
    MeshData mesh;
    return read_mesh_file(path, mesh);
  });
}

TEST(MeshFile, MissingFileAndFailedMagicLeaveNothing) {
  TempFolder dir;
  MeshData mesh;
  // Nodes from an earlier load must be gone even when the file is missing, which is answered with
  // 0.
  mesh.nodes[2].resize(5);
  EXPECT_EQ(read_mesh_file(dir.file("none.mesh"), mesh), 0);
  EXPECT_TRUE(mesh.nodes[2].empty());
  EXPECT_EQ(load_mesh_file(dir.write("bad.mesh", "MES6.0\0\0"), mesh), -1);
  free_mesh_data(mesh);
  EXPECT_TRUE(mesh.extra_points.empty());
}

TEST(MeshFile, WriterRefusesArraysThatDoNotMatchTheirCounts) {
  TempFolder dir;
  MeshData mesh;
  ASSERT_EQ(read_mesh_file(dir.write("a.mesh", mesh_fixture("MES8.0", kTwoGroups)), mesh), 1);
  // Each copy breaks one count against its array: 5 nodes claimed for 4, 3 extra points for 2, and
  // a triangle count of -1.
  MeshData short_nodes = mesh;
  short_nodes.node_count[8] = 5;
  MeshData short_extra = mesh;
  short_extra.extra_point_count = 3;
  MeshData negative = mesh;
  negative.triangle_count[0] = -1;
  for (const MeshData* bad : {&short_nodes, &short_extra, &negative}) {
    EXPECT_EQ(write_mesh_file(dir.file("b.mesh"), *bad), -1);
    // After a refusal, no b.mesh and nothing else is left behind.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.mesh"});
  }
  // A folder that does not exist gives 0, kept apart from -1 for refused data.
  EXPECT_EQ(write_mesh_file(dir.file("no/b.mesh"), mesh), 0);
}

TEST(MeshFile, FailedWriteKeepsTheOldFile) {
  TempFolder dir;
  std::string old_bytes = mesh_fixture("MES8.0", kTwoGroups);
  std::string path = dir.write("a.mesh", old_bytes);
  MeshData mesh;
  ASSERT_EQ(read_mesh_file(path, mesh), 1);
  // The 3000 nodes add 36000 bytes, past the size limit set to the old file's length, so the write
  // fails part way.
  mesh.nodes[0].resize(3000);
  mesh.node_count[0] = 3000;
  {
    test::FileSizeLimit limit(static_cast<rlim_t>(old_bytes.size()));
    EXPECT_EQ(write_mesh_file(path, mesh), -1);
  }
  // The failed write left the old bytes whole and no partial file behind.
  EXPECT_EQ(read_bytes(path), old_bytes);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.mesh"});
}

TEST(MeshFile, SkipGroupArraysStepsOverNodesAndTriangles) {
  TempFolder dir;
  std::string path = dir.write("a.mesh", mesh_fixture("MES8.0", kTwoGroups));
  MeshData mesh;
  mesh.node_count[0] = 3;
  mesh.triangle_count[0] = 1;
  BinaryReader in(path);
  // The offset is the magic (8 bytes), the presence flags (56), group 0's int (4) and real (8),
  // then its two counts (8).
  in.seek(8 + 56 + 4 + 8 + 8);  // the first node of group 0
  // Counts of 3 and 1 step over 36 bytes of nodes and 12 of triangles, landing on group 0's name.
  EXPECT_EQ(skip_mesh_group_arrays(mesh, in, 0), 0);
  char name[20];
  in.bytes(name, 20);
  EXPECT_STREQ(name, "NAME-0");
  mesh.node_count[1] = 1000;
  // A count of 1000 nodes would take 12000 bytes, more than the whole fixture holds, so the seek
  // is refused.
  EXPECT_EQ(seek_past_mesh_group(mesh, in, 1), -1);
  // Index 14 is one past the last slot that the 56 bytes of flags give.
  EXPECT_EQ(skip_mesh_group_arrays(mesh, in, 14), -1);
}

TEST(MeshFile, VersionTable) {
  // Only the first six characters count, so "MES8.0xx" gives 80; an unknown version or an empty
  // string gives 0.
  const std::vector<std::pair<const char*, int32_t>> cases = {
      {"MES8.0", 80}, {"MES7.0", 70}, {"MES6.2", 62}, {"MES6.0", 60}, {"MES5.2", 52},
      {"MES5.0", 50}, {"MES3.4", 34}, {"MES8.1", 0},  {"MES8.0xx", 80}, {"", 0}};
  for (const auto& [magic, version] : cases) EXPECT_EQ(parse_mesh_version(magic), version) << magic;
}

}  // namespace
}  // namespace qv
