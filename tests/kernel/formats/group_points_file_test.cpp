/*
 * Tests the group points text file: the exact text write_group_points_file produces, and the
 * 300-point cap on both writing and reading. It also covers the return codes for nothing to write,
 * bad arguments and a missing folder, refusal of malformed content, and rounding of each
 * coordinate to float. In every failed read tested, whether for content or for an unreadable path,
 * count ends at 0 and the points vector ends empty.
 */
#include "kernel/formats/group_points_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/unreadable_paths.h"

namespace qv {
namespace {

using test::TempFolder;
using test::read_bytes;

TEST(GroupPointsFile, WritesExactTextAndReadsItBack) {
  TempFolder dir;
  std::string path = dir.file("g.txt");
  std::vector<Point3fData> points = {{1.5f, -2.0f, 0.25f}, {0, 0, 1e6f}};
  ASSERT_EQ(write_group_points_file(path, 2, points), 1);
  // The file holds a header line, the point count, one line per point at six decimals (%f), then
  // END.
  EXPECT_EQ(read_bytes(path),
            "#QVgroup-points_v60\n2\n1.500000 -2.000000 0.250000\n0.000000 0.000000 1000000.000000\nEND\n");

  int32_t count = -1;
  std::vector<Point3fData> back;
  ASSERT_EQ(read_group_points_file(path, count, back), 1);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].x, 1.5f);
  EXPECT_EQ(back[0].y, -2.0f);
  EXPECT_EQ(back[1].z, 1e6f);
}

TEST(GroupPointsFile, CutsAtThreeHundredPoints) {
  TempFolder dir;
  std::string path = dir.file("g.txt");
  std::vector<Point3fData> points(301);
  for (int i = 0; i < 301; ++i) points[i] = {static_cast<float>(i), 0, 0};
  ASSERT_EQ(write_group_points_file(path, 301, points), 1);
  std::string text = read_bytes(path);
  // rfind from position 0 tests that the text starts with the header, the capped count 300 and the
  // first point.
  EXPECT_EQ(text.rfind("#QVgroup-points_v60\n300\n0.000000 0.000000 0.000000\n", 0), 0u);
  EXPECT_NE(text.find("299.000000 0.000000 0.000000\nEND\n"), std::string::npos);
  EXPECT_EQ(text.find("300.000000"), std::string::npos);

  // A header ending in v70, CR LF line ends and an announced count of 500 are all accepted; only
  // the first 300 points are kept.
  std::string announced = "#QVgroup-points_v70\r\n500\r\n";
  for (int i = 0; i < 500; ++i) announced += std::to_string(i) + " 1 2\r\n";
  int32_t count = 0;
  std::vector<Point3fData> back;
  ASSERT_EQ(read_group_points_file(dir.write("h.txt", announced), count, back), 1);
  EXPECT_EQ(count, 300);
  ASSERT_EQ(back.size(), 300u);
  EXPECT_EQ(back[299].x, 299.0f);
  EXPECT_EQ(back[299].z, 2.0f);
}

TEST(GroupPointsFile, NothingToWriteCreatesNoFile) {
  TempFolder dir;
  // A count of zero or below returns 1 and creates no file.
  EXPECT_EQ(write_group_points_file(dir.file("g.txt"), 0, {}), 1);
  EXPECT_EQ(write_group_points_file(dir.file("g.txt"), -3, {}), 1);
  EXPECT_TRUE(dir.names().empty());
  std::vector<Point3fData> one(1);
  // The bare name "g" and a count above the number of points each give -1, and a missing folder
  // gives 0. None of them leaves a file in the folder.
  EXPECT_EQ(write_group_points_file("g", 1, one), -1);
  EXPECT_EQ(write_group_points_file(dir.file("g.txt"), 2, one), -1);
  EXPECT_EQ(write_group_points_file(dir.file("no/g.txt"), 1, one), 0);
  EXPECT_TRUE(dir.names().empty());
}

TEST(GroupPointsFile, RefusesBadContent) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty file", ""},
      {"other header", "#QVgroup-point\n1\n1 2 3\n"},
      {"zero count", "#QVgroup-points_v60\n0\n"},
      {"negative count", "#QVgroup-points_v60\n-2\n1 2 3\n"},
      {"no count", "#QVgroup-points_v60\nEND\n"},
      {"missing point line", "#QVgroup-points_v60\n2\n1 2 3\n"},
      {"short point line", "#QVgroup-points_v60\n2\n1 2 3\n4 5\nEND\n"},
      {"word for a number", "#QVgroup-points_v60\n1\n1 x 3\n"},
  };
  for (const auto& [what, text] : cases) {
    TempFolder dir;
    // count and points start non-empty so that clearing them on refusal is visible.
    int32_t count = 7;
    std::vector<Point3fData> points(3);
    EXPECT_EQ(read_group_points_file(dir.write("g.txt", text), count, points), -1) << what;
    EXPECT_EQ(count, 0) << what;
    EXPECT_TRUE(points.empty()) << what;
  }
  int32_t count = 0;
  std::vector<Point3fData> points;
  // The bare name "g" is refused with -1, while a path under a missing folder gives 0.
  EXPECT_EQ(read_group_points_file("g", count, points), -1);
  EXPECT_EQ(read_group_points_file("/nonexistent/g.txt", count, points), 0);
}

// Each coordinate is rounded once to the nearest float (strtof the oracle).
TEST(GroupPointsFile, CoordinatesAreRoundedOnceToFloat) {
  TempFolder dir;
  // Each text sits just past a midpoint between two floats, where reading through double first
  // would round the other way.
  const char* x = "16777217.0000000001";
  const char* y = "1.00000005960464477539062501";
  const char* z = "-3.00000011920928955078125001";
  int32_t count = 0;
  std::vector<Point3fData> points;
  ASSERT_EQ(read_group_points_file(dir.write("g.txt", std::string("#QVgroup-points_v60\n1\n") + x + " " + y + " " +
                                                          z + "\nEND\n"),
                                   count, points),
            1);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(points[0].x, std::strtof(x, nullptr));
  EXPECT_EQ(points[0].y, std::strtof(y, nullptr));
  EXPECT_EQ(points[0].z, std::strtof(z, nullptr));
}

TEST(GroupPointsFile, UnreadablePathCannotBeOpened) {
  test::UnreadablePaths unreadable;
  for (const test::UnreadablePath& p : unreadable.all()) {
    SCOPED_TRACE(p.kind);
    int32_t count = 7;
    std::vector<Point3fData> points(3);
    // Each unreadable kind gives 0, like a missing file, and clears count and points.
    EXPECT_EQ(test::read_without_waiting(p.path, [&] { return read_group_points_file(p.path, count, points); }), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(points.empty());
  }
}

}  // namespace
}  // namespace qv
