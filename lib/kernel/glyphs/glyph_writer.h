// Writers shared by the glyph builders: scaled vertex tables, per-vertex
// colours and index tables copied into caller-owned arrays.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"
#include "kernel/glyphs/face_record.h"

namespace qv::detail {

// out[k] = offset + table[k]·scale for k < count, worked in double and
// rounded once.
inline void write_scaled(const double (*table)[3], int count, double scale, const Point3fData& offset,
                         Point3fData* out) {
  for (int k = 0; k < count; ++k) {
    out[k] = {static_cast<float>(offset.x + table[k][0] * scale), static_cast<float>(offset.y + table[k][1] * scale),
              static_cast<float>(offset.z + table[k][2] * scale)};
  }
}

// The colour (r, g, b) for `count` vertices: colours[3 * count].
inline void write_colour(int count, float r, float g, float b, float* colours) {
  for (int k = 0; k < count; ++k) {
    colours[3 * k] = r;
    colours[3 * k + 1] = g;
    colours[3 * k + 2] = b;
  }
}

// out[k] = table[k] + base for k < count.
inline void write_indices(const int32_t* table, int count, int32_t base, int32_t* out) {
  for (int k = 0; k < count; ++k) out[k] = table[k] + base;
}

// Triangles as face records: (3, a, b, c, 0) each.
inline void write_triangle_records(const int32_t (*triangles)[3], int count, int32_t* out) {
  for (int k = 0; k < count; ++k) {
    int32_t* record = out + kFaceRecordInts * k;
    record[0] = 3;
    record[1] = triangles[k][0];
    record[2] = triangles[k][1];
    record[3] = triangles[k][2];
    record[4] = 0;
  }
}

}  // namespace qv::detail
