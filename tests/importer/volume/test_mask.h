// Small voxel masks for the mask-file and fill tests: random packed bits
// with their coordinates, voxel access worked out from the layout's
// definition (bit 0x80 >> (x mod 8) of byte (z ny + y) row_bytes + x / 8),
// and the outputs of one mask-file read.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "importer/volume/masks/xyz_file.h"
#include "kernel/core/records.h"

namespace qv::test {

struct TestMask {
  VolumeSizeData size{};
  int32_t row_bytes = 0;
  std::vector<double> x, y, z;
  std::vector<uint8_t> bits;

  explicit TestMask(VolumeSizeData s) : size(s), row_bytes((s.nx + 7) / 8) {
    for (int i = 0; i < s.nx; ++i) x.push_back(0.5 * i - 1.25);
    for (int i = 0; i < s.ny; ++i) y.push_back(100.0 + 0.75 * i);
    for (int i = 0; i < s.nz; ++i) z.push_back(-3.0 + 1.5 * i);
    bits.assign(static_cast<std::size_t>(row_bytes) * s.ny * s.nz, 0);
  }

  std::size_t byte_of(int vx, int vy, int vz) const {
    return (static_cast<std::size_t>(vz) * size.ny + vy) * row_bytes + vx / 8;
  }
  bool at(int vx, int vy, int vz) const { return bits[byte_of(vx, vy, vz)] & (0x80 >> (vx % 8)); }
  void set(int vx, int vy, int vz, bool on = true) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (vx % 8));
    if (on) bits[byte_of(vx, vy, vz)] |= bit;
    else bits[byte_of(vx, vy, vz)] &= static_cast<uint8_t>(~bit);
  }

  // Sets each voxel with probability `density`.
  TestMask& randomise(unsigned seed, double density = 0.5) {
    std::mt19937 random(seed);
    std::bernoulli_distribution pick(density);
    for (int vz = 0; vz < size.nz; ++vz)
      for (int vy = 0; vy < size.ny; ++vy)
        for (int vx = 0; vx < size.nx; ++vx) set(vx, vy, vz, pick(random));
    return *this;
  }

  // One byte per voxel, 1 where set.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out;
    for (int vz = 0; vz < size.nz; ++vz)
      for (int vy = 0; vy < size.ny; ++vy)
        for (int vx = 0; vx < size.nx; ++vx) out.push_back(at(vx, vy, vz) ? 1 : 0);
    return out;
  }
};

// The outputs of one read, freed on the way out.
struct ReadMask {
  VolumeSizeData size{-1, -1, -1};
  MaskSizeData mask{-1, -1, -1};
  int32_t value = -1;
  double *x = nullptr, *y = nullptr, *z = nullptr;
  uint8_t* bits = nullptr;

  int read(const std::string& path) { return read_xyz_file(path, size, mask, value, x, y, z, bits); }
  bool all_null() const { return !x && !y && !z && !bits; }
  ~ReadMask() {
    delete[] x;
    delete[] y;
    delete[] z;
    delete[] bits;
  }
};

}  // namespace qv::test
