// The volume filters against scipy.ndimage on small volumes: the Gaussian
// weights from their formula, the Laplacians as correlations with their
// kernels, and the majority filter's neighbourhoods as scipy's binary
// structures of connectivity 1, 2 and 3 (visited in place, in storage
// order, as the filter is defined). One Python start answers each table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "importer/volume/filters/gaussian_smoothing.h"
#include "importer/volume/filters/majority_filter.h"
#include "importer/volume/filters/volume_laplacians.h"
#include "support/python_oracle.h"

namespace qv {
namespace {

// Reads the cases "kind type nx ny nz voxels..." and writes each expected
// volume. Arrays are (z, y, x); the interior with margin m is
// [m:nz-m, m:ny-m, m:nx-m].
const char* const kOracle = R"(
import sys
import numpy as np
from scipy import ndimage

def interior(a, m):
    return tuple(slice(m, n - m) for n in a.shape)

def gaussian(v, t):
    r, sigma = (1, 0.7) if t == 1 else (2, 1.4)
    d = np.arange(-r, r + 1)
    z, y, x = np.meshgrid(d, d, d, indexing='ij')
    w = np.exp(-(x * x + y * y + z * z) / (2 * sigma * sigma))
    w = np.round(w / w.sum(), 6).astype(np.float32).astype(np.float64)
    out = v.copy()
    out[interior(v, r)] = ndimage.correlate(v, w, mode='constant')[interior(v, r)]
    return out

def majority(v, t):
    vol = v.astype(np.int64)
    if t == 0:
        return (vol & 1).astype(np.float64)
    foot = ndimage.generate_binary_structure(3, t)
    more_than = {1: 3, 2: 9, 3: 13}[t]
    nz, ny, nx = vol.shape
    for z in range(1, nz - 1):
        for y in range(1, ny - 1):
            for x in range(1, nx - 1):
                if (vol[z - 1:z + 2, y - 1:y + 2, x - 1:x + 2] & 1)[foot].sum() > more_than:
                    vol[z, y, x] = 3
    return (vol == 3).astype(np.float64)

def blocks(size, centres, inner, centre_weight):
    k = np.zeros((size,) * 3)
    c = size // 2
    for offset in centres:
        lo = [c + o - inner for o in offset]
        k[lo[0]:lo[0] + 2 * inner + 1, lo[1]:lo[1] + 2 * inner + 1, lo[2]:lo[2] + 2 * inner + 1] += 1
    k[c - inner:c + inner + 1, c - inner:c + inner + 1, c - inner:c + inner + 1] -= centre_weight
    return k

def laplacian(v, t):
    if t == 4:
        axes = [(3, 0, 0), (-3, 0, 0), (0, 3, 0), (0, -3, 0), (0, 0, 3), (0, 0, -3)]
        k, m = blocks(9, axes, 1, 6), 4
    else:
        k = ndimage.generate_binary_structure(3, t).astype(np.float64)
        k[1, 1, 1] = -(k.sum() - 1)
        m = 1
    out = np.zeros_like(v)
    out[interior(v, m)] = ndimage.correlate(v, k, mode='constant')[interior(v, m)]
    return out

def plane_kernel(t, normal):
    # normal is the array axis held constant; the plane spans the other two.
    if t == 3:
        k, c, half, far, centre = np.zeros((9, 9, 9)), 4, 1, 3, 4
    else:
        k, c, half, far, centre = np.zeros((3, 3, 3)), 1, 0, 1, 4 if t == 1 else 8
    span = [a for a in range(3) if a != normal]
    def put(du, dv, weight):
        for a in range(-half, half + 1):
            for b in range(-half, half + 1):
                i = [c, c, c]
                i[span[0]] += du + a
                i[span[1]] += dv + b
                k[tuple(i)] += weight
    if t == 2:
        for du in (-1, 0, 1):
            for dv in (-1, 0, 1):
                put(du, dv, 1)
    else:
        for du, dv in ((far, 0), (-far, 0), (0, far), (0, -far)):
            put(du, dv, 1)
    put(0, 0, -centre - (1 if t == 2 else 0))
    return k, (4 if t == 3 else 1)

def plane_extreme(v, t):
    ls = []
    for normal in (2, 1, 0):
        k, m = plane_kernel(t, normal)
        ls.append(ndimage.correlate(v, k, mode='constant'))
    s = np.sort(np.stack(ls), axis=0)
    chosen = np.where(s[1] >= 0, s[2], s[0])
    out = v.copy()
    out[interior(v, m)] = chosen[interior(v, m)]
    return out

kinds = [gaussian, majority, laplacian, plane_extreme]
tokens = open(sys.argv[1]).read().split()
pos, answers = 0, []
while pos < len(tokens):
    kind, t, nx, ny, nz = (int(s) for s in tokens[pos:pos + 5])
    pos += 5
    v = np.array(tokens[pos:pos + nx * ny * nz], dtype=np.float64).reshape(nz, ny, nx)
    pos += nx * ny * nz
    answers.extend(repr(float(a)) for a in kinds[kind](v, t).ravel())
open(sys.argv[2], 'w').write(' '.join(answers))
)";

enum Kind { kGaussian, kMajority, kLaplacian, kPlaneExtreme };

struct Case {
  Kind kind;
  int type;
  VolumeSizeData size;
  std::vector<float> input;
  double tolerance;  // 0: exact
  std::vector<float> got;
};

std::vector<float> random_volume(const VolumeSizeData& s, unsigned seed, int lo, int hi, bool integers) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> any(static_cast<float>(lo), static_cast<float>(hi));
  std::uniform_int_distribution<int> whole(lo, hi);
  std::vector<float> v(static_cast<std::size_t>(s.nx) * s.ny * s.nz);
  for (float& x : v) x = integers ? static_cast<float>(whole(random)) : any(random);
  return v;
}

