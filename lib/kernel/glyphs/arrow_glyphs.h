// Figures that show a direction in a 3-D view: a line arrow, a solid arrow
// and a cylinder between two points. Each builder fills caller-owned arrays
// sized by the counts below and writes exactly that many entries; none
// allocates. Vertices are Point3fData; lines pairs and triangles triples of
// vertex indices; face records as face_record.h lays them out. Faces wind
// counter-clockwise seen from outside.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"
#include "kernel/glyphs/face_record.h"

namespace qv {

inline constexpr int kLineArrowGlyphVertices = 6;
inline constexpr int kLineArrowGlyphLines = 5;
inline constexpr int kSolidArrowGlyphVertices = 19;
inline constexpr int kSolidArrowGlyphFaces = 12;
inline constexpr int kCylinderGlyphVertices = 18;
inline constexpr int kCylinderGlyphTriangles = 32;

// An arrow of length L = size from the origin along +z: vertices[6] (base,
// tip, four barb ends at 0.6L and 0.1L off the axis) and lines[2 * 5].
void build_line_arrow_glyph(float size, Point3fData* vertices, int32_t* lines);

// An arrow of length L = size whose tip is the origin, running back along
// -z: a hexagonal shaft from z = -L to -0.281908L and a six-sided head cone
// on a wider hexagon at -0.281908L. vertices[19] and faces[5 * 12] (six
// head triangles, then six shaft quads); the back end and the ring between
// shaft and head are left open.
void build_solid_arrow_glyph(float size, Point3fData* vertices, int32_t* faces);

// A closed octagonal cylinder of radius r between ends[0] and ends[1]:
// vertices[18] (the two cap centres, then the bottom and the top octagon)
// and triangles[3 * 32] (bottom cap, top cap, sides). Ends that meet give a
// flat figure about ends[0] facing +z.
void build_cylinder_glyph(const Point3fData* ends, float radius, Point3fData* vertices, int32_t* triangles);

}  // namespace qv
