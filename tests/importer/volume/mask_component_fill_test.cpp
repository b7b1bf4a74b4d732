#include "importer/volume/fills/mask_component_fill.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "importer/volume/fills/mask_morphology.h"
#include "importer/volume/flood_oracle.h"
#include "importer/volume/masks/work_file.h"
#include "importer/volume/test_mask.h"
#include "platform/files/file_group.h"
#include "platform/files/held_files.h"
#include "support/child_run.h"
#include "support/file_size_limit.h"
#include "support/nested_project_write.h"
#include "support/rename_fault.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TestMask;

class MaskComponentFill : public testing::Test {
 protected:
  test::TempFolder dir;
  std::string path = dir.file("mask.xyz");

  int fill(const TestMask& m, int open_first, int x, int y, int z, int32_t header_value = 31) {
    return fill_mask_component_file(m.bits.data(), m.size, {m.row_bytes, m.size.ny, m.size.nz}, header_value,
                                    m.x.data(), m.y.data(), m.z.data(), open_first, x, y, z, path);
  }

  // The mask file read back as one byte per voxel, after checking that it
  // carries the input's sizes, coordinates and the header value.
  std::vector<uint8_t> written(const TestMask& m, int32_t header_value = 31) {
    test::ReadMask got;
    EXPECT_EQ(got.read(path), 1);
    if (!got.bits) return {};
    EXPECT_EQ(got.value, header_value);
    EXPECT_EQ(got.size.nx, m.size.nx);
    EXPECT_EQ(got.size.nz, m.size.nz);
    EXPECT_EQ(std::vector<double>(got.z, got.z + m.size.nz), m.z);
    TestMask out(m.size);
    out.bits.assign(got.bits, got.bits + out.bits.size());
    return out.bytes();
  }

