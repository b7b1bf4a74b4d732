/*
 * Exercises the ".Bdsp" step-result reader on both of its file versions. Each test builds a file
 * in memory with bdsp_fixture from StepSpec entries, writes it into a TempFolder, then checks
 * probe_bdsp_version, count_bdsp_steps and read_bdsp_step against the values the fixture wrote.
 * The fixture places a checkable number in every record (record_value), so each expected array
 * slot can be traced back to a kind, record and component. Reads that are refused must return -1
 * and leave the step's arrays null, and a missing file gives 0. The per-version functions expect a
 * BinaryReader that is already past the 8-byte magic.
 */
#include "project/results/bdsp_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fixture_builder.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

using test::FixtureBuilder;
using test::TempFolder;

// One step of a fixture: its counts as written (a present kind gets that
// many records, at most one per node id for kind 1 and eight for the
// others, so a count can claim more than the file holds) and its node
// records' ids.
struct StepSpec {
  // Written as step id a, with id_a + 1000 written as step id b.
  int32_t id_a = 7;
  // Index k holds the count of kind k + 1; a version 1 file writes only the first four.
  std::vector<int32_t> counts = {3, 1, 0, 0, 0};  // N1-N5
  // Its size, not counts[0], caps how many kind-1 records are written.
  std::vector<int32_t> node_ids = {3, 1, 2};      // kind-1 ids, in file order
};

// Record values of kind `kind`, record r: kind * 100 + r * 10 + component.
float record_value(int kind, int r, int c) { return float(kind * 100 + r * 10 + c); }

// A ".Bdsp" of either version with the given present flags and steps.
std::string bdsp_fixture(int version, std::vector<int32_t> present, const std::vector<StepSpec>& steps) {
  FixtureBuilder b;
  // Version 1 writes only the first `kinds` entries of the present flags and counts.
  const int kinds = version == 1 ? 4 : 5;
  b.magic(version == 1 ? "BDO6.2" : "BDS8.0");  // magic
  // The version 1 file header is 8 + 8 + 16 = 32 bytes, and the version 2 header is 8 + 20 = 28
  // bytes, as the truncation cases at 32 and 27 bytes rely on.
  if (version == 1) b.i32s({11, 12});            // two unused header values
  for (int k = 0; k < kinds; ++k) b.i32(present[k]);  // present flags
  for (const StepSpec& s : steps) {
    b.i32(s.id_a).i32(s.id_a + 1000);  // step ids a, b
    // The step header is two ids plus the counts: 28 bytes in version 2, and 32 bytes in version 1
    // with its two extra values.
    for (int k = 0; k < kinds; ++k) b.i32(s.counts[k]);  // N1..N4 or N5
    if (version == 1) b.i32s({0, 0});  // two unused step values
    for (int k = 0; k < kinds; ++k) {
      // An absent kind writes no records, whatever its count claims.
      if (!present[k]) continue;
      const int32_t written = k == 0 ? static_cast<int32_t>(s.node_ids.size()) : 8;
      // Writes the smaller of the claimed count and what the spec can supply, so a huge count
      // claims bytes the file does not hold.
      for (int r = 0; r < std::min(s.counts[k], written); ++r) {
        // Each record is a 4-byte id followed by three floats; kind 1 uses the spec's node ids and
        // the other kinds use ids 50, 51 and so on.
        b.i32(k == 0 ? s.node_ids[r] : 50 + r);  // id
        b.f32s({record_value(k + 1, r, 0), record_value(k + 1, r, 1), record_value(k + 1, r, 2)});
      }
    }
  }
  return b.str();
}

// `file` with its magic replaced by another.
std::string with_magic(const char* magic, const std::string& file) {
  // Keeps everything after the first 8 bytes, which are the magic.
  return FixtureBuilder().magic(magic).str() + file.substr(8);
}

// Version 1 fixtures read only the first four of these flags.
const std::vector<int32_t> kAllPresent = {1, 1, 1, 1, 1};

