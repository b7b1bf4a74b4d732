#include "importer/volume/fills/label_propagation.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// A byte volume with rectangles of label bits painted into its slices.
struct Labels {
  VolumeSizeData size;
  std::vector<uint8_t> voxels;

  explicit Labels(VolumeSizeData s) : size(s), voxels(static_cast<std::size_t>(s.nx) * s.ny * s.nz, 0) {}
  uint8_t& at(int x, int y, int z) { return voxels[x + size.nx * (y + size.ny * z)]; }
  // ORs `bits` into the voxels x0..x1, y0..y1 (inclusive) of slice z.
  Labels& paint(int z, int x0, int x1, int y0, int y1, uint8_t bits) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) at(x, y, z) |= bits;
    return *this;
  }
  int count(int z, uint8_t value) {
    int n = 0;
    for (int y = 0; y < size.ny; ++y)
      for (int x = 0; x < size.nx; ++x) n += at(x, y, z) == value;
    return n;
  }
};

const float kLimits[3] = {0.5f, 2.0f, 0.3f};

// A reference of 100 voxels (rows 0-4 of slice 0) and above it a region
// overlapping it by 40: of 100 voxels it is taken, of 250 it is too large.
TEST(PropagateFromSeed, TakesARegionWithinTheSizeAndOverlapLimits) {
  struct Case {
    int extra_rows;  // rows 5 .. 4 + extra_rows of 20 voxels
    int extra_tail;  // and voxels 0 .. extra_tail - 1 of the row after
    bool taken;
  };
  for (const Case& c : {Case{3, 0, true}, Case{10, 10, false}}) {
    SCOPED_TRACE(c.taken);
    Labels v({20, 20, 2});
    v.paint(0, 0, 19, 0, 4, 1);
    v.paint(1, 0, 19, 3, 4 + c.extra_rows, 2);
    if (c.extra_tail) v.paint(1, 0, c.extra_tail - 1, 5 + c.extra_rows, 5 + c.extra_rows, 2);
    ASSERT_EQ(v.count(1, 2), c.taken ? 100 : 250);
    const uint8_t label = 8;
    ASSERT_EQ(propagate_label_from_seed(v.size, 3, 2, 0, kLimits, &label, v.voxels.data()), 1);
    EXPECT_EQ(v.count(0, 8), 100);
    EXPECT_EQ(v.count(1, 8), c.taken ? 100 : 0);
  }
}

// The upward sweep runs while bits are taken; where it is stopped at once the
// downward sweep goes below the seed; each slice's reference is the slice
// taken last.
TEST(PropagateFromSeed, SweepsUpThenDownFromWhereTheLastSweepStopped) {
  Labels v({10, 10, 5});
  v.paint(2, 2, 5, 2, 5, 1);       // the seed's region, 16 voxels
  v.paint(3, 0, 9, 0, 9, 4);       // 100 voxels: too large, the upward sweep stops
  v.paint(1, 2, 5, 3, 6, 2);       // 16 voxels overlapping by 12: taken
  v.paint(0, 2, 5, 6, 8, 16);      // 12 voxels on slice 1's region by 4: below 0.3 r
  v.paint(0, 2, 5, 7, 7, 32);      // 4 voxels, a size below 0.5 r
  v.paint(1, 8, 9, 8, 9, 64);      // 4 voxels beside the region: no overlap
  const uint8_t label = 8;
  ASSERT_EQ(propagate_label_from_seed(v.size, 3, 3, 2, kLimits, &label, v.voxels.data()), 1);
  EXPECT_EQ(v.count(2, 8), 16);
  EXPECT_EQ(v.count(3, 4), 100);
  EXPECT_EQ(v.count(1, 8), 16);
  EXPECT_EQ(v.count(1, 64), 4);
  EXPECT_EQ(v.count(0, 16), 8);
  EXPECT_EQ(v.count(0, 16 | 32), 4);
}

// Bits are taken one after another on the slice as the earlier ones left
// it: a voxel holding bits 1 and 2 becomes the label when bit 1 is taken,
// and no longer counts for bit 2.
TEST(PropagateFromSeed, LaterBitsAreCountedOnTheSliceAsEarlierBitsLeftIt) {
  Labels v({8, 8, 2});
  v.paint(0, 0, 3, 0, 3, 64);                            // the seed's region, 16 voxels
  v.paint(1, 0, 3, 0, 3, 1).paint(1, 0, 3, 0, 1, 2);  // bit 2 on 8 of them
  v.paint(1, 4, 7, 0, 1, 2);                         // 8 more voxels of bit 2, beside
  const uint8_t label = 128;
  ASSERT_EQ(propagate_label_from_seed(v.size, 0, 0, 0, kLimits, &label, v.voxels.data()), 1);
  // Bit 1 is taken (16 voxels on the reference). Bit 2 would be taken on the
  // slice as it was (16 voxels, 8 on the reference); as bit 1 left it, it
  // has 8 voxels, none on the reference: refused.
  EXPECT_EQ(v.count(1, 128), 16);
  EXPECT_EQ(v.count(1, 2), 8);
}