// Runs every case through the library and the oracle and compares them.
void check_against_oracle(std::vector<Case>& cases) {
  std::string input;
  for (Case& c : cases) {
    test::append_numbers(input, {static_cast<int>(c.kind), c.type, c.size.nx, c.size.ny, c.size.nz});
    test::append_numbers(input, c.input);
    c.got.assign(c.input.size(), -12345.0f);
    switch (c.kind) {
      case kGaussian: smooth_volume_gaussian(c.size, c.type, c.input.data(), c.got.data()); break;
      case kLaplacian: laplacian_volume(c.size, c.type, c.input.data(), c.got.data()); break;
      case kPlaneExtreme: plane_laplacian_extreme(c.size, c.type, c.input.data(), c.got.data()); break;
      case kMajority: {
        std::vector<uint8_t> bytes(c.input.begin(), c.input.end());
        majority_filter_mask(c.size, c.type, bytes.data());
        c.got.assign(bytes.begin(), bytes.end());
        break;
      }
    }
  }
  const std::vector<double> expected = test::run_python_oracle(kOracle, input);
  std::size_t at = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " type " << c.type);
    ASSERT_LE(at + c.got.size(), expected.size());
    for (std::size_t i = 0; i < c.got.size(); ++i, ++at) {
      if (c.tolerance == 0) {
        ASSERT_EQ(c.got[i], static_cast<float>(expected[at])) << "voxel " << i;
      } else {
        ASSERT_NEAR(c.got[i], expected[at], c.tolerance) << "voxel " << i;
      }
    }
  }
  EXPECT_EQ(at, expected.size());
}

std::vector<float> impulse(const VolumeSizeData& s) {
  std::vector<float> v(static_cast<std::size_t>(s.nx) * s.ny * s.nz, 0.0f);
  v[v.size() / 2] = 1.0f;
  return v;
}

// The weights of an impulse come out exactly as the formula rounds them; on
// random volumes only float rounding separates the sums.
TEST(VolumeFiltersOracle, GaussianSmoothingMatchesTheRoundedFormula) {
  const VolumeSizeData small{5, 5, 5}, large{9, 9, 9}, odd{8, 7, 6};
  std::vector<Case> cases = {
      {kGaussian, 1, small, impulse(small), 0, {}},
      {kGaussian, 2, large, impulse(large), 0, {}},
      {kGaussian, 1, odd, random_volume(odd, 1, 0, 1, false), 2e-6, {}},
      {kGaussian, 2, odd, random_volume(odd, 2, 0, 1, false), 2e-6, {}},
      {kGaussian, 2, {4, 9, 9}, random_volume({4, 9, 9}, 3, 0, 1, false), 0, {}},  // no interior: a copy
  };
  check_against_oracle(cases);
}

TEST(VolumeFiltersOracle, OtherGaussianTypesCopyTheVolume) {
  const VolumeSizeData s{5, 4, 5};
  const std::vector<float> in = random_volume(s, 4, -5, 5, false);
  for (int type : {0, 3, -1}) {
    std::vector<float> out(in.size(), 0.0f);
    smooth_volume_gaussian(s, type, in.data(), out.data());
    EXPECT_EQ(out, in) << type;
  }
}

