/*
 * Round-trips .forc records through read_forc_file and write_forc_file against byte fixtures built
 * here, and checks the layout arithmetic, the init defaults and the refusal of malformed or
 * truncated files. forc_bytes lays out 20 cases, 20 groups and 5 extras in file order, taking each
 * value from vi or vd so that a misplaced read shows up as a mismatch, and expect_fixture checks
 * the record those bytes load into. A record goes through init_forc_data before use and
 * free_forc_data after, which ForcRecord ties to its own lifetime. Reads return 1 on success, -1
 * on a refused file and 0 when the file cannot be opened, and a refused read leaves the record's
 * array pointers null.
 */
#include "project/model/forc_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/fixture_builder.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

using test::FixtureBuilder;
using test::read_bytes;
using test::TempFolder;

// Fixture values from the case (group, extra) number r, a field ordinal and
// an index within the field: a value read into the wrong field or the wrong
// case shows up as a mismatch.
int32_t vi(int r, int field, int k = 0) { return field * 100000 + k * 32 + r; }
// For example vd(2, 6, 13) is 6 + 0.0625 + 13/8192: every term is a power-of-two fraction of small
// size, so the doubles are exact and compare with EXPECT_EQ.
double vd(int r, int field, int k = 0) { return field + r / 32.0 + k / 8192.0; }

// Per-section counts for a fixture: points and modes per case, node count per group, and the two
// list lengths per extra; all zero gives the smallest file.
struct ForcShape {
  int32_t points[20] = {};
  int32_t modes[20] = {};
  int32_t groups[20] = {};
  int32_t extra_a[5] = {};
  int32_t extra_b[5] = {};
};

// Mixes empty and used entries at both ends of each section; case 4 is the only used case in mode
// 1, while case 7 is in mode 1 with no points, so it has no case_ints10 to lose.
ForcShape mixed_shape() {
  ForcShape s;
  s.points[0] = 3;
  s.points[4] = 1;
  s.modes[4] = 1;  // kind-0 mode 1: loses its case_ints10 when written
  s.points[19] = 2;
  s.modes[7] = 1;  // mode 1 but unused
  s.groups[1] = 4;
  s.groups[19] = 1;
  s.extra_a[0] = 2;
  s.extra_b[0] = 3;
  s.extra_b[4] = 1;
  return s;
}

// A ".forc" as the modelling programs write it (`as_written` false: the
// second and third per-point arrays and case_ints10 hold values) or as
// write_forc_file writes back what was read from it (those arrays zero, and
// case_ints10 zero in mode-1 cases).
std::string forc_bytes(const ForcShape& s, bool as_written = false) {
  FixtureBuilder f;
  f.magic("FOC9.0");
  auto reals = [&f](int r, int field, int n) {
    for (int k = 0; k < n; ++k) f.f64(vd(r, field, k));
  };
  auto ints = [&f](int r, int field, int n) {
    for (int k = 0; k < n; ++k) f.i32(vi(r, field, k));
  };
  // Each case is 240 fixed bytes (4+12+4+4+24+128+8+24+8+24), then, only when point_count is
  // positive, 28 bytes per point and 1560 more (40 + 240 + 1280).
  for (int i = 0; i < 20; ++i) {
    const int n = s.points[i];
    f.i32(vi(i, 1));                         // case_kind
    // The third option is the mode, which decides whether case_ints10 survives a write.
    f.i32s({vi(i, 2), vi(i, 3), s.modes[i]});  // case_options
    f.i32(n);                                // point_count
    f.i32(vi(i, 4));                         // case_int
    reals(i, 5, 3);                          // case_direction
    reals(i, 6, 16);                         // case_matrix
    ints(i, 7, 2);                           // case_pair
    reals(i, 9, 3);                          // case_moment
    f.f64(vd(i, 10));                        // case_real
    reals(i, 11, 3);                         // case_vector
    // A zero or negative count leaves out every per-point array and the three per-case blocks
    // after them.
    if (n <= 0) continue;
    reals(i, 12, n);                         // point_values
    // The 16 * n bytes are the two n-double arrays that the reader skips and the writer fills with
    // zeros.
    if (as_written) f.zeros(16 * n);         // point_values_b, point_values_c
    else reals(i, 13, n), reals(i, 14, n);
    ints(i, 15, n);                          // point_nodes
    if (as_written && s.modes[i] == 1) f.zeros(40);  // case_ints10
    else ints(i, 16, 10);
    reals(i, 17, 30);                        // ref_vectors
    reals(i, 18, 160);                       // ref_matrices
  }
  // Each group is 28 bytes (its count and six option ints) plus 4 per node.
  for (int j = 0; j < 20; ++j) {
    f.i32(s.groups[j]);   // group_node_count
    ints(j, 20, 6);       // group_options
    ints(j, 21, s.groups[j]);  // group_nodes
  }
  // Each extra is 172 bytes (4+4+24+128+8+4) plus 4 per entry of its two lists; with every count
  // zero the file is 8 + 20*240 + 20*28 + 5*172 = 6228 bytes.
  for (int k = 0; k < 5; ++k) {
    f.i32(s.extra_a[k]);  // extra_count_a
    f.i32(s.extra_b[k]);  // extra_count_b
    reals(k, 30, 3);      // extra_vector
    reals(k, 31, 16);     // extra_matrix
    f.f64(vd(k, 32));     // extra_scale
    ints(k, 33, s.extra_a[k]);  // extra_list_a
    ints(k, 34, s.extra_b[k]);  // extra_list_b
    f.i32(vi(k, 35));     // extra_int
  }
  return f.str();
}

