/*
 * Checks label_regions, which splits a plane into regions of equal nonzero value joined through
 * their four side neighbours. It numbers the regions from 300 in scan order and returns their
 * labels sorted by pixel count, together with a plane of labels. Small drawn planes pin down the
 * numbering, the separation and the tie order; random planes are compared with scipy.ndimage.label
 * run through a Python oracle. The call returns 1 when some region exists, 0 for an all-zero plane
 * and -1 for sizes it refuses.
 */
#include "kernel/image/filters/region_labels.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "kernel/image/test_planes.h"
#include "support/python_oracle.h"

namespace qv {
namespace {

using test::draw_plane;

struct Labelled {
  int result = 0;
  // count starts at -1 so the tests can see that every call sets it.
  int32_t count = -1;
  std::vector<int32_t> labels, pixel_counts, plane;
};

Labelled label(const test::DrawnPlane& drawn) {
  Labelled out;
  out.result = label_regions(drawn.size, drawn.pixels.data(), &out.count, out.labels, out.pixel_counts, out.plane);
  return out;
}

TEST(RegionLabels, SmallestRegionFirst) {
  const test::DrawnPlane drawn = draw_plane({
      "##...",
      "###..",
      "....2",
      "...22",
  });
  const Labelled out = label(drawn);
  ASSERT_EQ(out.result, 1);
  EXPECT_EQ(out.count, 2);
  EXPECT_EQ(out.labels, (std::vector<int32_t>{301, 300}));
  EXPECT_EQ(out.pixel_counts, (std::vector<int32_t>{3, 5}));
  // The five '#' pixels come first in scan order and take 300, the three '2' pixels take 301, and
  // background reads 0.
  EXPECT_EQ(out.plane, (std::vector<int32_t>{300, 300, 0, 0, 0, 300, 300, 300, 0, 0,  //
                                             0,   0,   0, 0, 301, 0,   0,   0,   301, 301}));
}

TEST(RegionLabels, EqualValuesTouchingOnlyDiagonallyOrDifferingAreSeparate) {
  const test::DrawnPlane drawn = draw_plane({
      "1.1",
      ".12",
  });
  const Labelled out = label(drawn);
  ASSERT_EQ(out.result, 1);
  // The three 1s touch only at corners, so each is its own region, and the 2 differs from the 1
  // beside it, giving four one-pixel regions.
  EXPECT_EQ(out.count, 4);
  EXPECT_EQ(out.pixel_counts, (std::vector<int32_t>{1, 1, 1, 1}));
}

// Five regions of 1, 1, 2, 2 and 2 pixels in scan order: the keyed sort
// quicksorts the first two and the last three apart, which reverses equal
// keys, before the merge; a stable sort would keep 300 .. 304.
TEST(RegionLabels, TiesFollowTheKernelsKeyedSort) {
  const test::DrawnPlane drawn = draw_plane({
      "1.1...1.1",
      "......1.1",
      "..1......",
      "..1......",
  });
  const Labelled out = label(drawn);
  ASSERT_EQ(out.result, 1);
  EXPECT_EQ(out.pixel_counts, (std::vector<int32_t>{1, 1, 2, 2, 2}));
  // Scan order numbers the single pixels 300 and 301, and the pairs at columns 6, 8 and 2 as 302,
  // 303 and 304.
  EXPECT_EQ(out.labels, (std::vector<int32_t>{301, 300, 304, 303, 302}));
}

TEST(RegionLabels, NoRegionAndBadSizes) {
  const Labelled empty = label(draw_plane({"...", "..."}));
  EXPECT_EQ(empty.result, 0);
  EXPECT_EQ(empty.count, 0);
  EXPECT_TRUE(empty.labels.empty() && empty.pixel_counts.empty() && empty.plane.empty());

  test::DrawnPlane drawn = draw_plane({"#"});
  for (const ImageSizeData size : {ImageSizeData{-1, 1}, ImageSizeData{1, -1}, ImageSizeData{INT32_MAX, 1}}) {
    Labelled out;
    // The labels preset to {9} show that a refusal empties the vectors, and count is reset to 0.
    out.labels = {9};
    out.result = label_regions(size, drawn.pixels.data(), &out.count, out.labels, out.pixel_counts, out.plane);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.count, 0);
    EXPECT_TRUE(out.labels.empty());
  }
}

// Random planes of several values: each label must cover exactly one of
// the components scipy finds for that value, and the counts must match.
TEST(RegionLabels, MatchScipyComponentsOnRandomPlanes) {
  const ImageSizeData size{33, 27};
  const int kPlanes = 5;
  test::PythonOracle oracle;
  std::vector<std::vector<uint8_t>> planes;
  std::mt19937 random(3);
  for (int p = 0; p < kPlanes; ++p) {
    std::vector<uint8_t> plane = test::random_blobs(size, 900 + p, 10);
    // Nonzero blob pixels get a value from 1 to p + 1, so plane 0 holds one value and later planes
    // hold touching regions of different values.
    for (auto& v : plane) v = v ? static_cast<uint8_t>(1 + random() % (1 + p)) : 0;
    planes.push_back(plane);
    oracle.put("plane" + std::to_string(p), plane);
  }
  // For each value, the script labels its pixels with the four-neighbour cross and shifts the new
  // ids past the current maximum, so ids stay unique across values.
  ASSERT_TRUE(oracle.run("cross = ndimage.generate_binary_structure(2, 1)\n"
                         "for p in range(5):\n"
                         "  a = np.fromfile(f'plane{p}', np.uint8).reshape(27, 33)\n"
                         "  ids = np.zeros(a.shape, np.int32)\n"
                         "  for v in range(1, 256):\n"
                         "    labels, n = ndimage.label(a == v, structure=cross)\n"
                         "    ids = np.where(labels > 0, labels + ids.max(), ids)\n"
                         "  ids.tofile(f'ids{p}')\n"));
  for (int p = 0; p < kPlanes; ++p) {
    SCOPED_TRACE(p);
    Labelled out;
    out.result = label_regions(size, planes[p].data(), &out.count, out.labels, out.pixel_counts, out.plane);
    ASSERT_EQ(out.result, 1);
    const std::vector<int32_t> ids = oracle.get<int32_t>("ids" + std::to_string(p));
    ASSERT_EQ(ids.size(), out.plane.size());
    std::map<int32_t, int32_t> id_of_label, label_of_id;
    std::map<int32_t, int32_t> pixels_of_label;
    for (size_t i = 0; i < ids.size(); ++i) {
      ASSERT_EQ(ids[i] == 0, out.plane[i] == 0) << i;
      if (ids[i] == 0) continue;
      // Each label must map to a single scipy id, and each id to a single label, so the two
      // labellings match one to one.
      ASSERT_EQ(id_of_label.emplace(out.plane[i], ids[i]).first->second, ids[i]) << "label split " << i;
      ASSERT_EQ(label_of_id.emplace(ids[i], out.plane[i]).first->second, out.plane[i]) << "labels merged " << i;
      ++pixels_of_label[out.plane[i]];
    }
    // The number of distinct labels seen in the plane must equal the reported count.
    ASSERT_EQ(out.count, static_cast<int32_t>(id_of_label.size()));
    for (int32_t k = 0; k < out.count; ++k) {
      EXPECT_EQ(out.pixel_counts[k], pixels_of_label[out.labels[k]]);
      if (k > 0) {
        // Pixel counts never decrease along the returned list.
        EXPECT_LE(out.pixel_counts[k - 1], out.pixel_counts[k]);
      }
    }
  }
}

}  // namespace
}  // namespace qv