  // The mask's voxels after the opening of a work file.
  std::vector<uint8_t> opened(const TestMask& m) {
    const std::string work = dir.file("opened.raw");
    const uint8_t one = 1;
    EXPECT_EQ(unpack_mask_to_work_file(m.size, {m.row_bytes, m.size.ny, m.size.nz}, m.bits.data(), &one, work), 1);
    EXPECT_EQ(open_mask_work_file(work, m.size), 1);
    const std::string bytes = test::read_bytes(work);
    std::remove(work.c_str());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
};

// Random masks against the brute-force component of the set voxels, from
// seeds in every slice; nothing but the mask is left in the folder.
TEST_F(MaskComponentFill, KeepsTheFaceConnectedComponentOfTheSeed) {
  struct Case {
    VolumeSizeData size;
    unsigned seed;
    double density;
  };
  const Case cases[] = {{{19, 7, 9}, 1, 0.55}, {{8, 9, 6}, 2, 0.45}, {{5, 4, 1}, 3, 0.6}, {{1, 6, 5}, 4, 0.7}};
  for (const Case& c : cases) {
    const TestMask m = TestMask(c.size).randomise(c.seed, c.density);
    const std::vector<uint8_t> voxels = m.bytes();
    std::mt19937 random(c.seed);
    for (int z = 0; z < c.size.nz; ++z) {
      int x = 0, y = 0;
      do {
        x = static_cast<int>(random() % c.size.nx), y = static_cast<int>(random() % c.size.ny);
      } while (!m.at(x, y, z) && random() % 50 != 0);
      if (!m.at(x, y, z)) continue;
      SCOPED_TRACE(testing::Message() << "case " << c.seed << " seed " << x << " " << y << " " << z);
      ASSERT_EQ(fill(m, 0, x, y, z), 1);
      EXPECT_EQ(written(m), test::face_component(c.size, voxels, x, y, z));
      EXPECT_EQ(dir.names(), std::vector<std::string>{"mask.xyz"});
    }
  }
}

// What the fill keeps, by brute force over one byte per voxel (1 set, 0
// clear): from a set seed, its face-connected component of set voxels; from
// a clear seed (cleared by the opening), the 4-connected clear region of
// its slice, and the set voxels face-connected to a set voxel just above or
// below that region.
std::vector<uint8_t> kept_voxels(const VolumeSizeData& s, const std::vector<uint8_t>& voxels, int x, int y, int z) {
  auto index = [&](int vx, int vy, int vz) { return vx + static_cast<std::size_t>(s.nx) * (vy + s.ny * vz); };
  if (voxels[index(x, y, z)]) return test::face_component(s, voxels, x, y, z);
  const std::size_t plane = static_cast<std::size_t>(s.nx) * s.ny;
  const std::vector<uint8_t> slice(voxels.begin() + plane * z, voxels.begin() + plane * (z + 1));
  const std::vector<uint8_t> region = test::face_component({s.nx, s.ny, 1}, slice, x, y, 0);
  std::vector<uint8_t> kept(voxels.size(), 0);
  for (std::size_t p = 0; p < plane; ++p) {
    if (!region[p]) continue;
    kept[plane * z + p] = 1;
    for (const int nz : {z - 1, z + 1}) {
      const std::size_t q = plane * nz + p;
      if (nz < 0 || nz >= s.nz || !voxels[q] || kept[q]) continue;
      const std::vector<uint8_t> reached =
          test::face_component(s, voxels, static_cast<int>(p % s.nx), static_cast<int>(p / s.nx), nz);
      for (std::size_t i = 0; i < kept.size(); ++i) kept[i] |= reached[i];
    }
  }
  return kept;
}

// Masks that exercise the sweeps against the brute-force fill: a sphere with specks around it; a thin
// path that climbs diagonally through the slices beside a parallel one it
// must not reach; columns joined alternately at the top and the bottom
// slice, which take a cycle of sweeps per turn; random masks whose rows
// end inside a byte or a word; one and two slices. Each is filled with and
// without the opening, from set voxels of several slices (with the opening
// some seeds are cleared and their clear region is filled).
TEST_F(MaskComponentFill, KeepsWhatTheBruteForceFillKeepsWithAndWithoutTheOpening) {
  struct Case {
    const char* name;
    TestMask mask;
  };
  std::vector<Case> cases;
  {
    TestMask m({21, 19, 17});
    std::mt19937 random(9);
    for (int z = 0; z < 17; ++z)
      for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 21; ++x) {
          const double dx = (x - 10) / 8.0, dy = (y - 9) / 7.0, dz = (z - 8) / 7.0;
          if (dx * dx + dy * dy + dz * dz <= 1.0 || random() % 40 == 0) m.set(x, y, z);
        }
    cases.push_back({"sphere", m});
  }
  {
    TestMask m({70, 12, 10});
    for (int k = 0; k < 9; ++k)
      for (const int offset : {0, 2}) {
        m.set(7 * k, offset, k);
        for (int x = 7 * k; x <= 7 * k + 7 && x < 70; ++x) m.set(x, offset, k + 1);
      }
    cases.push_back({"diagonal paths", m});
  }
  {
    TestMask m({9, 3, 8});
    for (int z = 0; z < 8; ++z)
      for (const int x : {1, 3, 5, 7}) m.set(x, 1, z);
    for (const auto& [x, z] : {std::pair{2, 7}, std::pair{4, 0}, std::pair{6, 7}}) m.set(x, 1, z);
    cases.push_back({"joined columns", m});
  }
  cases.push_back({"random 65", TestMask({65, 9, 7}).randomise(21, 0.62)});
  cases.push_back({"random 13", TestMask({13, 11, 6}).randomise(22, 0.7)});
  cases.push_back({"one slice", TestMask({30, 8, 1}).randomise(23, 0.6)});
  cases.push_back({"two slices", TestMask({12, 9, 2}).randomise(24, 0.6)});

