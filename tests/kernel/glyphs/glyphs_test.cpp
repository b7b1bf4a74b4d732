/*
 * Tests the glyph builders, which write vertices, three colour floats per vertex and line,
 * triangle or face-record indices into arrays the caller sizes from published constants. Guarded
 * canary arrays check that each builder fills exactly its hand-counted slots and no more, and that
 * those counts equal the constants. Further tests trace coordinates and index layouts for chosen
 * sizes. A last test checks that the closed figures form surfaces wound with outward normals.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/glyphs/arrow_glyphs.h"
#include "kernel/glyphs/axis_glyphs.h"
#include "kernel/glyphs/marker_glyphs.h"

namespace qv {
namespace {

// An array of `count` slots between two runs of canaries, every slot preset
// to the canary too: after a builder runs, the canaries must be intact and
// no slot may still hold one, so the builder wrote exactly `count` slots.
template <class T>
class Guarded {
 public:
  // Storage holds kGuard canaries, then the count slots, then kGuard more, all preset to the
  // canary. A count of 6 gives 38 entries, with the slots at 16 to 21.
  Guarded(int count, T canary) : count_(count), canary_(canary), storage_(count + 2 * kGuard, canary) {}
  // Builders write from here, past the leading guard, so an overrun or underrun lands on a canary.
  T* data() { return storage_.data() + kGuard; }
  const T& operator[](int k) const { return storage_[kGuard + k]; }

  // A slot that still equals the canary counts as unwritten. Any real output equal to the canary
  // would therefore be reported as missing.
  void expect_exactly_filled(const char* what) const {
    for (int k = 0; k < kGuard; ++k) {
      EXPECT_TRUE(same(storage_[k], canary_)) << what << ": canary before the array at " << k;
      EXPECT_TRUE(same(storage_[kGuard + count_ + k], canary_)) << what << ": canary after the array at " << k;
    }
    for (int k = 0; k < count_; ++k) {
      EXPECT_FALSE(same((*this)[k], canary_)) << what << ": slot " << k << " unwritten";
    }
  }

 private:
  // Only writes within 16 elements of either end are detected; anything further out goes unseen.
  static constexpr int kGuard = 16;
  static bool same(const Point3fData& a, const Point3fData& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  static bool same(float a, float b) { return a == b; }
  static bool same(int32_t a, int32_t b) { return a == b; }
  int count_;
  T canary_;
  std::vector<T> storage_;
};

// Canary values must differ from anything a builder writes, or filled slots read as unwritten.
constexpr Point3fData kVertexCanary{-12345.5f, -12345.5f, -12345.5f};
constexpr float kColourCanary = -777.25f;
constexpr int32_t kIndexCanary = -424242;

// One builder's output in guarded arrays sized by its published counts.
struct GlyphOutput {
  // The counts are floats and ints, not vertices or lines: the colours take three floats per
  // vertex, and a line takes two ints.
  GlyphOutput(int vertex_count, int colour_floats, int index_ints)
      : vertices(vertex_count, kVertexCanary),
        colours(colour_floats, kColourCanary),
        indices(index_ints, kIndexCanary) {}
  Guarded<Point3fData> vertices;
  Guarded<float> colours;
  Guarded<int32_t> indices;
};

// Counts as the figures are specified, beside the constants that callers
// size their arrays by.
struct Builder {
  const char* name;
  // These are hand counts. A line takes two ints, a triangle three, and a face record
  // kFaceRecordInts; zero marks an array the builder has no output for.
  int vertices, colour_floats, index_ints;
  int published_vertices, published_index_ints;
  // Wraps each builder's distinct signature so the loop below can call all of them alike.
  std::function<void(GlyphOutput&)> build;
};

// Two distinct ends, so the cylinder has a real axis here.
const Point3fData kEnds[2] = {{1, 2, 3}, {-2, 0.5f, 4}};

// Colour floats are three per vertex, for example 78 triad vertices give 234. The octahedron's 28
// ints are 14 lines. The octahedron faces' 40 and the solid arrow's 60 are 8 and 12 records of
// five ints, while the cylinder's 96 and the diamond's 24 are 32 and 8 triangles.
std::vector<Builder> builders() {
  return {
      {"tetrahedron", 4, 0, 0, kTetrahedronGlyphVertices, 0,
       [](GlyphOutput& o) { build_tetrahedron_glyph(3, o.vertices.data()); }},
      {"octahedron", 6, 18, 28, kOctahedronGlyphVertices, 2 * kOctahedronGlyphLines,
       [](GlyphOutput& o) { build_octahedron_glyph(3, o.vertices.data(), o.colours.data(), o.indices.data()); }},
      {"axis triad", 78, 234, 144, kAxisTriadGlyphVertices, 2 * kAxisTriadGlyphLines,
       [](GlyphOutput& o) { build_axis_triad_glyph(3, o.vertices.data(), o.colours.data(), o.indices.data()); }},
      {"axis marks", 27, 81, 30, kAxisMarksGlyphVertices, 2 * kAxisMarksGlyphLines,
       [](GlyphOutput& o) { build_axis_marks_glyph(3, o.vertices.data(), o.colours.data(), o.indices.data()); }},
      {"octahedron faces", 6, 0, 40, kOctahedronFacesGlyphVertices, kFaceRecordInts * kOctahedronFacesGlyphFaces,
       [](GlyphOutput& o) { build_octahedron_faces_glyph(3, o.vertices.data(), o.indices.data()); }},
      {"line arrow", 6, 0, 10, kLineArrowGlyphVertices, 2 * kLineArrowGlyphLines,
       [](GlyphOutput& o) { build_line_arrow_glyph(3, o.vertices.data(), o.indices.data()); }},
      {"solid arrow", 19, 0, 60, kSolidArrowGlyphVertices, kFaceRecordInts * kSolidArrowGlyphFaces,
       [](GlyphOutput& o) { build_solid_arrow_glyph(3, o.vertices.data(), o.indices.data()); }},
      {"cylinder", 18, 0, 96, kCylinderGlyphVertices, 3 * kCylinderGlyphTriangles,
       [](GlyphOutput& o) { build_cylinder_glyph(kEnds, 0.5f, o.vertices.data(), o.indices.data()); }},
      {"diamond", 6, 0, 24, kDiamondGlyphVertices, 3 * kDiamondGlyphTriangles,
       [](GlyphOutput& o) { build_diamond_glyph({1, 2, 3}, 3, o.vertices.data(), o.indices.data()); }},
  };
}

// Every builder writes every slot of its arrays and nothing beyond them, and
// every index it writes names one of its vertices.
TEST(Glyphs, EachBuilderWritesExactlyItsCounts) {
  for (const Builder& b : builders()) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.published_vertices, b.vertices);
    EXPECT_EQ(b.published_index_ints, b.index_ints);
    GlyphOutput out(b.vertices, b.colour_floats, b.index_ints);
    b.build(out);
    out.vertices.expect_exactly_filled("vertices");
    out.colours.expect_exactly_filled("colours");
    out.indices.expect_exactly_filled("indices");
    for (int k = 0; k < b.vertices; ++k) {
      EXPECT_TRUE(std::isfinite(out.vertices[k].x) && std::isfinite(out.vertices[k].y) &&
                  std::isfinite(out.vertices[k].z));
    }
    // Only these two builders write face records; the rest write plain pairs or triples of vertex
    // indices.
    const bool records = std::string(b.name) == "octahedron faces" || std::string(b.name) == "solid arrow";
    for (int k = 0; k < b.index_ints; ++k) {
      // Skips the first int of each record, since it is a count, not an index.
      if (records && k % kFaceRecordInts == 0) continue;  // the record's vertex count
      // Records have a fixed width, so a triangle record with count 3 leaves its last slot, which
      // must be 0.
      if (records && k % kFaceRecordInts == 4 && out.indices[k - 4] == 3) {
        EXPECT_EQ(out.indices[k], 0) << "a triangle record ends in 0";
        continue;
      }
      EXPECT_GE(out.indices[k], 0) << k;
      EXPECT_LT(out.indices[k], b.vertices) << k;
    }
  }
}

// Tests that expect exactly representable values pass a tolerance of 0.
void expect_vertex(const Point3fData& p, double x, double y, double z, double tolerance = 1e-6) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
  EXPECT_NEAR(p.z, z, tolerance);
}

TEST(Glyphs, TetrahedronCorners) {
  Point3fData v[4];
  build_tetrahedron_glyph(2, v);  // a = 0.5·sqrt(1)
  // Each pair of corners differs in exactly two coordinates, so these are four alternate corners
  // of a cube of half-size a.
  const double corners[4][3] = {{-0.5, -0.5, -0.5}, {0.5, 0.5, -0.5}, {-0.5, 0.5, 0.5}, {0.5, -0.5, 0.5}};
  for (int k = 0; k < 4; ++k) expect_vertex(v[k], corners[k][0], corners[k][1], corners[k][2], 0);
  build_tetrahedron_glyph(8, v);  // a = 0.5·sqrt(4) = 1
  expect_vertex(v[3], 1, -1, 1, 0);
  build_tetrahedron_glyph(-2, v);  // no square root of a negative half-size
  for (const Point3fData& p : v) expect_vertex(p, 0, 0, 0, 0);
}

TEST(Glyphs, OctahedronWireAndColours) {
  Point3fData v[6];
  float colours[18];
  int32_t lines[28];
  // Vertex 0 is the -z apex, 1 to 4 a square at z = 0, and 5 the +z apex.
  build_octahedron_glyph(4, v, colours, lines);  // h = 2
  const double corners[6][3] = {{0, 0, -2}, {-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}, {0, 0, 2}};
  for (int k = 0; k < 6; ++k) expect_vertex(v[k], corners[k][0], corners[k][1], corners[k][2], 0);
  // The 14 lines are the 4 edges from vertex 0, the 4 square edges, the 4 edges to vertex 5, and
  // the two square diagonals 1-3 and 2-4.
  const int32_t want[28] = {0, 1, 0, 2, 0, 3, 0, 4, 1, 2, 2, 3, 3, 4, 4, 1, 1, 5, 2, 5, 3, 5, 4, 5, 1, 3, 2, 4};
  for (int k = 0; k < 28; ++k) EXPECT_EQ(lines[k], want[k]) << k;
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(colours[3 * k], 1);  // yellow
    EXPECT_EQ(colours[3 * k + 1], 1);
    EXPECT_EQ(colours[3 * k + 2], 0);
  }
}

TEST(Glyphs, AxisTriadGroups) {
  std::vector<Point3fData> v(78);
  std::vector<float> colours(3 * 78);
  std::vector<int32_t> lines(2 * 72);
  // Each axis has 26 vertices: 0 is the tail at -h, 1 is the tip at +h, 2 to 5 are head points,
  // and 6 to 25 are a ring of 20.
  build_axis_triad_glyph(2, v.data(), colours.data(), lines.data());  // h = 1
  expect_vertex(v[0], -1, 0, 0);
  expect_vertex(v[1], 1, 0, 0);  // the x tip
  expect_vertex(v[6], 0.8, 0.3, 0);  // the first ring point
  // Index 6 + 5 is five ring steps from the first point, and 90 degrees over five steps means 18
  // degrees per step, so the 20 points span 0 to 342 degrees.
  expect_vertex(v[6 + 5], 0.8, 0.3 * std::cos(90 * 0.01745329251), 0.3);  // 90 degrees round
  expect_vertex(v[26 + 1], 0, 1, 0);  // the y tip
  expect_vertex(v[26 + 3], -0.2, 0.8, 0);
  expect_vertex(v[26 + 6], 0.3, 0.8, 0);
  expect_vertex(v[52 + 1], 0, 0, 1);  // the z tip
  expect_vertex(v[52 + 4], 0, 0.2, 0.8);
  expect_vertex(v[52 + 6 + 5], 0.3 * std::cos(90 * 0.01745329251), 0.3, 0.8);
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    for (int k = 0; k < 26; ++k) {
      // The x group is red, the y group green and the z group blue, on every vertex of the group.
      for (int c = 0; c < 3; ++c) EXPECT_EQ(colours[3 * (26 * axis + k) + c], c == axis ? 1 : 0);
    }
    // The ring lies at 0.8h along the axis with radius 0.3h.
    for (int i = 0; i < 20; ++i) {
      const Point3fData& p = v[26 * axis + 6 + i];
      const float along = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
      EXPECT_NEAR(along, 0.8, 1e-6);
      EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z - along * along), 0.3, 1e-6);
    }
    // Lines: the shaft, four head lines from the tip, and an open ring.
    const int32_t* group = lines.data() + 2 * 24 * axis;
    const int base = 26 * axis;
    EXPECT_EQ(group[0], base);
    EXPECT_EQ(group[1], base + 1);
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(group[2 * k], base + 1);
      EXPECT_EQ(group[2 * k + 1], base + 1 + k);
    }
    for (int s = 0; s < 19; ++s) {
      EXPECT_EQ(group[10 + 2 * s], base + 6 + s);
      EXPECT_EQ(group[10 + 2 * s + 1], base + 7 + s);
    }
  }
}

TEST(Glyphs, AxisMarksSigns) {
  Point3fData v[27];
  float colours[81];
  int32_t lines[30];
  // Each axis has 9 vertices and 5 lines, in the pairs 0-1, 0-2, 3-4, 5-6 and 7-8, offset by 9 per
  // axis.
  build_axis_marks_glyph(2, v, colours, lines);  // h = 1
  expect_vertex(v[1], -1, 0, -0.2);
  expect_vertex(v[3], -1.1, -0.2, -0.2);
  expect_vertex(v[8], 1.1, 0, -0.4);
  expect_vertex(v[9 + 4], 0.2, -1.1, -0.2);
  expect_vertex(v[9 + 7], 0, 1.1, 0);
  expect_vertex(v[18 + 2], 0, 0, 1);
  expect_vertex(v[18 + 7], 0, -0.2, 1.1);
  expect_vertex(v[18 + 8], 0, 0.2, 1.1);
  const int32_t group[10] = {0, 1, 0, 2, 3, 4, 5, 6, 7, 8};
  for (int axis = 0; axis < 3; ++axis) {
    for (int k = 0; k < 10; ++k) EXPECT_EQ(lines[10 * axis + k], group[k] + 9 * axis);
    // Only the first vertex of each group is checked: 1 in its own axis's channel and 0 in the
    // next one.
    EXPECT_EQ(colours[3 * 9 * axis + axis], 1);
    EXPECT_EQ(colours[3 * 9 * axis + (axis + 1) % 3], 0);
  }
}

TEST(Glyphs, LineAndSolidArrows) {
  Point3fData v[19];
  int32_t lines[10];
  // At length 10 the tail is at the origin, the tip at z = 10, and the four head points lie 1 from
  // the axis at z = 6. The lines are the shaft, then one from the tip to each head point.
  build_line_arrow_glyph(10, v, lines);
  expect_vertex(v[0], 0, 0, 0);
  expect_vertex(v[1], 0, 0, 10);
  expect_vertex(v[2], 1, 0, 6, 1e-5);
  expect_vertex(v[5], 0, -1, 6, 1e-5);
  const int32_t want_lines[10] = {0, 1, 1, 2, 1, 3, 1, 4, 1, 5};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(lines[k], want_lines[k]);

  int32_t faces[60];
  // This reuses the 19-vertex array. The apex is at the origin. Vertices 1 to 6 are a ring of
  // radius about 30.78 at z = -1000, and 7 to 12 the same ring at z = -281.908. Vertices 13 to 18
  // form a wider ring, radius about 102.6, at that same depth.
  build_solid_arrow_glyph(1000, v, faces);
  expect_vertex(v[0], 0, 0, 0);
  // The listed corner constants, not radius times cos and sin (which differ
  // by a few 1e-4 at this length).
  expect_vertex(v[1], 30.781, 0, -1000, 1e-4);
  expect_vertex(v[8], 15.39, 26.657, -281.908, 1e-4);
  expect_vertex(v[15], -51.303, 88.859, -281.908, 1e-4);
  expect_vertex(v[18], 51.303, -88.859, -281.908, 1e-4);
  // Records 0 to 5 are head triangles from the apex, each padded with 0. Records 6 to 11 are
  // four-sided shaft faces joining the two narrow rings, and the last one wraps from vertex 6 back
  // to 1.
  const int32_t first_head[5] = {3, 0, 13, 14, 0}, last_head[5] = {3, 0, 18, 13, 0};
  const int32_t first_shaft[5] = {4, 1, 2, 8, 7}, last_shaft[5] = {4, 6, 1, 7, 12};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(faces[k], first_head[k]);
    EXPECT_EQ(faces[25 + k], last_head[k]);
    EXPECT_EQ(faces[30 + k], first_shaft[k]);
    EXPECT_EQ(faces[55 + k], last_shaft[k]);
  }
}

TEST(Glyphs, CylinderBetweenTwoPoints) {
  Point3fData v[18];
  int32_t triangles[96];
  const Point3fData upright[2] = {{1, 1, 1}, {1, 1, 3}};
  // Vertices 0 and 1 are the ends, 2 to 9 a ring of 8 around the first end, and 10 to 17 the
  // matching ring around the second. Along z, the first ring point sits one radius toward +x.
  build_cylinder_glyph(upright, 0.5f, v, triangles);
  expect_vertex(v[0], 1, 1, 1);
  expect_vertex(v[1], 1, 1, 3);
  expect_vertex(v[2], 1.5, 1, 1);
  expect_vertex(v[10], 1.5, 1, 3);

  const Point3fData along_x[2] = {{0, 0, 0}, {2, 0, 0}};
  // Along x, each ring lies in the y-z plane at its end's x, with radius 0.5.
  build_cylinder_glyph(along_x, 0.5f, v, triangles);
  expect_vertex(v[1], 2, 0, 0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(v[2 + i].x, 0, 1e-6);
    EXPECT_NEAR(v[10 + i].x, 2, 1e-6);
    EXPECT_NEAR(std::hypot(v[2 + i].y, v[2 + i].z), 0.5, 1e-6);
  }

  // Ends that meet: a flat figure about the first end, no NaN.
  const Point3fData same[2] = {{4, 5, 6}, {4, 5, 6}};
  build_cylinder_glyph(same, 1, v, triangles);
  expect_vertex(v[1], 4, 5, 6);
  expect_vertex(v[2], 5, 5, 6);
}

TEST(Glyphs, DiamondAboutItsCentre) {
  Point3fData v[6];
  int32_t triangles[24];
  // Vertices 0 to 3 form a square at a distance of one size around the centre in the x-y plane, 4
  // is at +z and 5 at -z. The upper four triangles share 4, and the lower four share 5 with their
  // order reversed.
  build_diamond_glyph({1, 2, 3}, 2, v, triangles);
  const double corners[6][3] = {{3, 2, 3}, {1, 4, 3}, {-1, 2, 3}, {1, 0, 3}, {1, 2, 5}, {1, 2, 1}};
  for (int k = 0; k < 6; ++k) expect_vertex(v[k], corners[k][0], corners[k][1], corners[k][2], 0);
  const int32_t want[24] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4, 1, 0, 5, 2, 1, 5, 3, 2, 5, 0, 3, 5};
  for (int k = 0; k < 24; ++k) EXPECT_EQ(triangles[k], want[k]);
}

// The closed figures: every edge is shared by two triangles that run it in
// opposite directions (a closed, consistently wound surface), and each
// right-hand normal points away from the figure's centre.
TEST(Glyphs, ClosedFiguresAreWoundOutward) {
  struct Figure {
    const char* name;
    std::vector<Point3fData> vertices;
    std::vector<std::array<int32_t, 3>> triangles;
    Point3fData centre;
  };
  std::vector<Figure> figures;
  {
    Figure f{"diamond", std::vector<Point3fData>(6), std::vector<std::array<int32_t, 3>>(8), {1, 2, 3}};
    build_diamond_glyph(f.centre, 2, f.vertices.data(), f.triangles[0].data());
    figures.push_back(f);
  }
  {
    Figure f{"octahedron faces", std::vector<Point3fData>(6), {}, {0, 0, 0}};
    int32_t records[40];
    build_octahedron_faces_glyph(2, f.vertices.data(), records);
    // Every record must be a triangle. Its three indices become one triple, and the padding int is
    // dropped.
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(records[5 * k], 3);
      f.triangles.push_back({records[5 * k + 1], records[5 * k + 2], records[5 * k + 3]});
    }
    figures.push_back(f);
  }
  {
    const Point3fData ends[2] = {{1, -1, 2}, {-3, 2, 0.5f}};
    Figure f{"cylinder", std::vector<Point3fData>(18), std::vector<std::array<int32_t, 3>>(32),
             {-1, 0.5f, 1.25f}};
    build_cylinder_glyph(ends, 0.75f, f.vertices.data(), f.triangles[0].data());
    figures.push_back(f);
  }
  for (const Figure& f : figures) {
    SCOPED_TRACE(f.name);
    std::map<std::pair<int, int>, int> edges;
    for (const auto& t : f.triangles) {
      // Counts directed edges. With consistent winding on a closed surface, each directed edge
      // appears once and its reverse once.
      for (int e = 0; e < 3; ++e) ++edges[{t[e], t[(e + 1) % 3]}];
      const auto at = [&](int k) { return f.vertices[t[k]]; };
      const double u[3] = {at(1).x - at(0).x, at(1).y - at(0).y, at(1).z - at(0).z};
      const double w[3] = {at(2).x - at(1).x, at(2).y - at(1).y, at(2).z - at(1).z};
      // n = (v1 - v0) × (v2 - v1), which has the same direction as (v1 - v0) × (v2 - v0), the
      // right-hand normal.
      const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
      // A positive dot product with the offset from the centre to the triangle's centroid means
      // the normal faces away from the centre, which is a valid check for these convex figures.
      const double out[3] = {(at(0).x + at(1).x + at(2).x) / 3 - f.centre.x,
                             (at(0).y + at(1).y + at(2).y) / 3 - f.centre.y,
                             (at(0).z + at(1).z + at(2).z) / 3 - f.centre.z};
      EXPECT_GT(n[0] * out[0] + n[1] * out[1] + n[2] * out[2], 0) << t[0] << "," << t[1] << "," << t[2];
    }
    for (const auto& [edge, count] : edges) {
      // A count of 2 means two faces run the edge the same way. A missing reverse means the edge
      // borders only one face, leaving a hole.
      EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
      EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
  }
}

}  // namespace
}  // namespace qv
