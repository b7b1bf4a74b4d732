/*
 * Tests the ".cond" reader and writer against files built field by field: a magic, two scales, a
 * step count with its per-step values and divisions, then twenty curves, each with four integers,
 * a point count and six per-point arrays. vi and vd give every field, curve and point its own
 * value, and reading a file and then writing it must give back the same bytes. Results are 1 on
 * success, 0 for a missing file or folder and -1 for refused contents or records. A refused read
 * leaves the curve pointers null, and a refused write creates no file.
 */
#include "project/model/cond_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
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

// Gives each integer field a distinct value: curve 3, field 7, point 2 gives 700067. The curve
// stays below 32, so k * 32 + curve never collides across curves.
int32_t vi(int curve, int field, int k = 0) { return field * 100000 + k * 32 + curve; }
// Builds reals from power-of-two fractions, so they are exact in a double and EXPECT_EQ can
// compare them: vd(5, 8, 2) = 8 + 0.15625 + 0.000244140625.
double vd(int curve, int field, int k = 0) { return field + curve / 32.0 + k / 8192.0; }

// A hand-built ".cond" with `steps` sections and the given point counts.
std::string cond_bytes(int32_t steps, const std::vector<int32_t>& counts) {
  FixtureBuilder f;
  f.magic("CND8.0");
  f.f64(0.125);   // scale_a
  f.f64(-2.5);    // scale_b
  f.i32(steps);   // step_count
  for (int k = 0; k < steps; ++k) f.f64(vd(0, 1, k));  // step_values
  for (int k = 0; k < steps; ++k) f.i32(vi(0, 2, k));  // step_divisions
  // counts must hold twenty entries, one per curve, because the loop indexes it up to 19.
  for (int i = 0; i < 20; ++i) {
    const int32_t m = counts[static_cast<std::size_t>(i)];
    f.i32s({vi(i, 3), vi(i, 4), vi(i, 5), vi(i, 6)});  // curve_int_a .. curve_int_d
    f.i32(m);                                          // curve_count
    for (int k = 0; k < m; ++k) f.i32(vi(i, 7, k));    // curve_refs
    for (int field = 8; field <= 12; ++field)          // curve_times, _force, _moment, _kind2, _kind3
      for (int k = 0; k < m; ++k) f.f64(vd(i, field, k));
  }
  return f.str();
}

// Leaves most curves empty and gives points to the first, a middle and the last curve, so both the
// empty and the filled path are read and written.
std::vector<int32_t> mixed_counts() {
  std::vector<int32_t> counts(20, 0);
  counts[0] = 3;
  counts[5] = 1;
  counts[19] = 2;
  return counts;
}

// Frees the record on every exit from a test, including an ASSERT that returns early.
struct CondRecord {
  CondData data{};
  ~CondRecord() { free_cond_data(data); }
};

TEST(CondFile, ReadsByNameAndWritesTheSameBytes) {
  TempFolder dir;
  const std::string bytes = cond_bytes(11, mixed_counts());
  CondRecord r;
  ASSERT_EQ(read_cond_file(dir.write("a.cond", bytes), r.data), 1);
  const CondData& d = r.data;
  EXPECT_EQ(std::string(d.magic, 8), std::string("CND8.0\0\0", 8));
  EXPECT_EQ(d.scale_a, 0.125);
  EXPECT_EQ(d.scale_b, -2.5);
  EXPECT_EQ(d.step_count, 11);
  EXPECT_EQ(d.step_values[10], vd(0, 1, 10));
  EXPECT_EQ(d.step_divisions[10], vi(0, 2, 10));
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE("curve " + std::to_string(i));
    const int m = mixed_counts()[static_cast<std::size_t>(i)];
    EXPECT_EQ(d.curve_int_a[i], vi(i, 3));
    EXPECT_EQ(d.curve_int_d[i], vi(i, 6));
    EXPECT_EQ(d.curve_count[i], m);
    // Listed in file order, so reals[field - 8] matches the field numbers 8 to 12 that cond_bytes
    // uses.
    double* const reals[] = {d.curve_times[i], d.curve_force[i], d.curve_moment[i], d.curve_kind2[i],
                             d.curve_kind3[i]};
    // An empty curve comes back with null arrays, not zero-length ones.
    if (m == 0) {
      EXPECT_EQ(d.curve_refs[i], nullptr);
      for (double* values : reals) EXPECT_EQ(values, nullptr);
      continue;
    }
    for (int k = 0; k < m; ++k) {
      EXPECT_EQ(d.curve_refs[i][k], vi(i, 7, k));
      for (int field = 8; field <= 12; ++field) EXPECT_EQ(reals[field - 8][k], vd(i, field, k));
    }
  }
  ASSERT_EQ(write_cond_file(dir.file("b.cond"), r.data), 1);
  EXPECT_EQ(read_bytes(dir.file("b.cond")), bytes);
}