// Owns a ForcData for one test: initialised on construction and freed on destruction, so arrays
// that a read or the test puts into it are released.
struct ForcRecord {
  ForcData data;
  ForcRecord() { init_forc_data(data); }
  ~ForcRecord() { free_forc_data(data); }
};

// A zero count must leave the pointer null; otherwise the items must be the field's values in
// order. ASSERT_NE returns from this helper only, so a null array ends these checks but not the
// test.
void expect_ints(const int32_t* items, int n, int r, int field) {
  if (n == 0) {
    EXPECT_EQ(items, nullptr);
    return;
  }
  ASSERT_NE(items, nullptr);
  for (int k = 0; k < n; ++k) EXPECT_EQ(items[k], vi(r, field, k)) << "field " << field << "[" << k << "]";
}

// The record holds the fixture's values, checked field by field by name.
void expect_fixture(const ForcData& d, const ForcShape& s) {
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(d.case_kind[i], vi(i, 1));
    EXPECT_EQ(d.case_options[i][1], vi(i, 3));
    EXPECT_EQ(d.case_options[i][2], s.modes[i]);
    EXPECT_EQ(d.point_count[i], s.points[i]);
    EXPECT_EQ(d.case_int[i], vi(i, 4));
    EXPECT_EQ(d.case_direction[i][2], vd(i, 5, 2));
    // One element per fixed array, chosen so a layout slip moves it: m[3][1] is element 13 of the
    // matrix in row order.
    EXPECT_EQ(d.case_matrix[i].m[3][1], vd(i, 6, 13));
    EXPECT_EQ(d.case_pair[i][1], vi(i, 7, 1));
    EXPECT_EQ(d.case_moment[i][0], vd(i, 9, 0));
    EXPECT_EQ(d.case_real[i], vd(i, 10));
    EXPECT_EQ(d.case_vector[i][2], vd(i, 11, 2));
    // The reader keeps neither skipped array, whatever the file holds there.
    EXPECT_EQ(d.point_values_b[i], nullptr);
    EXPECT_EQ(d.point_values_c[i], nullptr);
    const int n = s.points[i];
    expect_ints(d.point_nodes[i], n, i, 15);
    if (n == 0) {
      EXPECT_EQ(d.point_values[i], nullptr);
      continue;
    }
    for (int k = 0; k < n; ++k) EXPECT_EQ(d.point_values[i][k], vd(i, 12, k));
    // These three blocks are in the file only for used cases, so they are checked only here;
    // ref_vectors[9][2] is element 29 of 30 and ref_matrices[9][15] element 159 of 160.
    EXPECT_EQ(d.case_ints10[i][9], vi(i, 16, 9));
    EXPECT_EQ(d.ref_vectors[i][9][2], vd(i, 17, 29));
    EXPECT_EQ(d.ref_matrices[i][9][15], vd(i, 18, 159));
    EXPECT_EQ(d.ref_matrices[i][0][0], vd(i, 18, 0));
  }
  for (int j = 0; j < 20; ++j) {
    SCOPED_TRACE("group " + std::to_string(j));
    EXPECT_EQ(d.group_node_count[j], s.groups[j]);
    // The record holds group_options option first, [k][j], while the file holds them group by
    // group, so a transposed read fails here.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(d.group_options[k][j], vi(j, 20, k));
    expect_ints(d.group_nodes[j], s.groups[j], j, 21);
  }
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE("extra " + std::to_string(k));
    EXPECT_EQ(d.extra_vector[k][1], vd(k, 30, 1));
    EXPECT_EQ(d.extra_matrix[k].m[2][3], vd(k, 31, 11));
    EXPECT_EQ(d.extra_scale[k], vd(k, 32));
    expect_ints(d.extra_list_a[k], s.extra_a[k], k, 33);
    expect_ints(d.extra_list_b[k], s.extra_b[k], k, 34);
    EXPECT_EQ(d.extra_int[k], vi(k, 35));
  }
}