TEST(BdspFile, ProbeCountAndReadAgreeOnBothVersions) {
  for (int version : {1, 2}) {
    TempFolder dir;
    StepSpec second;
    second.id_a = 8;
    second.counts = {2, 0, 2, 1, 3};
    second.node_ids = {2, 1};
    std::string path = dir.write("EXEC.Bdsp", bdsp_fixture(version, kAllPresent, {{}, second}));
    int32_t found = -1;
    // Returns 1 and sets `found` to 1 or 2.
    EXPECT_EQ(probe_bdsp_version(path, found), 1);
    EXPECT_EQ(found, version);
    int32_t count = -1;
    EXPECT_EQ(count_bdsp_steps(path, count), 1);
    EXPECT_EQ(count, 2);

    BdspStep step;
    // k is zero-based, so 1 selects `second`.
    ASSERT_EQ(read_bdsp_step(path, 1, step), 1) << version;
    // The step keeps a zero-based version: 0 for version 1.
    EXPECT_EQ(step.version, version - 1);
    EXPECT_EQ(step.step_id_a, 8u);
    EXPECT_EQ(step.step_id_b, 1008u);
    EXPECT_EQ(step.count[2], 2);
    // Node records land by node number: id 2 came first in the file.
    ASSERT_NE(step.node_values, nullptr);
    // Node values sit three per node at (node - 1) * 3 + component: record 0 is node 2, so index 3
    // holds 100, and record 1 is node 1, so component 2 lands at index 2 with value 112.
    EXPECT_EQ(step.node_values[3], record_value(1, 0, 0));
    EXPECT_EQ(step.node_values[2], record_value(1, 1, 2));
    EXPECT_EQ(step.kind2_ids, nullptr);  // count 0
    ASSERT_NE(step.kind3_ids, nullptr);
    EXPECT_EQ(step.kind3_ids[1], 50);  // file id 51 - 1
    // Three values per record: record 1, component 2 is index 5, holding 312.
    EXPECT_EQ(step.kind3_values[5], record_value(3, 1, 2));
    EXPECT_EQ(step.kind4_values[1], record_value(4, 0, 1));
    if (version == 1) {
      // The older version has no kind 5: its flag stays 1 and its count 0.
      EXPECT_EQ(step.present[4], 1);
      EXPECT_EQ(step.count[4], 0);
      EXPECT_EQ(step.kind5_ids, nullptr);
    } else {
      EXPECT_EQ(step.count[4], 3);
      EXPECT_EQ(step.kind5_ids[2], 51);
      // Record 2, component 2 is index 8, holding 522.
      EXPECT_EQ(step.kind5_values[8], record_value(5, 2, 2));
    }
    // Freeing also nulls the pointers, so a later check or free sees nulls.
    free_bdsp_step(step);
    EXPECT_EQ(step.node_values, nullptr);
    EXPECT_EQ(step.kind4_values, nullptr);
  }
}

TEST(BdspFile, AbsentKindsTakeNoRoomAndGetNoArrays) {
  TempFolder dir;
  StepSpec step;
  step.counts = {3, 4, 0, 0, 0};  // kind 2 absent: its four records are not in the file
  for (int version : {1, 2}) {
    // With every flag 0, each step in the file is its header alone.
    std::string path = dir.write("a.Bdsp", bdsp_fixture(version, {0, 0, 0, 0, 0}, {step, step}));
    int32_t count = 0;
    EXPECT_EQ(count_bdsp_steps(path, count), 1);
    EXPECT_EQ(count, 2) << "a step of header only is complete";
    // This BdspStep shadows the StepSpec named `step`, which was already used to build the
    // fixture.
    BdspStep step;
    ASSERT_EQ(read_bdsp_step(path, 1, step), 1);
    EXPECT_EQ(step.present[0], 0);
    EXPECT_EQ(step.count[1], 4);
    // An absent kind gets no array even when its count is nonzero.
    EXPECT_EQ(step.node_values, nullptr);
    EXPECT_EQ(step.kind2_ids, nullptr);
    free_bdsp_step(step);
  }
}