  for (const Case& c : cases) {
    const std::vector<uint8_t> open = opened(c.mask);
    std::mt19937 random(5);
    for (int round = 0; round < 8; ++round) {
      const VolumeSizeData& s = c.mask.size;
      int x = 0, y = 0, z = 0, tries = 0;
      do {
        x = static_cast<int>(random() % s.nx), y = static_cast<int>(random() % s.ny);
        z = static_cast<int>(random() % s.nz);
      } while (!c.mask.at(x, y, z) && ++tries < 10000);
      ASSERT_TRUE(c.mask.at(x, y, z));
      for (const int open_first : {0, 1}) {
        SCOPED_TRACE(testing::Message() << c.name << " open " << open_first << " seed " << x << " " << y << " " << z);
        ASSERT_EQ(fill(c.mask, open_first, x, y, z), 1);
        EXPECT_EQ(written(c.mask), kept_voxels(s, open_first ? open : c.mask.bytes(), x, y, z));
      }
    }
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"mask.xyz"});
}

// Two blobs: the fill keeps the one that holds the seed, and the opening
// first cuts the bridge of three voxels that joins them.
TEST_F(MaskComponentFill, OpeningFirstCutsThinBridges) {
  TestMask m({12, 7, 7});
  for (int z = 1; z <= 5; ++z)
    for (int y = 1; y <= 5; ++y)
      for (int x = 0; x <= 11; ++x)
        if (x <= 3 || x >= 7 || (y == 3 && z == 3)) m.set(x, y, z);
  const std::vector<uint8_t> voxels = m.bytes();
  ASSERT_EQ(fill(m, 0, 2, 2, 2), 1);
  EXPECT_EQ(written(m), voxels);  // the bridge joins them

  const std::vector<uint8_t> open = opened(m);
  ASSERT_EQ(open[5 + 12 * (3 + 7 * 3)], 0);  // the bridge is cut
  ASSERT_EQ(fill(m, 1, 2, 2, 2), 1);
  EXPECT_EQ(written(m), test::face_component(m.size, open, 2, 2, 2));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"mask.xyz"});
}

// A lone set voxel does not survive the opening: the slice fill then starts
// from the cleared seed and takes the clear region around it, here its
// whole slice.
TEST_F(MaskComponentFill, ASeedClearedByTheOpeningFillsTheClearRegionOfItsSlice) {
  TestMask m({6, 5, 5});
  m.set(2, 2, 2);
  ASSERT_EQ(fill(m, 1, 2, 2, 2), 1);
  const std::vector<uint8_t> got = written(m);
  for (int z = 0; z < 5; ++z)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(got[x + 6 * (y + 5 * z)], z == 2 ? 1 : 0) << x << " " << y << " " << z;
}

TEST_F(MaskComponentFill, ASeedOnAClearBitOrOutsideWritesNothing) {
  const TestMask m = TestMask({9, 4, 3}).randomise(5);
  int x = 0;
  while (x < 8 && m.at(x, 1, 1)) ++x;
  ASSERT_FALSE(m.at(x, 1, 1));
  dir.write("mask.xyz", "old");
  EXPECT_EQ(fill(m, 0, x, 1, 1), 0);
  // Outside seeds, with every byte around the mask's own set: a seed let
  // through would find its bit set and fill.
  const std::size_t slice_bytes = static_cast<std::size_t>(m.row_bytes) * m.size.ny;
  std::vector<uint8_t> framed((m.size.nz + 2) * slice_bytes, 0xFF);
  for (const auto& s : {std::array{-1, 0, 0}, std::array{9, 0, 0}, std::array{0, -1, 0}, std::array{0, 4, 0},
                        std::array{0, 0, -1}, std::array{0, 0, 3}}) {
    SCOPED_TRACE(testing::Message() << "seed " << s[0] << " " << s[1] << " " << s[2]);
    EXPECT_EQ(fill_mask_component_file(framed.data() + slice_bytes, m.size, {m.row_bytes, m.size.ny, m.size.nz}, 31,
                                       m.x.data(), m.y.data(), m.z.data(), 0, s[0], s[1], s[2], path),
              0);
  }
  EXPECT_EQ(test::read_bytes(path), "old");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"mask.xyz"});
}