TEST(ForcFile, ReadsByNameAndWritesBackWithSkippedArraysAsZeros) {
  // The bytes written back must equal the fixture with the skipped arrays zeroed, since the reader
  // dropped them.
  for (const ForcShape& shape : {ForcShape{}, mixed_shape()}) {
    TempFolder dir;
    ForcRecord r;
    ASSERT_EQ(read_forc_file(dir.write("a.forc", forc_bytes(shape)), r.data), 1);
    expect_fixture(r.data, shape);
    ASSERT_EQ(write_forc_file(dir.file("b.forc"), r.data), 1);
    EXPECT_EQ(read_bytes(dir.file("b.forc")), forc_bytes(shape, true));
    // Writing also clears case_ints10 in the record for case 4 (mode 1), while case 0 (mode 0)
    // keeps its values.
    if (shape.points[4] > 0) {
      EXPECT_EQ(r.data.case_ints10[4][3], 0) << "a written mode-1 case loses its case_ints10 in the record too";
      EXPECT_EQ(r.data.case_ints10[0][3], vi(0, 16, 3));
    }
  }
}

TEST(ForcFile, AllCountsZeroIs6228Bytes) {
  TempFolder dir;
  ForcRecord r, back;
  ASSERT_EQ(write_forc_file(dir.file("a.forc"), r.data), 1);
  EXPECT_EQ(read_bytes(dir.file("a.forc")).size(), 6228u);
  EXPECT_EQ(forc_bytes(ForcShape{}).size(), 6228u);
  ASSERT_EQ(read_forc_file(dir.file("a.forc"), back.data), 1);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(back.data.point_values[i], nullptr);
    EXPECT_EQ(back.data.point_nodes[i], nullptr);
    EXPECT_EQ(back.data.group_nodes[i], nullptr);
  }
  // The record read back matches the freshly initialised one byte for byte, so the file carries
  // every default that init_forc_data sets.
  EXPECT_EQ(std::memcmp(&r.data, &back.data, sizeof r.data), 0);
}

TEST(ForcFile, InitSetsUpVectorsAndIdentities) {
  ForcData d;
  // Filling with 0x5a first makes any field that init leaves alone differ from the expected
  // values.
  std::memset(&d, 0x5a, sizeof d);
  init_forc_data(d);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(d.case_direction[i][2], 1.0);
    EXPECT_EQ(d.case_direction[i][0], 0.0);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(d.case_matrix[i].m[r][c], r == c ? 1.0 : 0.0);
        EXPECT_EQ(d.ref_matrices[i][9][4 * r + c], r == c ? 1.0 : 0.0);
      }
    EXPECT_EQ(d.ref_vectors[i][9][2], 1.0);
    EXPECT_EQ(d.ref_vectors[i][9][1], 0.0);
    EXPECT_EQ(d.point_values_c[i], nullptr);
    EXPECT_EQ(d.group_nodes[i], nullptr);
    EXPECT_EQ(d.case_kind[i], 0);
  }
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(d.extra_vector[k][2], 1.0);
    EXPECT_EQ(d.extra_matrix[k].m[3][3], 1.0);
    EXPECT_EQ(d.extra_matrix[k].m[0][3], 0.0);
    EXPECT_EQ(d.extra_list_b[k], nullptr);
  }
}

