// Conversions between the float and double matrix records, shared by the
// matrix sources: float matrices are computed in double and rounded once.
#pragma once

#include "kernel/core/records.h"

namespace qv::detail {

inline Matrix4dData widen(const Matrix4fData& m) {
  Matrix4dData d;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) d.m[r][c] = m.m[r][c];
  }
  return d;
}

inline Matrix4fData narrow(const Matrix4dData& d) {
  Matrix4fData m;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(d.m[r][c]);
  }
  return m;
}

}  // namespace qv::detail