// Failures leave the old mask byte for byte and no work file behind: a
// work file that cannot grow, a mask file that cannot be written whole, a
// folder that does not exist, and a mask size that is not the volume's.
TEST_F(MaskComponentFill, FailuresKeepTheOldMaskAndRemoveTheWorkFile) {
  TestMask m({8, 8, 8});
  for (int z = 0; z < 8; ++z)
    for (int y = 0; y < 8; ++y) m.set(3, y, z);
  dir.write("mask.xyz", "old");
  {
    test::FileSizeLimit limit(200);  // the work file needs 512 bytes, 1024 with the opened mask
    EXPECT_EQ(fill(m, 0, 3, 3, 3), -1);
    EXPECT_EQ(fill(m, 1, 3, 3, 3), -1);
  }
  TestMask small({3, 3, 3});
  small.set(1, 1, 1);
  {
    test::FileSizeLimit limit(64);  // the work file needs 48, the mask file 117
    EXPECT_EQ(fill(small, 0, 1, 1, 1), -1);
  }
  EXPECT_EQ(test::read_bytes(path), "old");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"mask.xyz"});

  EXPECT_EQ(fill_mask_component_file(m.bits.data(), m.size, {2, 8, 8}, 0, m.x.data(), m.y.data(), m.z.data(), 0, 3, 3,
                                     3, path),
            -1);
  EXPECT_EQ(
      fill_mask_component_file(m.bits.data(), m.size, {1, 8, 8}, 0, m.x.data(), m.y.data(), nullptr, 0, 3, 3, 3, path),
      -1);
  path = dir.file("missing/mask.xyz");
  EXPECT_EQ(fill(m, 0, 3, 3, 3), -1);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"mask.xyz"});
}

// A fill killed as it was about to put the new mask in place leaves its
// work file and the staged mask; the next fill of that mask removes them,
// but not the files of a fill that still runs, nor those of a project named
// after the mask, "." and the suite's mark with six letters
// ("mask.xyz.qv~backup.sys"), whose write was killed with its old files
// aside: that project's settle then undoes it.
TEST_F(MaskComponentFill, TheNextFillRemovesWhatAKilledFillLeftButNotWhatARunningOneUses) {
  TestMask m({8, 8, 8});
  for (int z = 0; z < 8; ++z)
    for (int y = 0; y < 8; ++y) m.set(3, y, z);
  m.set(6, 6, 6);
  dir.write("mask.xyz", "old");
  const int status = test::run_in_child([&] {
    const test::RenameFault fault(1, test::RenameFault::Effect::kill_before);
    fill(m, 1, 3, 3, 3);
    return 0;
  });
  ASSERT_TRUE(test::killed_by(status, SIGKILL));
  EXPECT_EQ(test::read_bytes(path), "old");
  EXPECT_EQ(dir.names().size(), 3u);  // the mask, the work file, the staged mask

  test::NestedProjectWrite nested(path);
  ASSERT_TRUE(nested.kill_midway());
  const HeldFile running(dir.path(), ".mask.xyz.qv~");
  ASSERT_TRUE(running.is_open());
  EXPECT_EQ(fill(m, 0, 3, 3, 3), 1);
  EXPECT_EQ(written(m)[6 + 8 * (6 + 8 * 6)], 0);
  EXPECT_EQ(tidy_file_group(nested.header()), 1);
  EXPECT_EQ(nested.files(), nested.old_files());
  std::vector<std::string> expected = {running.path().substr(dir.path().size() + 1), "mask.xyz"};
  for (const auto& [name, bytes] : nested.files()) expected.push_back(name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.names(), expected);
}

}  // namespace
}  // namespace qv
