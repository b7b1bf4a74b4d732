/*
 * Tests the seed fills flood_fill_count, flood_fill and flood_fill_int, which replace the
 * 4-connected region of pixels equal to the seed's value with a new value, and
 * label_background_region and fill_holes, which build on the same connectivity. Hand-drawn cases
 * pin exact results and counts. The random cases compare against scipy's ndimage.label and
 * binary_fill_holes, run through a Python oracle that exchanges raw byte files. Refused arguments
 * must return -1, set any count to 0 and leave every plane untouched.
 */
#include "kernel/image/regions/seed_fill.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kernel/image/test_planes.h"
#include "support/python_oracle.h"

namespace qv {
namespace {

using test::draw_plane;

// A spiral corridor of 0s: reaching its end needs spans pushed both up and
// down, and left of a span's start.
const std::vector<std::string> kSpiral = {
    "........",
    "#######.",
    "#.....#.",
    "#.###.#.",
    "#.#...#.",
    "#.#####.",
    "#.......",
};

// Each case goes through all three variants, the byte fill with a count, the byte fill without one
// and the int32 fill, and all must give the same pattern and count. In the spiral, the corridor
// counts 8+1+6+3+5+2+7 = 32 pixels by rows, and the walls count 7+2+5+3+6+1 = 24.
TEST(SeedFill, FillsTheFourConnectedRegionOfTheSeedValue) {
  struct Case {
    const char* name;
    std::vector<std::string> plane;
    int x, y;
    std::vector<std::string> expected;  // '9' where filled
    int count;
  } cases[] = {
      {"spiral corridor", kSpiral, 0, 0,
       {"99999999", "#######9", "#99999#9", "#9###9#9", "#9#999#9", "#9#####9", "#9999999"}, 32},
      {"walls of the corridor", kSpiral, 0, 1,
       {"........", "9999999.", "9.....9.", "9.999.9.", "9.9...9.", "9.99999.", "9......."}, 24},
      {"diagonal neighbours are not connected", {"#.", ".#"}, 0, 0, {"9.", ".#"}, 1},
      {"seed on the last pixel", {"..", ".#"}, 1, 1, {"..", ".9"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::DrawnPlane drawn = draw_plane(c.plane);
    const test::DrawnPlane expected = draw_plane(c.expected);
    const uint8_t nine = 9;

    std::vector<uint8_t> bytes = drawn.pixels;
    // The count starts at -5, so a fill that never writes it fails the count check.
    int32_t count = -5;
    ASSERT_EQ(flood_fill_count(drawn.size, c.x, c.y, &nine, bytes.data(), &count), 1);
    EXPECT_EQ(bytes, expected.pixels);
    EXPECT_EQ(count, c.count);

    std::vector<uint8_t> uncounted = drawn.pixels;
    ASSERT_EQ(flood_fill(drawn.size, c.x, c.y, &nine, uncounted.data()), 1);
    EXPECT_EQ(uncounted, expected.pixels);

    // The int plane copies the drawn bytes, so walls are 1 and corridor pixels are 0, as in the
    // byte plane.
    std::vector<int32_t> ints(drawn.pixels.begin(), drawn.pixels.end());
    // The int variant takes the new value directly rather than through a pointer, and it reuses
    // the count variable, which the previous check already confirmed was overwritten.
    ASSERT_EQ(flood_fill_int(drawn.size, c.x, c.y, 9, ints.data(), &count), 1);
    EXPECT_EQ(ints, std::vector<int32_t>(expected.pixels.begin(), expected.pixels.end()));
    EXPECT_EQ(count, c.count);
  }
}

// Seed (0, 1) is a wall pixel that already holds 1; filling with 1 must still succeed, report 0
// pixels and leave the plane as it is.
TEST(SeedFill, SeedAlreadyHoldingTheNewValueChangesNothing) {
  const test::DrawnPlane drawn = draw_plane(kSpiral);
  std::vector<uint8_t> bytes = drawn.pixels;
  const uint8_t one = 1;
  int32_t count = -5;
  EXPECT_EQ(flood_fill_count(drawn.size, 0, 1, &one, bytes.data(), &count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(bytes, drawn.pixels);
}

// The seeds fall outside the 3x2 plane on each side, including INT32_MIN; the other cases are
// negative and zero sizes, a null value, and a 65536x65536 size whose 2^32 pixels exceed an int32
// count.
TEST(SeedFill, HostileArgumentsAreRefusedBeforeThePlaneIsTouched) {
  const test::DrawnPlane drawn = draw_plane({"...", "..."});
  const uint8_t nine = 9;
  struct Case {
    ImageSizeData size;
    int x, y;
    const uint8_t* value;
    bool fits_buffer = true;  // false: only the pixel-count check stands between it and the buffer
  } cases[] = {
      {drawn.size, -1, 0, &nine},      {drawn.size, 3, 0, &nine},          {drawn.size, 0, 2, &nine},
      {drawn.size, 0, -1, &nine},      {drawn.size, INT32_MIN, 0, &nine},  {{-3, 2}, 0, 0, &nine},
      {{3, -2}, 0, 0, &nine},          {{0, 0}, 0, 0, &nine},              {drawn.size, 0, 0, nullptr},
      {{65536, 65536}, 0, 0, &nine, false},  // more pixels than an int32 count holds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height << " seed " << c.x << "," << c.y);
    std::vector<uint8_t> bytes = drawn.pixels;
    std::vector<int32_t> ints(bytes.size(), 0);
    int32_t count = 7;
    EXPECT_EQ(flood_fill_count(c.size, c.x, c.y, c.value, bytes.data(), &count), -1);
    // Even a refused fill must write 0 to the count, which was preset to 7.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(flood_fill(c.size, c.x, c.y, c.value, bytes.data()), -1);
    // flood_fill_int takes 9 by value, so in the null-value case all its arguments would be valid;
    // that case is skipped here.
    if (c.value) {
      EXPECT_EQ(flood_fill_int(c.size, c.x, c.y, 9, ints.data(), &count), -1);
    }
    EXPECT_EQ(bytes, drawn.pixels);
    EXPECT_EQ(ints, std::vector<int32_t>(bytes.size(), 0));
    // label_background_region takes no fill value, so in the null-value case its arguments are
    // valid. The oversized plane would rely on the pixel-count check alone to keep it off the
    // small buffer, so both cases are skipped.
    if (!c.fits_buffer || !c.value) continue;
    int32_t enclosed = 7;
    EXPECT_EQ(label_background_region(c.x, c.y, 5, c.size, drawn.pixels.data(), ints.data(), &enclosed), -1);
    EXPECT_EQ(ints, std::vector<int32_t>(bytes.size(), 0));
  }
  std::vector<uint8_t> bytes = drawn.pixels;
  std::vector<int32_t> ints(bytes.size(), 0);
  // A null count pointer is refused by both counting variants, even when the seed and size are
  // valid.
  EXPECT_EQ(flood_fill_count(drawn.size, 0, 0, &nine, bytes.data(), nullptr), -1);
  EXPECT_EQ(flood_fill_int(drawn.size, 0, 0, 9, ints.data(), nullptr), -1);
  EXPECT_EQ(bytes, drawn.pixels);
}

// Random planes of three values; every fill must cover exactly the
// 4-connected component of its seed's value that scipy's label finds.
TEST(SeedFill, MatchesScipyComponentsOnRandomPlanes) {
  const ImageSizeData size{37, 29};
  const int kPlanes = 6, kSeedsPerPlane = 5;
  test::PythonOracle oracle;
  std::vector<std::vector<uint8_t>> planes;
  std::vector<std::pair<int, int>> seeds;
  std::string seed_list = "seeds = [";
  std::mt19937 random(11);
  for (int p = 0; p < kPlanes; ++p) {
    std::vector<uint8_t> plane = test::random_blobs(size, 100 + p);
    for (auto& v : plane) v = v ? 1 + random() % 2 * (p % 2) : 0;  // odd planes hold 0, 1 and 2
    oracle.put("plane" + std::to_string(p), plane);
    planes.push_back(plane);
    seed_list += "[";
    for (int s = 0; s < kSeedsPerPlane; ++s) {
      const int x = random() % size.width, y = random() % size.height;
      seeds.emplace_back(x, y);
      // The seed list is written as a Python literal; the trailing commas are valid in Python
      // lists.
      seed_list += "(" + std::to_string(x) + "," + std::to_string(y) + "),";
    }
    seed_list += "],";
  }
  seed_list += "]\n";
  // In the script, cross is 4-connectivity; each seed's file marks with 1 the labelled component
  // of pixels equal to the seed's value.
  ASSERT_TRUE(oracle.run(seed_list + "cross = ndimage.generate_binary_structure(2, 1)\n"
                                     "for p, plane_seeds in enumerate(seeds):\n"
                                     "  a = np.fromfile(f'plane{p}', np.uint8).reshape(29, 37)\n"
                                     "  for s, (x, y) in enumerate(plane_seeds):\n"
                                     "    labels, _ = ndimage.label(a == a[y, x], structure=cross)\n"
                                     "    (labels == labels[y, x]).astype(np.uint8).tofile(f'region{p}_{s}')\n"));

  for (int p = 0; p < kPlanes; ++p) {
    for (int s = 0; s < kSeedsPerPlane; ++s) {
      // Seeds are stored flat, five per plane, in the order they were drawn.
      const auto [x, y] = seeds[p * kSeedsPerPlane + s];
      SCOPED_TRACE(testing::Message() << "plane " << p << " seed " << x << "," << y);
      const std::vector<uint8_t> region = oracle.get<uint8_t>("region" + std::to_string(p) + "_" + std::to_string(s));
      ASSERT_EQ(region.size(), planes[p].size());
      std::vector<uint8_t> filled = planes[p];
      const uint8_t nine = 9;
      int32_t count = 0;
      ASSERT_EQ(flood_fill_count(size, x, y, &nine, filled.data(), &count), 1);
      int32_t expected_count = 0;
      for (size_t i = 0; i < filled.size(); ++i) {
        // Planes hold only 0, 1 and 2, so a 9 can only mark a filled pixel.
        EXPECT_EQ(filled[i] == 9, region[i] == 1) << "pixel " << i;
        if (!region[i]) {
          EXPECT_EQ(filled[i], planes[p][i]);
        }
        expected_count += region[i];
      }
      EXPECT_EQ(count, expected_count);
    }
  }
}

// The ring encloses two clear pixels at row 2, columns 2 and 3. Seeded inside with label 4, the
// region is reported as enclosed (1); seeded at the corner with label -7, it reaches the border
// and gets 0. This shows negative labels are accepted. Afterwards every clear pixel carries one of
// the two labels and every set pixel keeps 0.
TEST(BackgroundRegion, LabelsClearUnlabelledPixelsAndTellsWhetherEnclosed) {
  const test::DrawnPlane drawn = draw_plane({
      "......",
      ".####.",
      ".#..#.",
      ".####.",
      "......",
  });
  std::vector<int32_t> labels(drawn.pixels.size(), 0);
  int32_t enclosed = -1;
  ASSERT_EQ(label_background_region(2, 2, 4, drawn.size, drawn.pixels.data(), labels.data(), &enclosed), 1);
  EXPECT_EQ(enclosed, 1);
  ASSERT_EQ(label_background_region(0, 0, -7, drawn.size, drawn.pixels.data(), labels.data(), &enclosed), 1);
  EXPECT_EQ(enclosed, 0);
  for (size_t i = 0; i < labels.size(); ++i) {
    const int x = i % 6, y = i / 6;
    const bool inner = y == 2 && (x == 2 || x == 3);
    EXPECT_EQ(labels[i], drawn.pixels[i] ? 0 : inner ? 4 : -7) << x << "," << y;
  }

  // A pixel already labelled, or set, starts nothing.
  const std::vector<int32_t> before = labels;
  // Seeds on an already labelled pixel and on a set pixel both return 1 and change no label.
  // Although the previous call left 0, enclosed now reads 1, so a seed that starts nothing reports
  // 1.
  EXPECT_EQ(label_background_region(2, 2, 9, drawn.size, drawn.pixels.data(), labels.data(), &enclosed), 1);
  EXPECT_EQ(label_background_region(1, 1, 9, drawn.size, drawn.pixels.data(), labels.data(), &enclosed), 1);
  EXPECT_EQ(enclosed, 1);
  EXPECT_EQ(labels, before);

  // Label 0 would never mark a pixel as done.
  std::vector<int32_t> fresh(drawn.pixels.size(), 0);
  // Label 0 is refused with -1 and leaves the plane all 0.
  EXPECT_EQ(label_background_region(0, 0, 0, drawn.size, drawn.pixels.data(), fresh.data(), &enclosed), -1);
  EXPECT_EQ(fresh, std::vector<int32_t>(drawn.pixels.size(), 0));
}

TEST(FillHoles, FillsEnclosedRegionsOnly) {
  const test::DrawnPlane drawn = draw_plane({
      "..........",
      ".####.....",
      ".#..#..###",
      ".####..#..",
      "...##..###",
      "...#.#....",
      "....#.....",
  });
  const test::DrawnPlane expected = draw_plane({
      "..........",
      ".####.....",
      ".#55#..###",
      ".####..#..",
      "...##..###",
      "...#5#....",
      "....#.....",
  });
  std::vector<uint8_t> plane = drawn.pixels;
  const uint8_t five = 5;
  // Holes receive 5 while set pixels keep 1, so the expected plane shows exactly which clear
  // pixels were filled.
  ASSERT_EQ(fill_holes(drawn.size, &five, plane.data()), 1);
  // The ring touching the right edge stays open. Clear regions connect only
  // through edges, so the pixel walled in by its four neighbours at the
  // bottom is a hole.
  EXPECT_EQ(plane, expected.pixels);
}

TEST(FillHoles, FillsMoreHolesThanAByteCanCount) {
  // The 61x61 plane is all set except for 400 separate two-pixel holes at (3rx+1..3rx+2, 3ry+1),
  // more than 255; every one must be filled, so no 0 may remain.
  const int kRings = 20;  // 400 holes
  const ImageSizeData size{3 * kRings + 1, 3 * kRings + 1};
  std::vector<uint8_t> plane(static_cast<size_t>(size.width) * size.height, 1);
  for (int ry = 0; ry < kRings; ++ry)
    for (int rx = 0; rx < kRings; ++rx)
      for (int k = 0; k < 2; ++k) plane[(3 * rx + 1 + k) + static_cast<size_t>(3 * ry + 1) * size.width] = 0;
  const uint8_t two = 2;
  ASSERT_EQ(fill_holes(size, &two, plane.data()), 1);
  for (uint8_t v : plane) ASSERT_NE(v, 0);
}

TEST(FillHoles, MatchesScipyBinaryFillHolesOnRandomPlanes) {
  const ImageSizeData size{41, 33};
  const int kPlanes = 8;
  test::PythonOracle oracle;
  std::vector<std::vector<uint8_t>> planes;
  for (int p = 0; p < kPlanes; ++p) {
    // Each plane gets 6 + p rectangles, so later planes are denser.
    planes.push_back(test::random_blobs(size, 300 + p, 6 + p));
    oracle.put("plane" + std::to_string(p), planes.back());
  }
  ASSERT_TRUE(oracle.run("for p in range(8):\n"
                         "  a = np.fromfile(f'plane{p}', np.uint8).reshape(33, 41)\n"
                         "  ndimage.binary_fill_holes(a != 0).astype(np.uint8).tofile(f'filled{p}')\n"));
  for (int p = 0; p < kPlanes; ++p) {
    SCOPED_TRACE(p);
    std::vector<uint8_t> plane = planes[p];
    const uint8_t three = 3;
    ASSERT_EQ(fill_holes(size, &three, plane.data()), 1);
    const std::vector<uint8_t> filled = oracle.get<uint8_t>("filled" + std::to_string(p));
    ASSERT_EQ(filled.size(), plane.size());
    int holes = 0;
    for (size_t i = 0; i < plane.size(); ++i) {
      // Only whether a pixel is set is compared. Since random_blobs yields just 0 and 1, each 3
      // counts a filled hole.
      EXPECT_EQ(plane[i] != 0, filled[i] == 1) << "pixel " << i;
      holes += plane[i] == 3;
    }
    if (p == 0) {
      // Requiring a hole in the first plane keeps the comparison from passing on planes that have
      // nothing to fill.
      EXPECT_GT(holes, 0) << "the fixture should hold a hole";
    }
  }
}

TEST(FillHoles, BadArgumentsLeaveThePlaneAsItWas) {
  const test::DrawnPlane drawn = draw_plane({"###", "#.#", "###"});
  std::vector<uint8_t> plane = drawn.pixels;
  const uint8_t two = 2;
  EXPECT_EQ(fill_holes(drawn.size, nullptr, plane.data()), -1);
  EXPECT_EQ(fill_holes({-3, 3}, &two, plane.data()), -1);
  EXPECT_EQ(plane, drawn.pixels);
  // A zero-width plane is accepted and returns 1, since there is nothing to fill.
  EXPECT_EQ(fill_holes({0, 5}, &two, plane.data()), 1);
}

}  // namespace
}  // namespace qv
