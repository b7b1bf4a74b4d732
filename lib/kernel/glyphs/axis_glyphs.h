// Figures that show the coordinate axes in a 3-D view, one group of
// vertices and lines per axis in the order x, y, z, coloured red, green and
// blue. Each builder fills caller-owned arrays sized by the counts below and
// writes exactly that many entries; none allocates. Vertices are
// Point3fData, colours three floats per vertex, lines pairs of vertex
// indices; h = size / 2.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

inline constexpr int kAxisTriadGlyphVertices = 78;
inline constexpr int kAxisTriadGlyphLines = 72;
inline constexpr int kAxisMarksGlyphVertices = 27;
inline constexpr int kAxisMarksGlyphLines = 15;

// Per axis 26 vertices and 24 lines: a shaft from -h to h, four head lines
// from the tip to points at 0.8h along the axis and 0.2h off it, and an
// open ring of 20 points (19 segments) of radius 0.3h at 0.8h. vertices[78],
// colours[3 * 78], lines[2 * 72].
void build_axis_triad_glyph(float size, Point3fData* vertices, float* colours, int32_t* lines);

// Per axis 9 vertices and 5 lines: two half-shafts from the origin to -h
// and h, a minus sign beyond the negative end and a plus sign beyond the
// positive end. vertices[27], colours[3 * 27], lines[2 * 15].
void build_axis_marks_glyph(float size, Point3fData* vertices, float* colours, int32_t* lines);

}  // namespace qv
