/*
 * Checks point, triangle and tetrahedron measures in float and double: distances and lengths, unit
 * vectors, centroids and boxes, normals, areas, plane distances, quality ratios, volumes, and
 * per-node area shares over an indexed triangle list. Results are written through output pointers,
 * and the calls that return a status give 1 on success and −1 on a degenerate or invalid input.
 * Outputs are preset to values such as 9, 7, 5 or −1, so each test can tell whether a failing call
 * writes a fixed fallback or leaves the output untouched. Several checks are exact on purpose, to
 * pin down whether a sum runs in float or double and whether a vector is divided by its length.
 */
#include "kernel/geometry/measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

// Unit legs along x and y give area 0.5, and the counter-clockwise order seen from +z gives the
// normal +z.
const Point3fData kRightTriangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

TEST(PointMeasures, DistancesAndLengthsVanishBelowTheLimit) {
  float f = -1;
  double d = -1;
  // The difference (3, 4, 0) has length 5.
  compute_distance({1, 2, 3}, {4, 6, 3}, &f);
  EXPECT_FLOAT_EQ(f, 5.0f);
  compute_distance({1, 1, 1}, {1, 1, 1}, &f);
  EXPECT_EQ(f, 0.0f);
  // A distance of 1e-11 is reported as 0 while 1e-9 survives exactly, so the double cut-off lies
  // between them; compute_length_d below cuts 1e-11 the same way.
  compute_distance_d({0, 0, 0}, {1e-11, 0, 0}, &d);
  EXPECT_EQ(d, 0.0);
  compute_distance_d({0, 0, 0}, {1e-9, 0, 0}, &d);
  EXPECT_DOUBLE_EQ(d, 1e-9);
  // The _fd variant reads float points and writes a double.
  compute_distance_fd({0, 0, 0}, {0, 3, 4}, &d);
  EXPECT_DOUBLE_EQ(d, 5.0);
  compute_length({3, 4, 12}, &f);
  EXPECT_FLOAT_EQ(f, 13.0f);
  compute_length_d({1e-11, 0, 0}, &d);
  EXPECT_EQ(d, 0.0);
}

TEST(PointMeasures, UnitVectorsAndTheirPresets) {
  Point3fData f{9, 9, 9};
  // A 1e-6 vector normalises and returns 1. A 1e-11 vector returns −1 and writes the fallback (0,
  // 0, 1) over the 9s.
  EXPECT_EQ(normalise_vector({1e-6f, 0, 0}, &f), 1);
  EXPECT_FLOAT_EQ(f.x, 1.0f);
  EXPECT_EQ(normalise_vector({1e-11f, 0, 0}, &f), -1);
  EXPECT_EQ(f.z, 1.0f);
  EXPECT_EQ(f.x, 0.0f);
  Point3dData d{9, 9, 9};
  // A negative component keeps its sign.
  EXPECT_EQ(normalise_vector_d({0, -2, 0}, &d), 1);
  EXPECT_DOUBLE_EQ(d.y, -1.0);
  // Divided by the length, bit for bit: times its reciprocal differs here.
  const double length = std::sqrt(195.0);
  EXPECT_EQ(normalise_vector_d({5, 7, 11}, &d), 1);
  EXPECT_EQ(d.x, 5 / length);
  EXPECT_EQ(d.y, 7 / length);
  EXPECT_EQ(d.z, 11 / length);

  // The direction between two points has the larger 1e-10 limit.
  EXPECT_EQ(compute_unit_direction({0, 0, 0}, {1e-6f, 0, 0}, &f), -1);
  // Here a 1e-6 separation is refused, although normalise_vector accepted a vector of that length,
  // and the fallback is again (0, 0, 1).
  EXPECT_EQ(f.x, 0.0f);
  EXPECT_EQ(f.z, 1.0f);
  EXPECT_EQ(compute_unit_direction({1, 1, 1}, {1, 1, 3}, &f), 1);
  EXPECT_FLOAT_EQ(f.z, 1.0f);
  EXPECT_EQ(compute_unit_direction_d({0, 0, 0}, {3, 4, 0}, &d), 1);
  EXPECT_DOUBLE_EQ(d.x, 0.6);
  EXPECT_EQ(compute_unit_direction_fd({0, 0, 0}, {0, 1e-6f, 0}, &d), -1);
  EXPECT_EQ(d.z, 1.0);
}

