#include "importer/volume/fills/mask_morphology.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/python_oracle.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

// scipy's binary dilation and erosion with the 6-neighbour structure, each
// allowed to change only the interior voxels: the closing (dilation first)
// or the opening of each case "kind nx ny nz voxels..." (kind 0 closing,
// 1 opening).
const char* const kOracle = R"(
import sys
import numpy as np
from scipy import ndimage

tokens = open(sys.argv[1]).read().split()
pos, answers = 0, []
cross = ndimage.generate_binary_structure(3, 1)
while pos < len(tokens):
    kind, nx, ny, nz = (int(s) for s in tokens[pos:pos + 4])
    pos += 4
    v = np.array(tokens[pos:pos + nx * ny * nz], dtype=np.int64).reshape(nz, ny, nx) & 1
    pos += nx * ny * nz
    inside = np.zeros(v.shape, bool)
    inside[1:-1, 1:-1, 1:-1] = True
    steps = [ndimage.binary_dilation, ndimage.binary_erosion]
    if kind == 1:
        steps.reverse()
    for step in steps:
        v = np.where(inside, step(v, structure=cross, border_value=0), v).astype(np.int64)
    answers.extend(str(int(a)) for a in v.ravel())
open(sys.argv[2], 'w').write(' '.join(answers))
)";

std::vector<uint8_t> random_mask(const VolumeSizeData& s, unsigned seed, double density) {
  std::mt19937 random(seed);
  std::bernoulli_distribution pick(density);
  std::vector<uint8_t> v(static_cast<std::size_t>(s.nx) * s.ny * s.nz);
  for (uint8_t& x : v) x = pick(random) ? 1 : 0;
  return v;
}

TEST(MaskMorphology, ClosingInMemoryAndOpeningOfAWorkFileMatchScipy) {
  struct Case {
    VolumeSizeData size;
    unsigned seed;
    double density;
  };
  const Case cases[] = {{{7, 6, 5}, 1, 0.5}, {{9, 8, 7}, 2, 0.3}, {{9, 8, 7}, 3, 0.75}, {{5, 3, 4}, 4, 0.5}};
  std::string input;
  std::vector<std::vector<uint8_t>> got;
  test::TempFolder dir;
  for (const Case& c : cases)
    for (int kind : {0, 1}) {
      std::vector<uint8_t> v = random_mask(c.size, c.seed, c.density);
      test::append_numbers(input, {kind, c.size.nx, c.size.ny, c.size.nz});
      test::append_numbers(input, std::vector<int>(v.begin(), v.end()));
      if (kind == 0) {
        close_mask_volume(c.size, v.data());
      } else {
        const std::string path = dir.write("work.tmp", v);
        EXPECT_EQ(open_mask_work_file(path, c.size), 1);
        const std::string bytes = test::read_bytes(path);
        v.assign(bytes.begin(), bytes.end());
      }
      got.push_back(v);
    }
  const std::vector<double> expected = test::run_python_oracle(kOracle, input);
  std::size_t at = 0;
  for (std::size_t k = 0; k < got.size(); ++k)
    for (std::size_t i = 0; i < got[k].size(); ++i, ++at) {
      ASSERT_LT(at, expected.size());
      ASSERT_EQ(got[k][i], expected[at]) << "case " << k << " voxel " << i;
    }
  EXPECT_EQ(at, expected.size());
}

// The centre of a 5 x 5 x 5 volume: dilation sets its six face neighbours
// and erosion clears them again; voxels on the border never change.
TEST(MaskMorphology, ClosingALoneVoxelKeepsItAndLeavesTheBorder) {
  const VolumeSizeData s{5, 5, 5};
  std::vector<uint8_t> v(125, 0);
  v[62] = 1;                     // (2, 2, 2)
  v[0] = v[124] = v[2 + 5 * 2] = 1;  // border voxels
  const std::vector<uint8_t> before = v;
  close_mask_volume(s, v.data());
  EXPECT_EQ(v, before);
}

// A byte with bit 7 already set counts as marked: the first conversion
// makes it 1. Voxels the passes do not mark keep their other bits.
TEST(MaskMorphology, ClosingTakesEarlierMarksAsMarks) {
  const VolumeSizeData s{4, 4, 4};
  std::vector<uint8_t> v(64, 0);
  v[0] = 0x82;   // a border voxel
  v[21] = 0x80;  // (1, 1, 1), alone: marked, then 1, then eroded to 0
  v[63] = 5;     // bits 0 and 2 on the border: never marked
  close_mask_volume(s, v.data());
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[21], 0);
  EXPECT_EQ(v[63], 5);
}

TEST(MaskMorphology, OpeningRefusesAWorkFileItCannotReadWhole) {
  test::TempFolder dir;
  const VolumeSizeData s{4, 4, 4};
  const std::string short_file = dir.write("short.tmp", std::string(63, '\x01'));
  EXPECT_EQ(open_mask_work_file(short_file, s), -1);
  EXPECT_EQ(open_mask_work_file(dir.file("none.tmp"), s), -1);
  EXPECT_EQ(open_mask_work_file(short_file, {4, 0, 4}), -1);
  // Two slices have no interior: nothing to do.
  const std::string thin = dir.write("thin.tmp", std::string(32, '\x01'));
  EXPECT_EQ(open_mask_work_file(thin, {4, 4, 2}), 1);
  EXPECT_EQ(test::read_bytes(thin), std::string(32, '\x01'));
}

}  // namespace
}  // namespace qv