// A label of several bits already sits in voxels that carry its bits; they
// are taken again and again but change nothing, so the cycles end.
TEST(PropagateFromSeed, ALabelOfSeveralBitsEnds) {
  Labels v({6, 6, 3});
  v.paint(0, 0, 2, 0, 2, 1).paint(1, 0, 2, 0, 2, 3).paint(2, 0, 2, 0, 2, 3).paint(2, 3, 3, 0, 2, 2);
  const uint8_t label = 3;
  ASSERT_EQ(propagate_label_from_seed(v.size, 1, 1, 0, kLimits, &label, v.voxels.data()), 1);
  EXPECT_EQ(v.count(0, 3), 9);
  EXPECT_EQ(v.count(2, 3), 12) << "the bit-2 voxels beside overlap enough to be taken along";
}

TEST(PropagateFromSeed, SeedsThatGiveNothingToDoLeaveTheVolume) {
  Labels v({4, 4, 3});
  v.paint(1, 0, 3, 0, 3, 1).paint(2, 0, 3, 0, 3, 1);
  v.at(0, 0, 0) = 8;
  v.at(1, 0, 0) = 9;  // bits 1 and 8: the first label bit is 1
  v.at(2, 0, 0) = 128;
  const std::vector<uint8_t> before = v.voxels;
  struct Case {
    const char* name;
    int x, y, z;
    uint8_t label;
  };
  for (const Case& c : {Case{"z above", 0, 0, 3, 8}, Case{"z below", 0, 0, -1, 8}, Case{"x outside", 4, 0, 1, 8},
                        Case{"y outside", 0, -1, 1, 8}, Case{"seed holds the label", 0, 0, 0, 8},
                        Case{"first bit is the label", 1, 0, 0, 1}, Case{"no label bit", 2, 0, 0, 4},
                        Case{"clear seed", 3, 3, 0, 4}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(propagate_label_from_seed(v.size, c.x, c.y, c.z, kLimits, &c.label, v.voxels.data()), 1);
    EXPECT_EQ(v.voxels, before);
  }
  const uint8_t label = 4;
  EXPECT_EQ(propagate_label_from_seed(v.size, 0, 0, 1, nullptr, &label, v.voxels.data()), -1);
  EXPECT_EQ(propagate_label_from_seed(v.size, 0, 0, 1, kLimits, nullptr, v.voxels.data()), -1);
}

// Slice 2 holds the label. Upward, slice 3's bit-1 region overlaps it and
// is taken, then the reference moves to slice 3 and slice 4's bit-1 region,
// which overlaps slice 3 but not slice 2, is taken too. Downward the
// reference is slice 2's again: slice 1's region overlaps it.
TEST(PropagateFromSlice, EachPassStartsFromTheSlicesOwnReference) {
  Labels v({12, 12, 5});
  v.paint(2, 0, 3, 0, 3, 8);   // the label: 16 voxels
  v.paint(3, 2, 5, 0, 3, 1);   // overlaps by 8 of 16
  v.paint(4, 4, 7, 0, 3, 1);   // overlaps slice 3 by 8, slice 2 by none
  v.paint(1, 0, 3, 2, 5, 1);   // overlaps slice 2 by 8
  v.paint(0, 0, 3, 6, 9, 1);   // overlaps slice 1 by none
  const uint8_t label = 8;
  ASSERT_EQ(propagate_label_from_slice(v.size, 2, kLimits, &label, v.voxels.data()), 1);
  EXPECT_EQ(v.count(3, 8), 16);
  EXPECT_EQ(v.count(4, 8), 16);
  EXPECT_EQ(v.count(1, 8), 16);
  EXPECT_EQ(v.count(0, 1), 16);
}

// Bits are accepted by their overlap fraction alone; their sizes summed must
// lie within the size limits, else the whole slice is refused and the pass
// stops.
TEST(PropagateFromSlice, TheAcceptedBitsTogetherMustFitTheSizeLimits) {
  struct Case {
    const char* name;
    int bit2_rows;   // rows 0 .. bit2_rows - 1 of columns 0-3 carry bit 2
    bool taken;
  };
  for (const Case& c : {Case{"8 + 16 voxels", 4, true}, Case{"8 + 32 voxels", 8, false}}) {
    SCOPED_TRACE(c.name);
    Labels v({12, 12, 3});
    v.paint(0, 0, 3, 0, 3, 8);              // the label: 16 voxels
    v.paint(1, 0, 3, 0, 1, 1);              // 8 voxels, all on the reference
    v.paint(1, 0, 3, 0, c.bit2_rows - 1, 2);
    v.paint(1, 8, 11, 8, 11, 4);            // 16 voxels off the reference: refused
    v.paint(2, 0, 3, 0, 3, 1);              // above: taken only after slice 1
    const uint8_t label = 8;
    ASSERT_EQ(propagate_label_from_slice(v.size, 0, kLimits, &label, v.voxels.data()), 1);
    const int labelled = c.bit2_rows * 4;
    EXPECT_EQ(v.count(1, 8), c.taken ? labelled : 0);
    EXPECT_EQ(v.count(1, 4), 16);
    EXPECT_EQ(v.count(2, 8), c.taken ? 16 : 0);
    EXPECT_EQ(v.count(0, 8), 16) << "slice z itself is unchanged";
  }
}

TEST(PropagateFromSlice, NothingToDoLeavesTheVolume) {
  Labels v({4, 4, 3});
  v.paint(1, 0, 3, 0, 3, 1).paint(2, 0, 3, 0, 3, 2);
  const std::vector<uint8_t> before = v.voxels;
  const uint8_t label = 4;
  for (int z : {-1, 3, 0, 1}) {  // outside, outside, and slices without the label
    ASSERT_EQ(propagate_label_from_slice(v.size, z, kLimits, &label, v.voxels.data()), 1);
    EXPECT_EQ(v.voxels, before) << z;
  }
  EXPECT_EQ(propagate_label_from_slice(v.size, 1, kLimits, &label, nullptr), -1);
}

// The limits are inclusive, as float thresholds on counts: a region whose
// overlap is exactly 0.25 of the reference (the seed tool) or exactly 0.25 of
// its size (the slice tool), or whose size sits exactly on a size limit, is
// taken; one voxel less overlap is not. The reference is the 16 voxels x, y in
// 0..3 of slice 0; the region of bit 2 lies in slice 1.
TEST(PropagateLabel, LimitsAreReachedByEquality) {
  struct Case {
    const char* name;
    bool from_seed;
    float limits[3];
    int x0, x1, y0, y1;
    bool taken;
  } cases[] = {
      {"seed: overlap 4 = 0.25 r", true, {0.5f, 2.0f, 0.25f}, 0, 3, 3, 6, true},
      {"seed: overlap 3 < 0.25 r", true, {0.5f, 2.0f, 0.25f}, 1, 4, 3, 6, false},
      {"seed: size 4 = 0.25 r", true, {0.25f, 2.0f, 0.25f}, 0, 3, 0, 0, true},
      {"seed: size 20 = 1.25 r", true, {0.5f, 1.25f, 0.25f}, 0, 4, 0, 3, true},
      {"slice: overlap 4 of 16 = 0.25", false, {0.5f, 2.0f, 0.25f}, 0, 3, 3, 6, true},
      {"slice: overlap 3 of 16 < 0.25", false, {0.5f, 2.0f, 0.25f}, 1, 4, 3, 6, false},
      {"slice: size 4 = 0.25 r", false, {0.25f, 2.0f, 0.25f}, 0, 3, 0, 0, true},
      {"slice: size 20 = 1.25 r", false, {0.5f, 1.25f, 0.25f}, 0, 4, 0, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Labels v({8, 8, 2});
    const uint8_t label = 8;
    v.paint(0, 0, 3, 0, 3, c.from_seed ? 1 : label);
    v.paint(1, c.x0, c.x1, c.y0, c.y1, 2);
    const int size = (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1);
    if (c.from_seed)
      ASSERT_EQ(propagate_label_from_seed(v.size, 0, 0, 0, c.limits, &label, v.voxels.data()), 1);
    else
      ASSERT_EQ(propagate_label_from_slice(v.size, 0, c.limits, &label, v.voxels.data()), 1);
    EXPECT_EQ(v.count(0, label), 16);
    EXPECT_EQ(v.count(1, label), c.taken ? size : 0);
  }
}

}  // namespace
}  // namespace qv