// The centroid is (0+2+1)/3 = 1, (0+4−2)/3 = 2/3 and (0−1+7)/3 = 2.
TEST(PointMeasures, CentroidBoxAndCentre) {
  const std::vector<Point3fData> points{{0, 0, 0}, {2, 4, -1}, {1, -2, 7}};
  Point3fData c;
  compute_centroid(3, points.data(), &c);
  EXPECT_FLOAT_EQ(c.x, 1.0f);
  EXPECT_FLOAT_EQ(c.y, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(c.z, 2.0f);
  Point3fData box[2];
  // box[0] takes the per-axis minima and box[1] the maxima. Each axis is independent, so a corner
  // need not be one of the input points.
  compute_bounding_box(3, points.data(), box);
  EXPECT_EQ(box[0].x, 0.0f);
  EXPECT_EQ(box[0].y, -2.0f);
  EXPECT_EQ(box[0].z, -1.0f);
  EXPECT_EQ(box[1].x, 2.0f);
  EXPECT_EQ(box[1].y, 4.0f);
  EXPECT_EQ(box[1].z, 7.0f);
  // The box centre is the midpoint of those corners, (1, 1, 3), which differs from the centroid in
  // y and z.
  compute_box_centre(3, points.data(), &c);
  EXPECT_FLOAT_EQ(c.y, 1.0f);
  EXPECT_FLOAT_EQ(c.z, 3.0f);

  // The float centroid sums in float: 1e8 + 1 is 1e8 there, so the 1 is
  // lost (a double sum would keep it and give 1/3).
  const std::vector<Point3fData> cancelling{{1e8f, 0, 0}, {1, 0, 0}, {-1e8f, 0, 0}};
  compute_centroid(3, cancelling.data(), &c);
  EXPECT_EQ(c.x, 0.0f);

  const std::vector<Point3dData> dpoints{{1, 1, 1}, {3, -1, 5}};
  Point3dData dc, dbox[2];
  // Two points: z averages (1 + 5) / 2 = 3, the box's lower y is −1, and the box centre's x is (1
  // + 3) / 2 = 2.
  compute_centroid_d(2, dpoints.data(), &dc);
  EXPECT_DOUBLE_EQ(dc.z, 3.0);
  compute_bounding_box_d(2, dpoints.data(), dbox);
  EXPECT_DOUBLE_EQ(dbox[0].y, -1.0);
  compute_box_centre_d(2, dpoints.data(), &dc);
  EXPECT_DOUBLE_EQ(dc.x, 2.0);
}

TEST(PointMeasures, EmptyPointSetsGiveTheFixedAnswers) {
  Point3fData c{5, 5, 5}, box[2];
  // Zero points with a null array are accepted, and the centroid comes back as the origin.
  compute_centroid(0, nullptr, &c);
  EXPECT_EQ(c.x, 0.0f);
  // The empty box is not collapsed: its lower corner holds −1 and its upper corner 1 in the
  // components checked.
  compute_bounding_box(0, nullptr, box);
  EXPECT_EQ(box[0].x, -1.0f);
  EXPECT_EQ(box[0].z, -1.0f);
  EXPECT_EQ(box[1].y, 1.0f);
  c = {5, 5, 5};
  // A negative count is treated as empty too.
  compute_box_centre(-1, nullptr, &c);
  EXPECT_EQ(c.y, 0.0f);
  Point3dData dbox[2], dc{5, 5, 5};
  compute_bounding_box_d(0, nullptr, dbox);
  EXPECT_EQ(dbox[1].z, 1.0);
  compute_centroid_d(0, nullptr, &dc);
  EXPECT_EQ(dc.z, 0.0);
}

TEST(TriangleMeasures, NormalFollowsTheRightHandRule) {
  Point3fData n{7, 7, 7};
  // The normal is the unit cross product of the edges from vertex 0: (1, 0, 0) × (0, 1, 0) = +z.
  // Swapping vertices 1 and 2 flips it.
  ASSERT_EQ(compute_triangle_normal(kRightTriangle, &n), 1);
  EXPECT_FLOAT_EQ(n.z, 1.0f);
  const Point3fData swapped[3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  ASSERT_EQ(compute_triangle_normal(swapped, &n), 1);
  EXPECT_FLOAT_EQ(n.z, -1.0f);

  const Point3fData collinear[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  n = {7, 7, 7};
  // Collinear points return −1 and leave the output as it was, unlike the plane-distance calls,
  // which write 0.
  EXPECT_EQ(compute_triangle_normal(collinear, &n), -1);
  EXPECT_EQ(n.x, 7.0f);  // untouched

  // The edges (0, 0, 2) and (2, 0, 0) cross to (0, 4, 0), so the unit normal is +y. It fills a, b
  // and c, while d keeps its 42.
  const Point3dData dtri[3] = {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}};
  PlaneData plane{0, 0, 0, 42};
  ASSERT_EQ(compute_triangle_normal_d(dtri, &plane), 1);
  EXPECT_DOUBLE_EQ(plane.b, 1.0);
  EXPECT_EQ(plane.d, 42.0);
  Point3dData fd;
  ASSERT_EQ(compute_triangle_normal_fd(swapped, &fd), 1);
  EXPECT_DOUBLE_EQ(fd.z, -1.0);
}

TEST(TriangleMeasures, AreasAndSurfaceArea) {
  float area;
  // Half the cross-product length: legs of 1 and 1 give 0.5.
  compute_triangle_area(kRightTriangle, &area);
  EXPECT_FLOAT_EQ(area, 0.5f);
  const Point3fData collinear[3] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
  compute_triangle_area(collinear, &area);
  EXPECT_EQ(area, 0.0f);
  double darea;
  const Point3fData big[3] = {{0, 0, 0}, {4, 0, 0}, {0, 0, 3}};
  // Perpendicular legs of 4 along x and 3 along z give 4·3/2 = 6.
  compute_triangle_area_fd(big, &darea);
  EXPECT_DOUBLE_EQ(darea, 6.0);

  // A unit square as two triangles, plus a degenerate one that adds 0.
  const std::vector<Point3fData> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Triples of point ids: the two halves of the unit square at 0.5 each, plus 0, 0, 1, whose
  // repeated node gives zero area.
  const std::vector<int32_t> triangles{0, 1, 2, 0, 2, 3, 0, 0, 1};
  double total = -1;
  compute_surface_area(3, triangles.data(), points.data(), &total);
  EXPECT_DOUBLE_EQ(total, 1.0);
  // A zero triangle count still writes 0 over the −1.
  compute_surface_area(0, triangles.data(), points.data(), &total);
  EXPECT_EQ(total, 0.0);
}

TEST(TriangleMeasures, PlaneDistanceIsMeasuredFromTheSecondVertex) {
  // The plane z = 2 through a tilted-in-plane triangle; its normal is +z.
  const Point3fData triangle[3] = {{0, 0, 2}, {5, 1, 2}, {0, 3, 2}};
  float d = 9;
  // The signed distance along the +z normal is z − 2, so 7 − 2 = 5; x and y play no part.
  ASSERT_EQ(compute_plane_distance({10, -4, 7}, triangle, &d), 1);
  EXPECT_FLOAT_EQ(d, 5.0f);
  const std::vector<Point3fData> points{{0, 0, 0}, {1, 1, 2}, {3, 3, 2.5f}};
  std::vector<float> out(3, 9);
  // z values of 0, 2 and 2.5 give −2, 0 and 0.5, so a point below the plane is negative.
  ASSERT_EQ(compute_plane_distances(3, points.data(), triangle, out.data()), 1);
  EXPECT_FLOAT_EQ(out[0], -2.0f);
  EXPECT_FLOAT_EQ(out[1], 0.0f);
  EXPECT_FLOAT_EQ(out[2], 0.5f);

  const Point3fData flat[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  d = 9;
  // A flat triangle has no normal: the call returns −1 and sets the distance to 0, and the batch
  // version zeroes every entry.
  EXPECT_EQ(compute_plane_distance({0, 0, 1}, flat, &d), -1);
  EXPECT_EQ(d, 0.0f);
  out.assign(3, 9);
  EXPECT_EQ(compute_plane_distances(3, points.data(), flat, out.data()), -1);
  EXPECT_EQ(out, std::vector<float>(3, 0.0f));
}

TEST(TriangleMeasures, QualityRatioIsLargestOverSmallestHeight) {
  // The right isosceles triangle has edges 1, 1 and √2, so its heights 2A/edge are 1, 1 and 1/√2
  // and the ratio is √2 in every vertex order. Degenerate triangles give area 0 and the ratio
  // capped at 100.
  struct Case {
    Point3fData t[3];
    float area;
    float ratio;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {0.5f, std::sqrt(3.0f) / 2, 0}}, std::sqrt(3.0f) / 4, 1.0f},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0.5f, std::sqrt(2.0f)},
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, 0.5f, std::sqrt(2.0f)},
      {{{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, 0.5f, std::sqrt(2.0f)},
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0.0f, 100.0f},
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0.0f, 100.0f},
  };
  for (const auto& c : cases) {
    float area = -1, ratio = -1;
    compute_triangle_quality(c.t, &area, &ratio);
    EXPECT_NEAR(area, c.area, 1e-6);
    EXPECT_NEAR(ratio, c.ratio, 1e-5);
  }
}