TEST(BdspFile, StepCounts) {
  struct Case {
    const char* what;
    std::string bytes;
    int result;
    int32_t count;
  };
  const std::string two_v2 = bdsp_fixture(2, kAllPresent, {{}, {}});
  const std::string two_v1 = bdsp_fixture(1, kAllPresent, {{}, {}});
  StepSpec negative;
  negative.counts = {3, -2, 0, 0, 0};
  StepSpec huge;
  // The claimed kind-2 count far exceeds the 8 records written, so that step cannot be complete.
  huge.counts = {3, 0x7fffffff, 0, 0, 0};
  // Counting stops at the last complete step and still returns 1; only a short file header or a
  // foreign magic gives -1.
  const std::vector<Case> cases = {
      {"header and no step", bdsp_fixture(2, kAllPresent, {}), 1, 0},
      {"two steps", two_v2, 1, 2},
      {"last step one byte short", two_v2.substr(0, two_v2.size() - 1), 1, 1},
      {"version 1, last step one byte short", two_v1.substr(0, two_v1.size() - 1), 1, 1},
      {"version 1, file header only", two_v1.substr(0, 32), 1, 0},
      {"short file header", two_v2.substr(0, 27), -1, 0},
      {"negative count ends the count", bdsp_fixture(2, kAllPresent, {{}, negative, {}}), 1, 1},
      {"negative count of an absent kind is ignored",
       bdsp_fixture(2, {1, 0, 1, 1, 1}, {{}, negative}), 1, 2},
      {"count larger than the file", bdsp_fixture(2, kAllPresent, {{}, huge}), 1, 1},
      {"other magic", with_magic("BDS7.0", two_v2), -1, 0},
      {"stress file magic", with_magic("BST8.0", two_v2), -1, 0},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    // Preset to -5 so the cases also show that a refusal sets the count to 0.
    int32_t count = -5;
    EXPECT_EQ(count_bdsp_steps(dir.write("a.Bdsp", c.bytes), count), c.result) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
  }
}

TEST(BdspFile, RefusedReads) {
  StepSpec no_nodes;
  no_nodes.counts = {0, 1, 0, 0, 0};
  StepSpec node_out_of_range;
  node_out_of_range.node_ids = {1, 4, 2};
  StepSpec node_zero;
  node_zero.node_ids = {1, 0, 2};
  StepSpec negative;
  negative.counts = {3, -1, 0, 0, 0};
  StepSpec huge;
  // N1 claims far more node records than the three that are written.
  huge.counts = {0x7fffffff, 1, 0, 0, 0};
  struct Case {
    const char* what;
    std::string bytes;
    int32_t k;
  };
  const std::string two = bdsp_fixture(2, kAllPresent, {{}, {}});
  // A negative count before step k ends the steps there, so step 1 is never reached and the read
  // is refused.
  const std::vector<Case> cases = {
      {"k equal to the step count", two, 2},
      {"negative k", two, -1},
      {"N1 below 1", bdsp_fixture(1, kAllPresent, {no_nodes}), 0},
      {"node number past N1", bdsp_fixture(2, kAllPresent, {node_out_of_range}), 0},
      {"node number 0", bdsp_fixture(1, kAllPresent, {node_zero}), 0},
      {"negative count of a present kind", bdsp_fixture(2, kAllPresent, {negative}), 0},
      {"negative count before step k", bdsp_fixture(2, kAllPresent, {negative, {}}), 1},
      {"count larger than the file", bdsp_fixture(2, kAllPresent, {huge}), 0},
      {"other magic", with_magic("BDX8.0", two), 0},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    BdspStep step;
    // Each refused read must leave the step's arrays null.
    EXPECT_EQ(read_bdsp_step(dir.write("a.Bdsp", c.bytes), c.k, step), -1) << c.what;
    EXPECT_EQ(step.node_values, nullptr) << c.what;
    EXPECT_EQ(step.kind2_ids, nullptr) << c.what;
    EXPECT_EQ(step.kind2_values, nullptr) << c.what;
  }
}

