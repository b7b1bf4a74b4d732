#include "importer/stack/median_filter.h"

#include <vector>

// A wider variant for processors that have one, chosen as the program
// loads. Sanitized builds have the portable one only: the choice runs
// before a sanitizer starts, which ThreadSanitizer does not survive.
#ifdef QV_SANITIZED
#define QV_PROCESSOR_VARIANTS
#else
#define QV_PROCESSOR_VARIANTS __attribute__((target_clones("avx2", "default")))
#endif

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

}  // namespace

// Each column of three is sorted once per row; the median of the nine is
// then the median of the largest of the three column minima, the median of
// the three column medians and the smallest of the three column maxima.
// Every step is a plain min or max along a row, which the compiler runs on
// many pixels at once (this file is built for that, with a wider variant
// for processors that have one).
QV_PROCESSOR_VARIANTS
void median_filter_3x3(const uint16_t* in, int32_t width, int32_t height, uint16_t* out) {
  if (width < 3 || height < 3) return;
  const std::size_t w = static_cast<std::size_t>(width);
  std::vector<uint16_t> sorted(3 * w);
  uint16_t* lows = sorted.data();
  uint16_t* mids = lows + w;
  uint16_t* highs = mids + w;
  for (std::size_t y = 1; y + 1 < static_cast<std::size_t>(height); ++y) {
    sort_columns(in + (y - 1) * w, in + y * w, in + (y + 1) * w, lows, mids, highs, w);
    combine_columns(lows, mids, highs, out + y * w, w);
  }
}

}  // namespace qv
