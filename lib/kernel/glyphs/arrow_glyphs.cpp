/*
 * Writes glyph meshes into arrays the caller sizes. The line arrow and solid arrow come from
 * tables scaled by the size. The cylinder is an octagonal prism placed between two end points. The
 * solid arrow's vertices sit at fixed offsets (tip, shaft back ring, shaft front ring, head ring)
 * that its face records index. The cylinder is built along +z in local space, turned with the
 * inverse yx direction angles onto the end-to-end direction, then shifted to the first end.
 */
#include "kernel/glyphs/arrow_glyphs.h"

#include <cmath>

#include "kernel/core/constants.h"
#include "kernel/core/vector3.h"
#include "kernel/geometry/measures.h"
#include "kernel/geometry/point_rotations.h"
#include "kernel/geometry/vector_angles.h"
#include "kernel/glyphs/glyph_writer.h"

namespace qv {

namespace {

constexpr Point3fData kOrigin{0, 0, 0};

// Line arrow, in units of L: base, tip, then the four barb ends.
constexpr double kLineArrowVertices[kLineArrowGlyphVertices][3] = {
    {0, 0, 0}, {0, 0, 1}, {0.1, 0, 0.6}, {0, 0.1, 0.6}, {-0.1, 0, 0.6}, {0, -0.1, 0.6}};
// Five segments, each a pair of vertex indices: base to tip, then tip to each barb end.
constexpr int32_t kLineArrowLines[2 * kLineArrowGlyphLines] = {0, 1, 1, 2, 1, 3, 1, 4, 1, 5};

// Solid arrow, in units of L: the tip, the shaft's back and front hexagons
// and the head's base hexagon, each from +x counter-clockwise about +z.
constexpr double kShaftBackZ = -1;
constexpr double kShaftFrontZ = -0.281908;
constexpr double kShaftCorners[6][2] = {{0.030781, 0}, {0.01539, 0.026657},   {-0.01539, 0.026657},
                                         {-0.030781, 0}, {-0.01539, -0.026657}, {0.01539, -0.026657}};
constexpr double kHeadCorners[6][2] = {{0.102606, 0}, {0.051303, 0.088859},   {-0.051303, 0.088859},
                                        {-0.102606, 0}, {-0.051303, -0.088859}, {0.051303, -0.088859}};
// Index of each ring's first vertex. The tip is vertex 0 and the six-vertex rings follow as 1..6,
// 7..12 and 13..18.
constexpr int kShaftBack = 1, kShaftFront = 7, kHeadBase = 13;

// Cylinder: octagon corners 45 degrees apart.
constexpr int kCylinderSides = 8;
constexpr double kCylinderStepDegrees = 45;
constexpr int kBottomRing = 2, kTopRing = 10;

}  // namespace

void build_line_arrow_glyph(float size, Point3fData* vertices, int32_t* lines) {
  detail::write_scaled(kLineArrowVertices, kLineArrowGlyphVertices, size, kOrigin, vertices);
  detail::write_indices(kLineArrowLines, 2 * kLineArrowGlyphLines, 0, lines);
}

void build_solid_arrow_glyph(float size, Point3fData* vertices, int32_t* faces) {
  const double length = size;
  // Scales a ring corner and a z value by the length, working in double and rounding once per
  // coordinate.
  auto corner = [&](const double (*ring)[2], int k, double z) {
    return Point3fData{static_cast<float>(ring[k][0] * length), static_cast<float>(ring[k][1] * length),
                       static_cast<float>(z * length)};
  };
  vertices[0] = kOrigin;
  for (int k = 0; k < 6; ++k) {
    vertices[kShaftBack + k] = corner(kShaftCorners, k, kShaftBackZ);
    vertices[kShaftFront + k] = corner(kShaftCorners, k, kShaftFrontZ);
    // The head ring uses the shaft front's z, so the head's base and the shaft's front lie in one
    // plane.
    vertices[kHeadBase + k] = corner(kHeadCorners, k, kShaftFrontZ);
  }
  for (int k = 0; k < 6; ++k) {
    const int next = (k + 1) % 6;
    // Head faces fill records 0..5 and shaft faces fill 6..11. Each record is kFaceRecordInts ints
    // long and starts with a vertex count.
    int32_t* head = faces + kFaceRecordInts * k;
    head[0] = 3;
    head[1] = 0;
    head[2] = kHeadBase + k;
    head[3] = kHeadBase + next;
    head[4] = 0;
    int32_t* shaft = faces + kFaceRecordInts * (6 + k);
    // A quad joining corner k and its successor on both shaft rings; next wraps 5 back to 0.
    shaft[0] = 4;
    shaft[1] = kShaftBack + k;
    shaft[2] = kShaftBack + next;
    shaft[3] = kShaftFront + next;
    shaft[4] = kShaftFront + k;
  }
}

void build_cylinder_glyph(const Point3fData* ends, float radius, Point3fData* vertices, int32_t* triangles) {
  float length;
  // Vertex 1 and the top ring sit at z = length, so before turning, the mesh spans exactly the
  // end-to-end distance.
  compute_distance(ends[0], ends[1], &length);
  const double r = radius;
  Point3fData local[kCylinderGlyphVertices];
  local[0] = kOrigin;
  local[1] = {0, 0, length};
  for (int i = 0; i < kCylinderSides; ++i) {
    // Corner i sits at 45·i degrees for i = 0..7. For example, i = 2 gives (0, r).
    const double radians = kCylinderStepDegrees * i * kDegreesToRadians;
    const float x = static_cast<float>(r * std::cos(radians)), y = static_cast<float>(r * std::sin(radians));
    local[kBottomRing + i] = {x, y, 0};
    local[kTopRing + i] = {x, y, length};
  }

  // Lay +z onto the axis direction, then move to the first end.
  Point3fData axis, unit;
  axis = detail::to_float(detail::widen(ends[1]) - detail::widen(ends[0]));
  normalise_vector(axis, &unit);  // (0, 0, 1) when the ends meet
  float x_angle, y_angle;
  // The inverse angles turn +z onto the unit axis, the reverse of what the forward yx angles do.
  compute_direction_angles_inverse_yx(unit, &x_angle, &y_angle);
  // The turn is about the origin, so the bottom centre stays at the origin and the shift below
  // lands it exactly on ends[0].
  rotate_points_xy(kCylinderGlyphVertices, local, kOrigin, x_angle, y_angle, local);
  for (int k = 0; k < kCylinderGlyphVertices; ++k) {
    vertices[k] = detail::to_float(detail::widen(local[k]) + detail::widen(ends[0]));
  }

  int32_t* t = triangles;
  auto add = [&t](int32_t a, int32_t b, int32_t c) {
    t[0] = a;
    t[1] = b;
    t[2] = c;
    t += 3;
  };
  // The modulo closes each ring, so bottom(8) is bottom(0).
  auto bottom = [](int i) { return kBottomRing + i % kCylinderSides; };
  auto top = [](int i) { return kTopRing + i % kCylinderSides; };
  // The bottom cap is a fan around vertex 0, wound in reverse of the top cap's fan around vertex
  // 1, so the two caps face opposite ways.
  for (int i = 0; i < kCylinderSides; ++i) add(0, bottom(i + 1), bottom(i));
  for (int i = 0; i < kCylinderSides; ++i) add(1, top(i), top(i + 1));
  // Two triangles per side split the quad bottom(j), bottom(j+1), top(j+1), top(j). With the caps,
  // that makes 8 + 8 + 16 = 32 triangles.
  for (int j = 0; j < kCylinderSides; ++j) {
    add(bottom(j), bottom(j + 1), top(j));
    add(top(j + 1), top(j), bottom(j + 1));
  }
}

}  // namespace qv