TEST(BdspFile, OtherMagicRefusedByEveryEntryPoint) {
  TempFolder dir;
  // Puts the magic that probe_bstr_version accepts as version 1 in front of an otherwise valid
  // version 1 body, so a stress result file is refused here.
  std::string path = dir.write("a.Bdsp", FixtureBuilder().magic("BSO6.2").str() + bdsp_fixture(1, kAllPresent, {{}}).substr(8));
  int32_t version = 9;
  int32_t count = 9;
  BdspStep step;
  EXPECT_EQ(probe_bdsp_version(path, version), -1);
  // A refused probe sets the version to 0.
  EXPECT_EQ(version, 0);
  EXPECT_EQ(count_bdsp_steps(path, count), -1);
  EXPECT_EQ(read_bdsp_step(path, 0, step), -1);
  // A 6-byte file is shorter than the 8-byte magic.
  EXPECT_EQ(probe_bdsp_version(dir.write("short.Bdsp", "BDS8.0"), version), -1);
  // A missing file gives 0, distinct from the -1 for a file that is present but refused.
  EXPECT_EQ(probe_bdsp_version(dir.file("none.Bdsp"), version), 0);
  EXPECT_EQ(count_bdsp_steps(dir.file("none.Bdsp"), count), 0);
  EXPECT_EQ(read_bdsp_step(dir.file("none.Bdsp"), 0, step), 0);
}

TEST(BdspFile, FoundWhateverTheCaseOnDisk) {
  TempFolder dir;
  // Only the upper-case name exists on disk, yet it is found under the mixed-case name.
  dir.write("EXEC.BDSP", bdsp_fixture(2, kAllPresent, {{}}));
  int32_t count = 0;
  EXPECT_EQ(count_bdsp_steps(dir.file("EXEC.Bdsp"), count), 1);
  EXPECT_EQ(count, 1);
}

TEST(BdspFile, VersionReadersWorkOnAnOpenFile) {
  TempFolder dir;
  std::string path = dir.write("a.Bdsp", bdsp_fixture(1, kAllPresent, {{}, {}, {}}));
  {
    BinaryReader in(path);
    // The per-version functions expect the reader already past the 8-byte magic.
    in.skip(8);
    int32_t count = 0;
    EXPECT_EQ(count_bdsp_steps_v1(in, count), 1);
    EXPECT_EQ(count, 3);
  }
  {
    BinaryReader in(path);
    in.skip(8);
    BdspStep step;
    // Reads the third of three steps.
    EXPECT_EQ(read_bdsp_step_v1(in, 2, step), 1);
    free_bdsp_step(step);
  }
  // Read as the other version, the same bytes give other steps.
  std::string v2 = dir.write("b.Bdsp", bdsp_fixture(2, kAllPresent, {{}}));
  BinaryReader in(v2);
  in.skip(8);
  int32_t count = 0;
  EXPECT_EQ(count_bdsp_steps_v2(in, count), 1);
  // A second reader is opened for the read because counting has already consumed the first one.
  BinaryReader again(v2);
  again.skip(8);
  BdspStep step;
  EXPECT_EQ(read_bdsp_step_v2(again, 0, step), 1);
  free_bdsp_step(step);
}

TEST(BdspFile, EveryTruncationOfAOneStepFileIsRefused) {
  StepSpec step;
  // One record of every kind, so each prefix cuts into some header or record.
  step.counts = {3, 1, 1, 1, 1};
  for (int version : {1, 2})
    test::expect_every_prefix_refused(bdsp_fixture(version, kAllPresent, {step}), [](const std::string& path) {
      BdspStep step;
      return read_bdsp_step(path, 0, step);
    });
}

}  // namespace
}  // namespace qv
