// The face record of the glyph builders: five ints, the vertex count (3 or
// 4), then the vertex indices; a triangle's fifth int is 0.
#pragma once

namespace qv {

inline constexpr int kFaceRecordInts = 5;

}  // namespace qv
