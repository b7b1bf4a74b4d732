// The scan-line fill under the seed fills and the background labelling.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "kernel/core/records.h"

namespace qv {

// From the seed (inside the plane), hands every pixel that `fillable(index)`
// accepts and that is 4-connected to the seed through such pixels to
// `paint_span(y, left, right)`, one row span at a time. After a span is
// painted its pixels must no longer be fillable. Rows next to a span are
// searched below first, then above; a pending seed that no longer holds a
// fillable pixel fills nothing. Returns false when the seed stack cannot
// grow (memory); what was painted so far stays painted.
template <class Fillable, class PaintSpan>
bool fill_spans(const ImageSizeData& size, int32_t seed_x, int32_t seed_y, Fillable fillable,
                PaintSpan paint_span) {
  struct Seed {
    int32_t x, y;
  };
  try {
    std::vector<Seed> stack;
    stack.push_back({seed_x, seed_y});
    while (!stack.empty()) {
      const Seed seed = stack.back();
      stack.pop_back();
      const int64_t row = static_cast<int64_t>(seed.y) * size.width;
      if (!fillable(row + seed.x)) continue;
      int32_t left = seed.x, right = seed.x;
      while (left > 0 && fillable(row + left - 1)) --left;
      while (right < size.width - 1 && fillable(row + right + 1)) ++right;
      paint_span(seed.y, left, right);
      for (const int32_t next_y : {seed.y + 1, seed.y - 1}) {
        if (next_y < 0 || next_y >= size.height) continue;
        const int64_t next_row = static_cast<int64_t>(next_y) * size.width;
        bool in_run = false;
        for (int32_t x = left; x <= right; ++x) {
          const bool open = fillable(next_row + x);
          if (open && !in_run) stack.push_back({x, next_y});
          in_run = open;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace qv