// Vertex 0 is the apex and vertices 1..3 form the base. The volume is base area times height times
// 0.3333333333 rather than 1/3: 0.5 · 1 · 0.3333333333 = 0.16666666665. An apex below the base
// gives the same positive volume.
TEST(TetraMeasures, VolumeUsesTheTenThreesConstant) {
  const Point3fData up[4] = {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const Point3fData down[4] = {{0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  double v = -1;
  ASSERT_EQ(compute_tetra_volume(up, &v), 1);
  EXPECT_NEAR(v, 0.16666666665, 1e-14);
  ASSERT_EQ(compute_tetra_volume(down, &v), 1);
  EXPECT_NEAR(v, 0.16666666665, 1e-14);

  // The base area is a float (sqrt(3)/2 rounded to float), the height and
  // the product double: apex (1, 0, 1) stands 2/sqrt(3) above this base.
  const Point3fData tilted[4] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 0}, {0, 1, 1}};
  ASSERT_EQ(compute_tetra_volume(tilted, &v), 1);
  EXPECT_NEAR(v, double{static_cast<float>(0.5 * std::sqrt(3.0))} * (2 / std::sqrt(3.0)) * 0.3333333333, 1e-15);

  // A collinear base and an apex sitting on a base node both give −1, with the volume set to 0.
  const Point3fData flat_base[4] = {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const Point3fData apex_on_node1[4] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (const auto* t : {flat_base, apex_on_node1}) {
    v = -1;
    EXPECT_EQ(compute_tetra_volume(t, &v), -1);
    EXPECT_EQ(v, 0.0);
  }

  const std::vector<Point3fData> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -2}};
  // Groups of four ids, apex first. Apex 3 at height 1 and apex 4 at height 2 over the same
  // half-unit base give 1/6 and 2/6 (each with the constant), and the apex on node 0 adds 0, so
  // the total is 3 · 0.5 · 0.3333333333.
  const std::vector<int32_t> tetras{3, 0, 1, 2, 4, 0, 1, 2, 0, 0, 1, 2};
  double total = -1;
  compute_total_volume(3, tetras.data(), points.data(), &total);
  EXPECT_NEAR(total, 3 * 0.5 * 0.3333333333, 1e-12);
}

