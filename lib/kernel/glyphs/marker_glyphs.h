// Small closed figures that mark points in a 3-D view: a tetrahedron, an
// octahedron (as wire lines or as face records) and a diamond about a
// centre. Each builder fills caller-owned arrays sized by the counts below
// and writes exactly that many entries; none allocates.
//
// Vertices are Point3fData; colours three floats (red, green, blue) per
// vertex; lines pairs and triangles triples of vertex indices; face records
// as face_record.h lays them out (triangles only here). Closed figures
// wind counter-clockwise seen from outside, so the right-hand normal points
// outward.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"
#include "kernel/glyphs/face_record.h"

namespace qv {

inline constexpr int kTetrahedronGlyphVertices = 4;
inline constexpr int kOctahedronGlyphVertices = 6;
inline constexpr int kOctahedronGlyphLines = 14;
inline constexpr int kOctahedronFacesGlyphVertices = 6;
inline constexpr int kOctahedronFacesGlyphFaces = 8;
inline constexpr int kDiamondGlyphVertices = 6;
inline constexpr int kDiamondGlyphTriangles = 8;

// vertices[4]: alternate corners of a cube of half-side a = 0.5·sqrt(size /
// 2), (-a, -a, -a) first. A size below 0 gives a = 0.
void build_tetrahedron_glyph(float size, Point3fData* vertices);

// An octahedron of half-size h = size / 2 with its apexes on z and its
// square across the diagonals of x-y: vertices[6], colours[3 * 6] all
// yellow, lines[2 * 14] (the edges and the square's two diagonals).
void build_octahedron_glyph(float size, Point3fData* vertices, float* colours, int32_t* lines);

// An octahedron with vertices[6] at distance h = size / 2 on +x, +y, -x,
// -y, +z, -z and faces[5 * 8] triangle records.
void build_octahedron_faces_glyph(float size, Point3fData* vertices, int32_t* faces);

// The same figure about `centre` with half-diagonal size: vertices[6] and
// triangles[3 * 8].
void build_diamond_glyph(const Point3fData& centre, float size, Point3fData* vertices, int32_t* triangles);

}  // namespace qv
