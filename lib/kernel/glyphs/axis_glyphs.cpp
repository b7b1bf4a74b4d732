#include "kernel/glyphs/axis_glyphs.h"

#include <cmath>

#include "kernel/core/constants.h"
#include "kernel/glyphs/glyph_writer.h"

namespace qv {

namespace {

constexpr Point3fData kOrigin{0, 0, 0};

// The axis's colour (red, green, blue) for the `count` vertices of its group.
void write_axis_colour(int axis, int count, float* colours) {
  detail::write_colour(count, axis == 0, axis == 1, axis == 2, colours + 3 * axis * count);
}

// Axis triad, per axis group.
constexpr int kTriadGroupVertices = kAxisTriadGlyphVertices / 3;  // 26
constexpr int kTriadGroupLines = kAxisTriadGlyphLines / 3;        // 24
constexpr int kRingPoints = 20;
constexpr double kRingStepDegrees = 18;

// The group's coordinates: along the axis, then the two across it in
// ascending order (x: y, z; y: x, z; z: x, y).
constexpr int kAcross[3][2] = {{1, 2}, {0, 2}, {0, 1}};

// Shaft, four head lines, then the ring's 19 segments: it stays open between
// its last point and its first.
constexpr int32_t kTriadGroupLineTable[2 * kTriadGroupLines] = {
    0,  1,  1,  2,  1,  3,  1,  4,  1,  5,  6,  7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13,
    13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25};

// Axis marks: the nine vertices of each group in units of h.
constexpr int kMarksGroupVertices = kAxisMarksGlyphVertices / 3;  // 9
constexpr int kMarksGroupLines = kAxisMarksGlyphLines / 3;        // 5
constexpr double kMarksVertices[kAxisMarksGlyphVertices][3] = {
    // x: half-shafts, minus sign beyond -h, plus sign beyond +h
    {0, 0, 0}, {-1, 0, -0.2}, {1, 0, -0.2},
    {-1.1, -0.2, -0.2}, {-1.1, 0.2, -0.2},
    {1.1, -0.2, -0.2}, {1.1, 0.2, -0.2}, {1.1, 0, 0}, {1.1, 0, -0.4},
    // y
    {0, 0, 0}, {0, -1, -0.2}, {0, 1, -0.2},
    {-0.2, -1.1, -0.2}, {0.2, -1.1, -0.2},
    {-0.2, 1.1, -0.2}, {0.2, 1.1, -0.2}, {0, 1.1, 0}, {0, 1.1, -0.4},
    // z
    {0, 0, 0}, {0, 0, -1}, {0, 0, 1},
    {-0.2, 0, -1.1}, {0.2, 0, -1.1},
    {-0.2, 0, 1.1}, {0.2, 0, 1.1}, {0, -0.2, 1.1}, {0, 0.2, 1.1}};
constexpr int32_t kMarksGroupLineTable[2 * kMarksGroupLines] = {0, 1, 0, 2, 3, 4, 5, 6, 7, 8};

// The point with `along` on the axis and (b, c) across it, all in units of h.
Point3fData group_point(int axis, double h, double along, double b, double c) {
  double p[3];
  p[axis] = along * h;
  p[kAcross[axis][0]] = b * h;
  p[kAcross[axis][1]] = c * h;
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

}  // namespace

void build_axis_triad_glyph(float size, Point3fData* vertices, float* colours, int32_t* lines) {
  const double h = size / 2.0;
  for (int axis = 0; axis < 3; ++axis) {
    Point3fData* v = vertices + axis * kTriadGroupVertices;
    v[0] = group_point(axis, h, -1, 0, 0);
    v[1] = group_point(axis, h, 1, 0, 0);  // the tip
    v[2] = group_point(axis, h, 0.8, 0.2, 0);
    v[3] = group_point(axis, h, 0.8, -0.2, 0);
    v[4] = group_point(axis, h, 0.8, 0, 0.2);
    v[5] = group_point(axis, h, 0.8, 0, -0.2);
    for (int i = 0; i < kRingPoints; ++i) {
      const double radians = kRingStepDegrees * i * kDegreesToRadians;
      v[6 + i] = group_point(axis, h, 0.8, 0.3 * std::cos(radians), 0.3 * std::sin(radians));
    }
    write_axis_colour(axis, kTriadGroupVertices, colours);
    detail::write_indices(kTriadGroupLineTable, 2 * kTriadGroupLines, axis * kTriadGroupVertices,
                          lines + 2 * axis * kTriadGroupLines);
  }
}

void build_axis_marks_glyph(float size, Point3fData* vertices, float* colours, int32_t* lines) {
  detail::write_scaled(kMarksVertices, kAxisMarksGlyphVertices, size / 2.0, kOrigin, vertices);
  for (int axis = 0; axis < 3; ++axis) {
    write_axis_colour(axis, kMarksGroupVertices, colours);
    detail::write_indices(kMarksGroupLineTable, 2 * kMarksGroupLines, axis * kMarksGroupVertices,
                          lines + 2 * axis * kMarksGroupLines);
  }
}

}  // namespace qv