TEST(TetraMeasures, QualityRatioIsLongestOverShortestEdge) {
  const float s = 1.0f / std::sqrt(2.0f);
  // Every edge here has length 2. For example, (1, 0, −s) to (0, 1, s) is √(1 + 1 + 4s²) = √4,
  // since s² = 1/2.
  const Point3fData regular[4] = {{1, 0, -s}, {-1, 0, -s}, {0, 1, s}, {0, -1, s}};
  float volume = -1, ratio = -1;
  ASSERT_EQ(compute_tetra_quality(regular, &volume, &ratio), 1);
  EXPECT_NEAR(ratio, 1.0f, 1e-6);
  // The volume carries the same constant: a³/(6√2) with a = 2, times 3 · 0.3333333333.
  EXPECT_NEAR(volume, 2 * 2 * 2 / (6 * std::sqrt(2.0)) * 0.9999999999, 1e-5);

  const Point3fData corner[4] = {{0, 0, 2}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  ASSERT_EQ(compute_tetra_quality(corner, &volume, &ratio), 1);
  EXPECT_NEAR(ratio, std::sqrt(5.0f), 1e-5);  // edge 0-1 or 0-2: sqrt(5) over 1
  // A base of area 0.5 and a height of 2, over 3, gives 1/3.
  EXPECT_NEAR(volume, 1.0 / 3, 1e-6);

  // Nodes 2 and 3 coincide: a degenerate base.
  const Point3fData pinched[4] = {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  // Apex equal to node 2 only: the base and height pass, an edge does not.
  const Point3fData apex_on_node2[4] = {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (const auto* t : {pinched, apex_on_node2}) {
    volume = -1;
    ratio = -1;
    // Both shapes give −1, with volume 0 and the same ratio cap of 100 as for triangles.
    EXPECT_EQ(compute_tetra_quality(t, &volume, &ratio), -1);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_EQ(ratio, 100.0f);
  }
}

TEST(NodalAreas, SharesOfTheSubsetsTriangles) {
  const std::vector<int32_t> one_triangle{0, 1, 2};
  const std::vector<int32_t> subset{0, 1, 2};
  std::vector<double> shares(3, -1);
  double total = -1;
  // The arguments are point count, triangle count, points, triangle ids, subset count, subset ids,
  // one share per subset entry, and the total. Each triangle gives a float third of its area to
  // each of its nodes, so here each node gets 0.5 · (1/3) and the total is 0.5.
  ASSERT_EQ(compute_nodal_areas(3, 1, kRightTriangle, one_triangle.data(), 3, subset.data(), shares.data(),
                                &total),
            1);
  const double sixth = static_cast<double>(0.5f * (1.0f / 3.0f));
  for (double s : shares) EXPECT_EQ(s, sixth);
  EXPECT_NEAR(total, 0.5, 1e-7);

  const std::vector<int32_t> partial{0, 1};
  shares.assign(2, -1);
  // Without node 2 in the subset, the triangle contributes to nobody: a triangle counts only when
  // all three of its nodes are subset entries, as the skipped 1-2-4 triangle below also shows.
  ASSERT_EQ(compute_nodal_areas(3, 1, kRightTriangle, one_triangle.data(), 2, partial.data(), shares.data(),
                                &total),
            1);
  EXPECT_EQ(shares, std::vector<double>(2, 0.0));
  EXPECT_EQ(total, 0.0);
}

TEST(NodalAreas, RepeatedEntriesAndRepeatedNodesEachCount) {
  // Square 0-1-2-3 as two triangles; node 2 listed twice in the subset; a
  // third triangle names node 0 twice and so gives node 0 two shares.
  const std::vector<Point3fData> points{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {9, 9, 9}};
  const std::vector<int32_t> triangles{0, 1, 2, 0, 2, 3, 0, 0, 2, 1, 2, 4};
  // shares[k] belongs to subset[k], so the repeated node 2 fills both shares[0] and shares[4].
  const std::vector<int32_t> subset{2, 0, 1, 3, 2};
  std::vector<double> shares(5);
  double total;
  ASSERT_EQ(compute_nodal_areas(5, 4, points.data(), triangles.data(), 5, subset.data(), shares.data(), &total),
            1);
  const float third = 2.0f * (1.0f / 3.0f);  // each square half has area 2
  EXPECT_FLOAT_EQ(static_cast<float>(shares[0]), 2 * third);  // node 2: both halves (+0 from 0,0,2)
  EXPECT_EQ(shares[4], shares[0]);
  EXPECT_FLOAT_EQ(static_cast<float>(shares[1]), 2 * third);  // node 0
  EXPECT_FLOAT_EQ(static_cast<float>(shares[2]), third);      // node 1 (triangle 1-2-4 skipped)
  EXPECT_FLOAT_EQ(static_cast<float>(shares[3]), third);      // node 3
  EXPECT_NEAR(total, 8 * third, 1e-5);  // node 2 counted once per entry
}

// Shares are summed in float, each a float area times the float 1/3: a fan
// of four triangles around node 0 whose float sum differs from a double one.
TEST(NodalAreas, SharesAreSummedInFloat) {
  const std::vector<Point3fData> points{{0, 0, 0}, {1, 0, 0}, {0.3f, 0.7f, 0}, {-0.6f, 0.45f, 0},
                                        {-0.2f, -0.9f, 0}, {0.9f, -0.35f, 0}};
  const std::vector<int32_t> triangles{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
  const std::vector<int32_t> subset{0, 1, 2, 3, 4, 5};
  float expected = 0.0f;
  double summed_in_double = 0.0;
  // Replays the same float arithmetic triangle by triangle, keeping a double sum alongside for
  // comparison.
  for (std::size_t t = 0; t < triangles.size(); t += 3) {
    const Point3fData corners[3] = {points[triangles[t]], points[triangles[t + 1]], points[triangles[t + 2]]};
    float area = 0;
    compute_triangle_area(corners, &area);
    expected += area * (1.0f / 3.0f);
    summed_in_double += area * (1.0f / 3.0f);
  }
  // This check guards the data itself: if the two sums agreed, the exact check below could not
  // tell them apart.
  ASSERT_NE(double{expected}, summed_in_double) << "the fan must tell the two sums apart";
  std::vector<double> shares(6);
  double total = 0;
  ASSERT_EQ(compute_nodal_areas(6, 4, points.data(), triangles.data(), 6, subset.data(), shares.data(), &total),
            1);
  EXPECT_EQ(shares[0], double{expected});
}

TEST(NodalAreas, BadIdsAndEmptyInputs) {
  const std::vector<int32_t> triangle{0, 1, 2};
  const std::vector<int32_t> bad_triangle{0, 1, 3};
  std::vector<double> shares(3, -1);
  double total = -1;
  const std::vector<int32_t> outside{0, 1, 3};
  // Subset id 3 lies outside the three points, so the call returns −1 with every share and the
  // total zeroed.
  EXPECT_EQ(compute_nodal_areas(3, 1, kRightTriangle, triangle.data(), 3, outside.data(), shares.data(), &total),
            -1);
  EXPECT_EQ(shares, std::vector<double>(3, 0.0));
  EXPECT_EQ(total, 0.0);
  // A negative id is refused the same way.
  const std::vector<int32_t> negative{0, -1, 2};
  EXPECT_EQ(
      compute_nodal_areas(3, 1, kRightTriangle, triangle.data(), 3, negative.data(), shares.data(), &total), -1);
  const std::vector<int32_t> subset{0, 1, 2};
  // A triangle naming node 3 fails too, and again zeroes the shares.
  EXPECT_EQ(
      compute_nodal_areas(3, 1, kRightTriangle, bad_triangle.data(), 3, subset.data(), shares.data(), &total),
      -1);
  EXPECT_EQ(shares, std::vector<double>(3, 0.0));

  shares.assign(3, -1);
  // Zero triangles succeed, with every share 0.
  EXPECT_EQ(compute_nodal_areas(3, 0, kRightTriangle, triangle.data(), 3, subset.data(), shares.data(), &total),
            1);
  EXPECT_EQ(shares, std::vector<double>(3, 0.0));
  // Zero points with an empty subset succeed, even with null shares.
  EXPECT_EQ(compute_nodal_areas(0, 1, kRightTriangle, triangle.data(), 0, subset.data(), nullptr, &total), 1);
}

}  // namespace
}  // namespace qv
