#include "kernel/image/regions/distance_maps.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "kernel/image/test_planes.h"
#include "support/python_oracle.h"

namespace qv {
namespace {

using test::draw_plane;

// Random planes of several shapes, both measures: the layer transform is
// scipy's taxicab distance (pixels without any background read 0 here, -1
// there); the city-block transform is the same distance once the border ring
// is taken out of the measured pixels, as it treats the outside as the other
// kind.
TEST(DistanceMaps, MatchScipyTaxicabDistanceOnRandomPlanes) {
  const ImageSizeData sizes[] = {{40, 31}, {17, 45}, {1, 12}, {9, 1}, {2, 2}, {64, 64}};
  test::PythonOracle oracle;
  std::vector<std::vector<uint8_t>> planes;
  std::string shapes = "shapes = [";
  for (size_t p = 0; p < std::size(sizes); ++p) {
    planes.push_back(test::random_blobs(sizes[p], 500 + p, 3 + p));
    oracle.put("plane" + std::to_string(p), planes.back());
    shapes += "(" + std::to_string(sizes[p].height) + "," + std::to_string(sizes[p].width) + "),";
  }
  ASSERT_TRUE(oracle.run(shapes + "]\n"
                                  "def taxicab(m):\n"
                                  "  d = ndimage.distance_transform_cdt(m, metric='taxicab')\n"
                                  "  return np.where(d < 0, 0, d).astype(np.int32)\n"
                                  "for p, shape in enumerate(shapes):\n"
                                  "  a = np.fromfile(f'plane{p}', np.uint8).reshape(shape)\n"
                                  "  for measure, m in enumerate((a != 0, a == 0)):\n"
                                  "    taxicab(m).tofile(f'layer{p}_{measure}')\n"
                                  "    inner = m.copy()\n"
                                  "    inner[0, :] = inner[-1, :] = inner[:, 0] = inner[:, -1] = False\n"
                                  "    taxicab(inner).tofile(f'city{p}_{measure}')\n"));
  for (size_t p = 0; p < std::size(sizes); ++p) {
    for (int measure = 0; measure < 2; ++measure) {
      SCOPED_TRACE(testing::Message() << "plane " << p << " measure " << measure);
      const std::string id = std::to_string(p) + "_" + std::to_string(measure);
      std::vector<int32_t> distance(planes[p].size(), -9);
      ASSERT_EQ(compute_layer_distance(sizes[p], planes[p].data(), measure, distance.data()), 1);
      EXPECT_EQ(distance, oracle.get<int32_t>("layer" + id));
      ASSERT_EQ(compute_city_block_distance(sizes[p], planes[p].data(), measure, distance.data()), 1);
      EXPECT_EQ(distance, oracle.get<int32_t>("city" + id));
    }
  }
}

TEST(DistanceMaps, LayerTransformCountsOnlyNeighboursInsideTheImage) {
  // The corners' two neighbours are set and only their diagonal is clear:
  // they are in layer 2, not layer 1.
  const test::DrawnPlane ring = draw_plane({"###", "#.#", "###"});
  std::vector<int32_t> distance(9, -1);
  int32_t method = 0;
  ASSERT_EQ(compute_distance_map(ring.size, ring.pixels.data(), 0, 0, distance.data(), &method), 1);
  EXPECT_EQ(method, 2);
  EXPECT_EQ(distance, (std::vector<int32_t>{2, 1, 2, 1, 0, 1, 2, 1, 2}));

  // A plane without a single unmeasured pixel has no distance to measure.
  const test::DrawnPlane full = draw_plane({"###", "###"});
  ASSERT_EQ(compute_layer_distance(full.size, full.pixels.data(), 0, distance.data()), 1);
  EXPECT_EQ(std::vector<int32_t>(distance.begin(), distance.begin() + 6), std::vector<int32_t>(6, 0));
}

TEST(DistanceMaps, ChamferUsesThreeNeighbourMasksAndTruncates) {
  // One clear pixel at (5, 5) of an 11 x 11 set plane. Both passes reach
  // the diagonals (-1, -1) and (1, 1) at 1.4142 (read 1) and (2, 2) at
  // 2.8284 (read 2); the other diagonals are never a mask step away and cost
  // two straight steps.
  std::vector<uint8_t> plane(121, 1);
  plane[5 + 5 * 11] = 0;
  std::vector<int32_t> distance(121, -1);
  ASSERT_EQ(compute_chamfer_distance({11, 11}, plane.data(), 0, distance.data()), 1);
  auto at = [&](int dx, int dy) { return distance[(5 + dx) + (5 + dy) * 11]; };
  struct Case {
    int dx, dy, expected;
  } cases[] = {
      {0, 0, 0},  {1, 0, 1},  {-1, 0, 1}, {0, 1, 1},  {0, -1, 1},   {1, 1, 1},    {-1, -1, 1},
      {1, -1, 2}, {-1, 1, 2}, {2, 2, 2},  {-2, -2, 2}, {0, 2, 2},   {1, 2, 2},    {2, -1, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(at(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
  // The image border reads 0 and its neighbours 1: the outside counts as
  // clear.
  for (int k = 0; k < 11; ++k) {
    EXPECT_EQ(distance[k], 0);
    EXPECT_EQ(distance[10 + k * 11], 0);
    EXPECT_EQ(distance[k * 11], 0);
    EXPECT_EQ(distance[k + 110], 0);
  }
  EXPECT_EQ(distance[1 + 3 * 11], 1);
  EXPECT_EQ(distance[9 + 3 * 11], 1);
}

TEST(DistanceMaps, BorderChooserTakesCityBlockOnlyWhenNoMeasuredPixelIsOnTheBorder) {
  struct Case {
    const char* name;
    std::vector<std::string> plane;
    int measure, method;
    std::vector<int32_t> distance;  // empty: not checked
  } cases[] = {
      {"single set pixel in the middle", {"...", ".#.", "..."}, 0, 1, {0, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"set pixel on the border", {"#..", "...", "..."}, 0, 2, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"clear pixels measured, border all set", {"###", "#.#", "###"}, 1, 1, {0, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"clear pixels measured, one on the border", {"###", "#..", "###"}, 1, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::DrawnPlane drawn = draw_plane(c.plane);
    std::vector<int32_t> distance(drawn.pixels.size(), -1);
    int32_t method = -1;
    ASSERT_EQ(compute_distance_map(drawn.size, drawn.pixels.data(), c.measure, 0, distance.data(), &method), 1);
    EXPECT_EQ(method, c.method);
    if (!c.distance.empty()) {
      EXPECT_EQ(distance, c.distance);
    }
  }
}

TEST(DistanceMaps, RadiusChooserNeedsTheSetPixelsClearOfTheEdgesByTwiceTheRadius) {
  // One set pixel in a 20 x 20 plane; with r = 1 the margin admits columns
  // and rows 6..13.
  struct Case {
    int x, y, radius, method, expected;
  } cases[] = {
      {6, 6, 1, 0, 1},   {5, 6, 1, 0, 2},   {6, 5, 1, 0, 2},  {13, 13, 1, 0, 1}, {14, 13, 1, 0, 2},
      {13, 14, 1, 0, 2}, {4, 4, 0, 0, 1},   {3, 4, 0, 0, 2},  {15, 15, 0, 0, 1}, {16, 15, 0, 0, 2},
      {9, 9, 4, 0, 2},   {9, 9, 1, 1, 1},   {0, 0, 1, 1, 1},  {9, 9, 1, 7, 2},   {-1, -1, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.radius << " method " << c.method);
    std::vector<uint8_t> plane(400, 0);
    if (c.x >= 0) plane[c.x + c.y * 20] = 1;  // (-1, -1): no set pixel at all
    std::vector<int32_t> distance(400, -1);
    for (int measure = 0; measure < 2; ++measure) {
      int32_t used = -1;
      ASSERT_EQ(compute_distance_map_for_radius({20, 20}, plane.data(), measure, c.method, c.radius,
                                                distance.data(), &used),
                1);
      EXPECT_EQ(used, c.expected);
    }
  }
}

TEST(DistanceMaps, HostileArgumentsAreRefused) {
  std::vector<uint8_t> plane(16, 1);
  std::vector<int32_t> distance(16, -7);
  const ImageSizeData good{4, 4};
  struct Case {
    ImageSizeData size;
    int measure, radius;
  } cases[] = {
      {good, 2, 1}, {good, -1, 1}, {{-4, 4}, 0, 1}, {{4, -4}, 0, 1}, {{INT32_MAX, 1}, 0, 1}, {good, 0, -1},
  };
  using Transform = int (*)(const ImageSizeData&, const uint8_t*, int32_t, int32_t*);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height << " measure " << c.measure);
    if (c.radius >= 0) {
      for (Transform t : {&compute_city_block_distance, &compute_chamfer_distance, &compute_layer_distance})
        EXPECT_EQ(t(c.size, plane.data(), c.measure, distance.data()), -1);
      int32_t used = 9;
      EXPECT_EQ(compute_distance_map(c.size, plane.data(), c.measure, 0, distance.data(), &used), -1);
      EXPECT_EQ(used, 0);
    }
    int32_t used = 9;
    EXPECT_EQ(compute_distance_map_for_radius(c.size, plane.data(), c.measure, 0, c.radius, distance.data(), &used),
              -1);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(distance, std::vector<int32_t>(16, -7));
  }
  EXPECT_EQ(compute_distance_map(good, plane.data(), 0, 0, distance.data(), nullptr), -1);
  // An empty plane has nothing to measure and is no error.
  int32_t used = 0;
  EXPECT_EQ(compute_distance_map({0, 5}, plane.data(), 0, 0, distance.data(), &used), 1);
  EXPECT_EQ(compute_layer_distance({5, 0}, plane.data(), 1, distance.data()), 1);
}

}  // namespace
}  // namespace qv