TEST(CondFile, NoSectionsAndNoPointsReadsWithEveryPointerNull) {
  TempFolder dir;
  const std::string bytes = cond_bytes(0, std::vector<int32_t>(20, 0));
  // The total is 8 magic bytes, two 8-byte scales, the 4-byte step count and 20 curves of five
  // 4-byte integers each.
  EXPECT_EQ(bytes.size(), 8u + 16 + 4 + 20 * 20);
  CondRecord r;
  std::memset(&r.data, 0x5a, sizeof r.data);  // whatever the caller's record held
  ASSERT_EQ(read_cond_file(dir.write("a.cond", bytes), r.data), 1);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(r.data.curve_refs[i], nullptr);
    EXPECT_EQ(r.data.curve_kind3[i], nullptr);
  }
  ASSERT_EQ(write_cond_file(dir.file("b.cond"), r.data), 1);
  EXPECT_EQ(read_bytes(dir.file("b.cond")), bytes);
}

TEST(CondFile, StepCountOutsideTheRecordIsRefused) {
  TempFolder dir;
  for (int32_t steps : {12, -1, 1 << 30}) {
    SCOPED_TRACE(steps);
    std::string bytes = cond_bytes(11, mixed_counts());
    // Offset 24 is step_count, after the 8-byte magic and the two 8-byte scales. The value 12 asks
    // for one section more than the file holds.
    std::memcpy(&bytes[24], &steps, 4);
    CondRecord r;
    EXPECT_EQ(read_cond_file(dir.write("a.cond", bytes), r.data), -1);
    EXPECT_EQ(r.data.curve_refs[0], nullptr);

    // The record is reused to check that the writer refuses the same step counts and leaves no
    // file behind.
    ASSERT_EQ(read_cond_file(dir.write("a.cond", cond_bytes(2, mixed_counts())), r.data), 1);
    r.data.step_count = steps;
    EXPECT_EQ(write_cond_file(dir.file("out.cond"), r.data), -1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.cond")));
  }
}

TEST(CondFile, RefusesBadCurvesWithEveryPointerNull) {
  const std::string good = cond_bytes(2, mixed_counts());
  // With two sections this skips 8 + 16 + 4 bytes, 2 * 12 bytes of step values and divisions, and
  // curve 0's four integers, landing on curve 0's count. Curve 0's 3 points take 4 + 3 * 44 bytes
  // (one reference and five reals each) before curve 1's four integers.
  const std::size_t curve0_count = 8 + 16 + 4 + 2 * 12 + 16;
  const std::size_t curve1_count = curve0_count + 4 + 3 * 44 + 16;
  struct Case {
    const char* what;
    std::size_t offset;
    int32_t value;
  };
  const std::vector<Case> cases = {
      {"negative count", curve1_count, -2},
      {"count beyond the file", curve1_count, 1 << 26},
      {"huge count", curve0_count, 0x7fffffff},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    std::memcpy(&bytes[c.offset], &c.value, 4);
    CondRecord r;
    EXPECT_EQ(read_cond_file(dir.write("bad.cond", bytes), r.data), -1);
    EXPECT_EQ(r.data.curve_refs[0], nullptr);
    EXPECT_EQ(r.data.curve_kind3[0], nullptr);
  }
  CondRecord r;
  // A different magic gives -1. A missing file gives 0, and writing into a folder that does not
  // exist also gives 0.
  EXPECT_EQ(read_cond_file(dir.write("bad.cond", "CND7.0" + good.substr(6)), r.data), -1);
  EXPECT_EQ(read_cond_file(dir.file("none.cond"), r.data), 0);
  EXPECT_EQ(write_cond_file(dir.file("no/folder/a.cond"), r.data), 0);
}

TEST(CondFile, WriterRefusesMissingCurveArrays) {
  TempFolder dir;
  CondRecord r;
  ASSERT_EQ(read_cond_file(dir.write("a.cond", cond_bytes(1, mixed_counts())), r.data), 1);
  double* moment = r.data.curve_moment[5];
  // Curve 5 has one point, so a null moment array there is refused. The pointer is put back so
  // that CondRecord frees it.
  r.data.curve_moment[5] = nullptr;
  EXPECT_EQ(write_cond_file(dir.file("b.cond"), r.data), -1);
  r.data.curve_moment[5] = moment;
  EXPECT_FALSE(std::filesystem::exists(dir.file("b.cond")));
}

TEST(CondFile, EveryPrefixIsRefused) {
  test::expect_every_prefix_refused(cond_bytes(3, mixed_counts()), [](const std::string& path) {
    // d starts unset, so the checks below rely on the reader nulling every curve pointer even when
    // it refuses the prefix.
    CondData d;
    int result = read_cond_file(path, d);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(d.curve_times[i], nullptr);
    free_cond_data(d);
    return result;
  });
}

}  // namespace
}  // namespace qv
