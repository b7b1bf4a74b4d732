/*
 * These tests check the two STL writers, binary and ASCII, byte for byte against expected output.
 * `Bytes` builds the expected binary file field by field. The tests also cover the return codes: 1
 * on success, -1 when arguments are refused or a write fails, and 0 when the file cannot be
 * created.
 */
#include "kernel/formats/stl_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;
using test::read_bytes;

// Triangle 0 faces -z; triangle 1 has three collinear points.
const std::vector<Point3fData> kPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 2, 2}, {1, 1, 1}};
// These are index triples, three per triangle, and the expected output lists each triangle's
// vertices in this order, so triangle 0 runs through points 0, 2 and 1.
const std::vector<int32_t> kTriangles = {0, 2, 1, 0, 4, 3};

// Little-endian bytes of a binary STL, built field by field.
struct Bytes {
  std::string data;
  Bytes& text(std::string_view t) { data.append(t); return *this; }
  Bytes& zeros(std::size_t n) { data.append(n, '\0'); return *this; }
  // This copies the value's four bytes in host order, which gives the little-endian layout only on
  // a little-endian machine.
  Bytes& u32(uint32_t v) { data.append(reinterpret_cast<const char*>(&v), 4); return *this; }
  Bytes& f32s(std::initializer_list<float> values) {
    for (float v : values) data.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
};

TEST(StlFile, BinaryBytesAreExact) {
  TempFolder dir;
  StlData data{dir.file("s.st01"), 2, kPoints, kTriangles};
  ASSERT_EQ(write_binary_stl_file(data), 1);

  Bytes expected;
  // The header is always 80 bytes: the 17-character text followed by 63 zero bytes.
  expected.text("QUORVEL exporting").zeros(80 - 17);  // header
  expected.u32(2);                                     // triangle count
  expected.f32s({0, 0, -1});                            // normal of triangle 0
  expected.f32s({0, 0, 0, 0, 1, 0, 1, 0, 0});           // its vertices in index order
  expected.zeros(2);                                    // attribute
  expected.f32s({0, 0, 1});                             // degenerate: (0, 0, 1)
  expected.f32s({0, 0, 0, 1, 1, 1, 2, 2, 2});
  expected.zeros(2);
  // 80 header bytes + 4 count bytes + 2 triangles × (12 floats × 4 + 2 attribute bytes) = 80 + 4 +
  // 100 = 184.
  EXPECT_EQ(expected.data.size(), 184u);
  EXPECT_EQ(read_bytes(data.path), expected.data);
}

TEST(StlFile, EmptyBinaryIsHeaderAndZeroCount) {
  TempFolder dir;
  StlData data{dir.file("s.st00"), 0, {}, {}};
  ASSERT_EQ(write_binary_stl_file(data), 1);
  // An empty mesh still writes the full 84 bytes of header and count.
  EXPECT_EQ(read_bytes(data.path), Bytes().text("QUORVEL exporting").zeros(63).u32(0).data);
}

TEST(StlFile, AsciiTextIsExact) {
  TempFolder dir;
  std::string path = dir.file("s.stl");
  ASSERT_EQ(write_ascii_stl_file(path, 2, kPoints, kTriangles), 1);
  // Each number appears in exponent form with eight decimals, and the solid's name is repeated on
  // the closing line.
  EXPECT_EQ(read_bytes(path),
            "solid QUORVEL exporting\n"
            "  facet normal 0.00000000e+00 0.00000000e+00 -1.00000000e+00\n"
            "    outer loop\n"
            "      vertex 0.00000000e+00 0.00000000e+00 0.00000000e+00\n"
            "      vertex 0.00000000e+00 1.00000000e+00 0.00000000e+00\n"
            "      vertex 1.00000000e+00 0.00000000e+00 0.00000000e+00\n"
            "    endloop\n"
            "  endfacet\n"
            "  facet normal 0.00000000e+00 0.00000000e+00 1.00000000e+00\n"
            "    outer loop\n"
            "      vertex 0.00000000e+00 0.00000000e+00 0.00000000e+00\n"
            "      vertex 1.00000000e+00 1.00000000e+00 1.00000000e+00\n"
            "      vertex 2.00000000e+00 2.00000000e+00 2.00000000e+00\n"
            "    endloop\n"
            "  endfacet\n"
            "endsolid QUORVEL exporting\n");
}

// Bad arguments are refused before a file is created, in both forms.
TEST(StlFile, RefusesBadArguments) {
  struct Case {
    const char* what;
    std::string name;
    int32_t count;
    std::vector<int32_t> triangles;
  };
  // Two triangles need six indices but only three are given, and index 5 is past the last of the
  // five points (0..4).
  const std::vector<Case> cases = {
      {"short path", "", 1, {0, 1, 2}},
      {"negative count", "s.stl", -1, {0, 1, 2}},
      {"count beyond the list", "s.stl", 2, {0, 1, 2}},
      {"index past the points", "s.stl", 1, {0, 1, 5}},
      {"negative index", "s.stl", 1, {0, -1, 2}},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    // The short-path case passes the one-character relative path "x", which lies outside the
    // temporary folder.
    std::string path = c.name.empty() ? "x" : dir.file(c.name);
    EXPECT_EQ(write_binary_stl_file(StlData{path, c.count, kPoints, c.triangles}), -1) << c.what;
    EXPECT_EQ(write_ascii_stl_file(path, c.count, kPoints, c.triangles), -1) << c.what;
    // A refused call leaves nothing behind in the folder.
    EXPECT_TRUE(dir.names().empty()) << c.what;
  }
}

TEST(StlFile, UncreatableFileGivesZeroAndFailedWriteMinusOne) {
  TempFolder dir;
  // The subfolder "no" does not exist, so the file cannot be opened, which the writers report as 0
  // rather than -1.
  std::string missing = dir.file("no/s.stl");
  EXPECT_EQ(write_binary_stl_file(StlData{missing, 2, kPoints, kTriangles}), 0);
  EXPECT_EQ(write_ascii_stl_file(missing, 2, kPoints, kTriangles), 0);

  std::vector<int32_t> many;
  for (int t = 0; t < 1000; ++t) many.insert(many.end(), {0, 2, 1});
  std::string path = dir.file("s.stl");
  {
    // The 4096-byte cap is far below the 80 + 4 + 1000 × 50 bytes of the binary file, so the write
    // fails partway and returns -1.
    test::FileSizeLimit limit(4096);
    EXPECT_EQ(write_binary_stl_file(StlData{path, 1000, kPoints, many}), -1);
    EXPECT_EQ(write_ascii_stl_file(path, 1000, kPoints, many), -1);
  }
  // Even after the failed writes, no file is left in the folder.
  EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace qv
