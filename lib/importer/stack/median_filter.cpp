#include "importer/stack/median_filter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/processor_variants.h"

namespace qv {
namespace {

inline uint16_t lower(uint16_t a, uint16_t b) { return b < a ? b : a; }
inline uint16_t upper(uint16_t a, uint16_t b) { return b < a ? a : b; }
inline uint16_t middle(uint16_t a, uint16_t b, uint16_t c) { return upper(lower(a, b), lower(upper(a, b), c)); }

// Sorts each column of three rows: lows, mids and highs of `n` columns.
// Inlined into each variant of the filter, so that each is built for its
// own processor.
[[gnu::always_inline]] inline void sort_columns(const uint16_t* __restrict above, const uint16_t* __restrict here,
                  const uint16_t* __restrict below, uint16_t* __restrict lows, uint16_t* __restrict mids,
                  uint16_t* __restrict highs, std::size_t n) {
  for (std::size_t x = 0; x < n; ++x) {
    const uint16_t a = above[x], b = here[x], c = below[x];
    const uint16_t ab_low = lower(a, b), ab_high = upper(a, b);
    lows[x] = lower(ab_low, c);
    highs[x] = upper(ab_high, c);
    mids[x] = upper(ab_low, lower(ab_high, c));
  }
}

// out[x] for x = 1 .. n - 2 from the sorted columns x - 1, x, x + 1.
[[gnu::always_inline]] inline void combine_columns(const uint16_t* __restrict lows, const uint16_t* __restrict mids,
                     const uint16_t* __restrict highs, uint16_t* __restrict out, std::size_t n) {
  for (std::size_t x = 1; x + 1 < n; ++x) {
    const uint16_t low = upper(upper(lows[x - 1], lows[x]), lows[x + 1]);
    const uint16_t high = lower(lower(highs[x - 1], highs[x]), highs[x + 1]);
    const uint16_t mid = middle(mids[x - 1], mids[x], mids[x + 1]);
    out[x] = middle(low, mid, high);
  }
}

[[gnu::always_inline]] inline void flip_top_bits(uint16_t* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) values[i] ^= 0x8000;
}

}  // namespace

// Each column of three is sorted once per row; the median of the nine is
// then the median of the largest of the three column minima, the median of
// the three column medians and the smallest of the three column maxima.
// Every step is a plain min or max along a row, which the compiler runs on
// many pixels at once (this file is built for that, with a wider variant
// for processors that have one). The slice is filtered in place: row y is
// kept unfiltered beside it before it is overwritten, as the row above for
// row y + 1. Signed values are compared as unsigned ones with the top bit
// flipped, which keeps their order.
QV_PROCESSOR_VARIANTS
void median_filter_3x3(uint16_t* slice, int32_t width, int32_t height, int32_t is_signed) {
  if (width < 3 || height < 3) return;
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t count = w * static_cast<std::size_t>(height);
  if (is_signed != 0) flip_top_bits(slice, count);
  std::vector<uint16_t> scratch(5 * w);
  uint16_t* lows = scratch.data();
  uint16_t* mids = lows + w;
  uint16_t* highs = mids + w;
  uint16_t* above = highs + w;  // the unfiltered row y - 1
  uint16_t* here = above + w;   // the unfiltered row y
  std::copy_n(slice, w, above);
  for (std::size_t y = 1; y + 1 < static_cast<std::size_t>(height); ++y) {
    uint16_t* row = slice + y * w;
    std::copy_n(row, w, here);
    sort_columns(above, here, row + w, lows, mids, highs, w);
    combine_columns(lows, mids, highs, row, w);
    std::swap(above, here);
  }
  if (is_signed != 0) flip_top_bits(slice, count);
}

}  // namespace qv
