/*
 * Folds 16-bit rows into pixel rows, or into a running maximum, with flip xor-ed into each voxel
 * read. The bulk loops take 16 voxels a step as two vectors, and a scalar loop finishes the last n
 * mod 16. row_maximum_i16 and fold_row_twice_i16 keep two vector maxima that are merged and
 * reduced lane by lane after the bulk loop.
 */
#include "importer/volume/row_folds.h"

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

// Eight 16-bit lanes in the compiler's vector extension (GCC and Clang): a
// step of a fold takes two of them. Loads and stores go through memcpy, so
// rows need no alignment.
using Lanes = int16_t __attribute__((vector_size(16)));
inline constexpr std::size_t kLanes = 8;

Lanes load(const int16_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void store(int16_t* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// Adding a scalar to a zero vector copies it into all eight lanes.
Lanes splat(int16_t v) { return Lanes{} + v; }

// The vector comparison gives a per-lane mask, so each lane takes its own maximum.
Lanes larger(Lanes a, Lanes b) { return a > b ? a : b; }

}  // namespace

void fold_row_i16(int16_t* out, const int16_t* row, std::size_t n, int16_t flip) {
  const Lanes f = splat(flip);
  std::size_t i = 0;
  // With n = 40 two steps cover voxels 0..31 and the tail loop takes 32..39; with n < 16 no step
  // runs.
  for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
    store(out + i, larger(load(out + i), load(row + i) ^ f));
    store(out + i + kLanes, larger(load(out + i + kLanes), load(row + i + kLanes) ^ f));
  }
  // The xor promotes to int, so the cast brings it back to 16 bits before the comparison.
  for (; i < n; ++i) out[i] = std::max(out[i], static_cast<int16_t>(row[i] ^ flip));
}

int16_t row_maximum_i16(int16_t m, const int16_t* row, std::size_t n, int16_t flip) {
  const Lanes f = splat(flip);
  // Both maxima start at m, so a row too short for any bulk step still reduces to m.
  Lanes a = splat(m), b = a;
  std::size_t i = 0;
  for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
    a = larger(a, load(row + i) ^ f);
    b = larger(b, load(row + i + kLanes) ^ f);
  }
  a = larger(a, b);
  for (std::size_t k = 0; k < kLanes; ++k) m = std::max(m, static_cast<int16_t>(a[k]));
  for (; i < n; ++i) m = std::max(m, static_cast<int16_t>(row[i] ^ flip));
  return m;
}

int16_t fold_row_twice_i16(int16_t m, const int16_t* row, std::size_t n, int16_t flip, int16_t* out_a,
                           int16_t* out_b) {
  const Lanes f = splat(flip);
  Lanes a = splat(m), b = a;
  std::size_t i = 0;
  for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
    // Each loaded pair is flipped once and then reused for the maximum and both pixel rows.
    const Lanes first = load(row + i) ^ f, second = load(row + i + kLanes) ^ f;
    a = larger(a, first);
    b = larger(b, second);
    store(out_a + i, larger(load(out_a + i), first));
    store(out_a + i + kLanes, larger(load(out_a + i + kLanes), second));
    store(out_b + i, larger(load(out_b + i), first));
    store(out_b + i + kLanes, larger(load(out_b + i + kLanes), second));
  }
  a = larger(a, b);
  for (std::size_t k = 0; k < kLanes; ++k) m = std::max(m, static_cast<int16_t>(a[k]));
  for (; i < n; ++i) {
    const int16_t t = static_cast<int16_t>(row[i] ^ flip);
    m = std::max(m, t);
    out_a[i] = std::max(out_a[i], t);
    out_b[i] = std::max(out_b[i], t);
  }
  return m;
}

// Xor-ing the same flip twice restores a value, so this turns folded pixels back into voxel
// values.
void flip_i16(int16_t* image, std::size_t n, int16_t flip) {
  for (std::size_t i = 0; i < n; ++i) image[i] = static_cast<int16_t>(image[i] ^ flip);
}

}  // namespace qv