TEST(ForcFile, SizesFollowTheLayoutForRandomCounts) {
  // A fixed seed makes the twenty rounds the same on every run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> count(0, 30);
  TempFolder dir;
  for (int round = 0; round < 20; ++round) {
    ForcRecord r, back;
    // Starts from the 6228-byte base; each used case adds 28 per point and 1560, each group node 4
    // and each extra list entry 4.
    int64_t expected = 8 + 20 * 240 + 20 * 28 + 5 * 172;
    for (int i = 0; i < 20; ++i) {
      // About a third of the cases draw a count from 0 to 30, so some of them still get zero
      // points and add nothing.
      const int32_t n = count(random) % 3 == 0 ? count(random) : 0;
      r.data.point_count[i] = n;
      if (n > 0) expected += 28 * n + 1560;
      // Half of the used cases hold their arrays; the others go out as zeros.
      if (n > 0 && i % 2 == 0) {
        // Zero-filled arrays; the size check below then holds only if the null arrays of odd cases
        // are written out at the same length.
        r.data.point_values[i] = new double[n]();
        r.data.point_nodes[i] = new int32_t[n]();
      }
      r.data.group_node_count[i] = count(random) % 2 ? count(random) : 0;
      expected += 4 * r.data.group_node_count[i];
    }
    for (int k = 0; k < 5; ++k) {
      r.data.extra_count_a[k] = count(random);
      r.data.extra_count_b[k] = count(random);
      expected += 4 * (r.data.extra_count_a[k] + r.data.extra_count_b[k]);
    }
    const std::string path = dir.file("r.forc");
    ASSERT_EQ(write_forc_file(path, r.data), 1);
    EXPECT_EQ(static_cast<int64_t>(read_bytes(path).size()), expected) << "round " << round;
    ASSERT_EQ(read_forc_file(path, back.data), 1);
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(back.data.point_count[i], r.data.point_count[i]);
      EXPECT_EQ(back.data.group_node_count[i], r.data.group_node_count[i]);
    }
    EXPECT_EQ(back.data.extra_count_b[4], r.data.extra_count_b[4]);
  }
}

TEST(ForcFile, RefusesBadFilesWithEveryPointerNull) {
  const std::string good = forc_bytes(mixed_shape());
  auto patched = [&good](std::size_t offset, int32_t v) {
    std::string b = good;
    std::memcpy(&b[offset], &v, 4);
    return b;
  };
  // Offset of case 0's point_count: 8 magic bytes, then case_kind and three options.
  const std::size_t case0_count = 8 + 16;
  // Case 1's point_count: case 0 takes 240 + 28*3 + 1560 bytes with its three points.
  const std::size_t case1_count = 8 + 240 + 28 * 3 + 1560 + 16;
  // Start of the group section, counted back from the end: the extras take 5*172 plus their list
  // entries (2+3+1), and the groups 20*28 plus their nodes (4+1).
  const std::size_t groups = good.size() - 5 * 172 - 4 * (2 + 3 + 1) - 20 * 28 - 4 * (4 + 1);
  // extra0 is the first extra's extra_count_a, so extra0 + 4 patches extra_count_b.
  const std::size_t extra0 = groups + 20 * 28 + 4 * (4 + 1);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each patched count is negative or claims far more bytes than the file holds: 1 << 26 points
  // would need 28 * 2^26 bytes.
  const std::vector<Case> cases = {
      {"wrong magic", "FOC8.0" + good.substr(6)},
      {"point count beyond the file", patched(case0_count, 1 << 26)},
      {"negative point count", patched(case1_count, -1)},
      {"negative group count", patched(groups, -4)},
      {"group count beyond the file", patched(groups, 0x7fffffff)},
      {"extra count beyond the file", patched(extra0 + 4, 1 << 29)},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForcRecord r;
    EXPECT_EQ(read_forc_file(dir.write("bad.forc", c.bytes), r.data), -1);
    // A refused read must leave these pointers null, so nothing half read stays in the record.
    EXPECT_EQ(r.data.point_values[0], nullptr);
    EXPECT_EQ(r.data.point_nodes[0], nullptr);
    EXPECT_EQ(r.data.group_nodes[1], nullptr);
  }
  ForcRecord r;
  // A missing file gives 0 rather than -1, and so does a write into a folder that does not exist.
  EXPECT_EQ(read_forc_file(dir.file("none.forc"), r.data), 0);
  EXPECT_EQ(write_forc_file(dir.file("no/folder/a.forc"), r.data), 0);
}

TEST(ForcFile, EveryPrefixIsRefused) {
  test::expect_every_prefix_refused(forc_bytes(mixed_shape()), [](const std::string& path) {
    // d is not initialised first, so the null checks below hold only if the reader sets every
    // pointer itself, even when it refuses the file.
    ForcData d;
    int result = read_forc_file(path, d);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(d.point_values[i], nullptr);
    free_forc_data(d);
    return result;
  });
}

}  // namespace
}  // namespace qv
