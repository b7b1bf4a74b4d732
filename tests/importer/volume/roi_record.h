// A region mask record (RoiMaskData) for the builder tests: a copy of a test
// mask, released on the way out like any record a builder hands over, with
// bit and occupancy access worked out from the layout.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "importer/volume/regions/roi_mask_bits.h"
#include "importer/volume/test_mask.h"

namespace qv::test {

struct Record {
  RoiMaskData data;
  explicit Record(const TestMask& m, uint8_t label = 4) {
    data = cleared_roi_mask(label);
    data.nx = m.size.nx, data.ny = m.size.ny, data.nz = m.size.nz;
    data.row_bytes = m.row_bytes, data.mask_rows = m.size.ny, data.mask_slices = m.size.nz;
    data.x_coords = copy(m.x);
    data.y_coords = copy(m.y);
    data.z_coords = copy(m.z);
    data.bits = copy(m.bits);
  }
  Record() : data(cleared_roi_mask(0)) {}
  ~Record() { free_roi_mask(data); }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  template <class T>
  static T* copy(const std::vector<T>& v) {
    T* out = new T[v.size()];
    std::copy(v.begin(), v.end(), out);
    return out;
  }
  bool bit(int x, int y, int z) const {
    return data.bits[(static_cast<std::size_t>(z) * data.mask_rows + y) * data.row_bytes + x / 8] & (0x80 >> (x % 8));
  }
  float fraction(int x, int y, int z) const {
    const std::size_t voxel = x + static_cast<std::size_t>(data.nx) * (y + static_cast<std::size_t>(data.ny) * z);
    float v;
    std::memcpy(&v, data.bits + 4 * voxel, 4);
    return v;
  }
};

// A builder's output as it stands after a failure or an empty input.
inline void expect_cleared(const RoiMaskData& m, uint8_t label) {
  EXPECT_STREQ(m.magic, "ROI6.0");
  EXPECT_EQ(m.nx, 0);
  EXPECT_EQ(m.nz, 0);
  EXPECT_EQ(m.row_bytes, 0);
  EXPECT_EQ(m.mask_slices, 0);
  EXPECT_EQ(m.bits, nullptr);
  EXPECT_EQ(m.x_coords, nullptr);
  EXPECT_EQ(m.label, label);
}

}  // namespace qv::test
