/*
 * Builds the marker glyphs by scaling fixed unit tables of corners with detail::write_scaled and
 * copying fixed index tables into the caller's arrays. The face-record octahedron and the diamond
 * share one six-corner table and one eight-triangle table. They differ only in scale (size / 2
 * against size), in offset (origin against centre) and in output form (five-int records against
 * bare triples).
 */
#include "kernel/glyphs/marker_glyphs.h"

#include <cmath>

#include "kernel/glyphs/glyph_writer.h"

namespace qv {

namespace {

constexpr Point3fData kOrigin{0, 0, 0};

constexpr double kTetrahedronCorners[kTetrahedronGlyphVertices][3] = {
    {-1, -1, -1}, {1, 1, -1}, {-1, 1, 1}, {1, -1, 1}};

constexpr double kOctahedronWireCorners[kOctahedronGlyphVertices][3] = {
    {0, 0, -1}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 1}};

// The twelve octahedron edges come first: apex 0 to the square, the square 1-2-3-4, then the
// square to apex 5. The diagonals 1-3 and 2-4 follow.
constexpr int32_t kOctahedronWireLines[2 * kOctahedronGlyphLines] = {
    0, 1, 0, 2, 0, 3, 0, 4, 1, 2, 2, 3, 3, 4, 4, 1, 1, 5, 2, 5, 3, 5, 4, 5, 1, 3, 2, 4};

// The octahedron of the face glyph and the diamond: corners on the axes.
constexpr double kAxisCorners[kDiamondGlyphVertices][3] = {
    {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

constexpr int32_t kAxisCornerTriangles[kDiamondGlyphTriangles][3] = {
    {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {1, 0, 5}, {2, 1, 5}, {3, 2, 5}, {0, 3, 5}};

}  // namespace

void build_tetrahedron_glyph(float size, Point3fData* vertices) {
  const double half = size / 2.0;
  // The test keeps sqrt away from a zero or negative half and also sends NaN to 0. For size 8,
  // half is 4 and a = 0.5 · 2 = 1, so the corners are ±1.
  const double a = half > 0 ? 0.5 * std::sqrt(half) : 0.0;
  detail::write_scaled(kTetrahedronCorners, kTetrahedronGlyphVertices, a, kOrigin, vertices);
}

void build_octahedron_glyph(float size, Point3fData* vertices, float* colours, int32_t* lines) {
  detail::write_scaled(kOctahedronWireCorners, kOctahedronGlyphVertices, size / 2.0, kOrigin, vertices);
  detail::write_colour(kOctahedronGlyphVertices, 1, 1, 0, colours);
  detail::write_indices(kOctahedronWireLines, 2 * kOctahedronGlyphLines, 0, lines);
}

void build_octahedron_faces_glyph(float size, Point3fData* vertices, int32_t* faces) {
  detail::write_scaled(kAxisCorners, kOctahedronFacesGlyphVertices, size / 2.0, kOrigin, vertices);
  detail::write_triangle_records(kAxisCornerTriangles, kOctahedronFacesGlyphFaces, faces);
}

void build_diamond_glyph(const Point3fData& centre, float size, Point3fData* vertices, int32_t* triangles) {
  detail::write_scaled(kAxisCorners, kDiamondGlyphVertices, size, centre, vertices);
  // The 8 by 3 table is read flat as 24 indices, and base 0 leaves them as listed.
  detail::write_indices(&kAxisCornerTriangles[0][0], 3 * kDiamondGlyphTriangles, 0, triangles);
}

}  // namespace qv
