#include "importer/volume/fills/packed_region_growth.h"

namespace qv {
namespace {

// Grows the seeds of one row (in place) to the whole runs of `region` that
// hold one. Towards lower x (higher bits) an addition carries each seed to
// the end of its run, from word to word through the carry; towards higher x
// (lower bits) a fill by doubling shifts does the same in log steps.
void spread_row(const uint64_t* region, uint64_t* seeds, int32_t words) {
  bool carry = false;  // the run reached x = 64 w from word w + 1
  for (int32_t w = words - 1; w >= 0; --w) {
    const uint64_t run = region[w];
    const uint64_t s = seeds[w] | (carry ? run & 1 : 0);
    const uint64_t sum = run + s;
    carry = sum < run;
    seeds[w] = ((sum ^ run) & run) | s;
  }
  carry = false;  // the run reached x = 64 w - 1 from word w - 1
  for (int32_t w = 0; w < words; ++w) {
    uint64_t open = region[w];
    uint64_t g = seeds[w] | (carry ? open & (uint64_t{1} << 63) : 0);
    // Most words of a filled region are taken whole or not at all.
    if (g != 0 && g != open)
      for (int shift = 1; shift < 64; shift *= 2) {
        g |= open & (g >> shift);
        open &= open >> shift;
      }
    seeds[w] = g;
    carry = (g & 1) != 0;
  }
}

// Adds to `row` the runs of `region` next to a voxel of `neighbour` that
// `row` lacks; true when there were any.
bool take_from_neighbour(const uint64_t* region, const uint64_t* neighbour, uint64_t* row, int32_t words,
                         uint64_t* scratch) {
  uint64_t any = 0;
  for (int32_t w = 0; w < words; ++w) {
    scratch[w] = neighbour[w] & region[w] & ~row[w];
    any |= scratch[w];
  }
  if (!any) return false;
  spread_row(region, scratch, words);
  for (int32_t w = 0; w < words; ++w) row[w] |= scratch[w];
  return true;
}

}  // namespace

void grow_packed_region(const PackedPlaneSize& plane, const uint64_t* region, uint64_t* grown, uint64_t* scratch) {
  const std::size_t words = static_cast<std::size_t>(plane.words);
  auto at = [&](auto* rows, int32_t y) { return rows + words * static_cast<std::size_t>(y); };
  for (int32_t y = 0; y < plane.height; ++y) spread_row(at(region, y), at(grown, y), plane.words);
  bool changed = true;
  while (changed) {
    changed = false;
    for (int32_t y = 1; y < plane.height; ++y)
      changed |= take_from_neighbour(at(region, y), at(grown, y - 1), at(grown, y), plane.words, scratch);
    for (int32_t y = plane.height - 2; y >= 0; --y)
      changed |= take_from_neighbour(at(region, y), at(grown, y + 1), at(grown, y), plane.words, scratch);
  }
}

}  // namespace qv