// Integer-valued volumes keep every sum exact in float and in double.
TEST(VolumeFiltersOracle, LaplaciansMatchTheirKernels) {
  const VolumeSizeData s{7, 6, 5}, wide{12, 11, 10};
  std::vector<Case> cases;
  for (int type : {1, 2, 3}) cases.push_back({kLaplacian, type, s, random_volume(s, 10 + type, -50, 50, true), 0, {}});
  cases.push_back({kLaplacian, 4, wide, random_volume(wide, 14, -50, 50, true), 0, {}});
  for (int type : {1, 2}) cases.push_back({kPlaneExtreme, type, s, random_volume(s, 20 + type, -50, 50, true), 0, {}});
  cases.push_back({kPlaneExtreme, 3, wide, random_volume(wide, 23, -50, 50, true), 0, {}});
  // Few distinct values, so that the middle plane Laplacian is often 0.
  cases.push_back({kPlaneExtreme, 1, s, random_volume(s, 24, 0, 1, true), 0, {}});
  check_against_oracle(cases);
}

TEST(VolumeFiltersOracle, MajorityFilterCountsScipysNeighbourhoodsInPlace) {
  const VolumeSizeData s{7, 6, 6};
  std::vector<Case> cases;
  for (int type : {0, 1, 2, 3})
    for (unsigned seed : {1u, 2u}) {
      // Values 0..3: bit 0 is the mask, and a 3 already in place stays set.
      cases.push_back({kMajority, type, s, random_volume(s, 30 + seed + 10 * type, 0, 3, true), 0, {}});
    }
  check_against_oracle(cases);
}

TEST(VolumeFilters, MajorityFilterKeepsASolidCubesInsideAndClearsTheBorder) {
  const VolumeSizeData s{6, 6, 6};
  std::vector<uint8_t> volume(216, 1);
  majority_filter_mask(s, 1, volume.data());
  for (int z = 0; z < 6; ++z)
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool inside = x > 0 && x < 5 && y > 0 && y < 5 && z > 0 && z < 5;
        ASSERT_EQ(volume[x + 6 * (y + 6 * z)], inside ? 1 : 0) << x << " " << y << " " << z;
      }
}

// A voxel marked earlier in the visit counts as set for the voxels after it:
// (2, 1, 1) has only three set neighbours of its own, but (1, 1, 1) before
// it turns from clear to set.
TEST(VolumeFilters, MajorityFilterMarksCountForTheVoxelsVisitedAfter) {
  const VolumeSizeData s{4, 3, 3};
  std::vector<uint8_t> volume(36, 0);
  auto at = [&](int x, int y, int z) -> uint8_t& { return volume[x + 4 * (y + 3 * z)]; };
  at(0, 1, 1) = at(1, 0, 1) = at(1, 2, 1) = at(1, 1, 0) = 1;  // four neighbours of (1, 1, 1)
  at(2, 0, 1) = at(2, 2, 1) = at(3, 1, 1) = 1;                // three of (2, 1, 1)
  majority_filter_mask(s, 1, volume.data());
  EXPECT_EQ(at(1, 1, 1), 1);
  EXPECT_EQ(at(2, 1, 1), 1);
  EXPECT_EQ(at(0, 1, 1), 0) << "border voxels end clear";
}

TEST(VolumeFilters, PlaneLaplacianExtremePicksByTheMiddleValue) {
  // Around a centre of 0, the x neighbours sum to a, y to b and z to c; the
  // planes x, y, z = const give b + c, a + c and a + b: {-2, 1, 5},
  // {-2, -1, 5} and {-2, 0, 5} (a middle value of 0 counts as not below).
  struct Case {
    float a, b, c;
    float expected;
  };
  for (const Case& k : {Case{4, 1, -3, 5}, Case{3, 2, -4, -2}, Case{3.5f, 1.5f, -3.5f, 5}}) {
    std::vector<float> volume(27, 0.0f), out(27);
    volume[12] = volume[14] = k.a / 2;  // (0, 1, 1), (2, 1, 1)
    volume[10] = volume[16] = k.b / 2;  // (1, 0, 1), (1, 2, 1)
    volume[4] = volume[22] = k.c / 2;   // (1, 1, 0), (1, 1, 2)
    plane_laplacian_extreme({3, 3, 3}, 1, volume.data(), out.data());
    EXPECT_EQ(out[13], k.expected);
    EXPECT_EQ(out[0], volume[0]) << "border voxels keep the input";
  }
}

TEST(VolumeFilters, UnknownLaplacianTypesGiveZerosAndACopy) {
  const VolumeSizeData s{5, 5, 5};
  const std::vector<float> in = random_volume(s, 40, 1, 9, true);
  std::vector<float> out(in.size(), 7.0f);
  laplacian_volume(s, 5, in.data(), out.data());
  EXPECT_EQ(out, std::vector<float>(in.size(), 0.0f));
  plane_laplacian_extreme(s, 0, in.data(), out.data());
  EXPECT_EQ(out, in);
}

}  // namespace
}  // namespace qv
