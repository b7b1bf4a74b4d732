/*
 * Tests the ROI reader and writer against hand-built files: a header of 172 fixed bytes plus 8
 * bytes of z position per slice, then run pairs of a value byte and an int32 count that cover the
 * voxels with x fastest, then y, then slice. roi_header and roi_bytes build file bytes,
 * BuiltVolume builds an in-memory record over test-owned arrays, and runs_of, expand and
 * expected_mask give the expected runs, voxels and packed masks from a voxel array. The tests
 * cover whole reads, single slices, label masks, the probe and the writer, and check that each
 * failure returns its code with the record's pointers left null.
 */
#include "project/image/roi_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/fixture_builder.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

using test::FixtureBuilder;
using test::read_bytes;
using test::TempFolder;

// One run as the file stores it: a 1-byte value then a 4-byte count, 5 bytes per pair.
struct RunPair {
  uint8_t value;
  int32_t count;
};

using Present = std::array<int32_t, 7>;
// One presence flag per label slot 0..6; the cases below show slot 0 gates the probe and slot 2
// gates the mask of label 4.
constexpr Present kAllPresent = {1, 1, 1, 1, 1, 1, 1};

// Header values that tell the fields apart: a value read into the wrong
// field shows up as a mismatch.
double z_position(int k) { return 10 + 1.5 * k; }
constexpr int32_t kBox[6] = {2, 9, 3, 7, 0, 1};

// Layout: 8-byte magic, nx, ny, nz at offsets 8, 12, 16, pitches from 20, nz z positions from 36,
// then 6 + 7 + 14 + 7 int32s; that makes 172 + 8 * nz bytes, so a one-slice header is 180 bytes.
FixtureBuilder roi_header(int32_t nx, int32_t ny, int32_t nz, const Present& present = kAllPresent) {
  FixtureBuilder f;
  f.magic("ROI6.0");              // magic
  f.i32s({nx, ny, nz});           // nx, ny, nz
  f.f64s({0.5, 0.25});            // pitch_x, pitch_y
  for (int k = 0; k < nz; ++k) f.f64(z_position(k));  // z_positions
  for (int32_t v : kBox) f.i32(v);                    // box
  for (int i = 0; i < 7; ++i) f.i32(100 + i);         // label_table_a
  for (int i = 0; i < 14; ++i) f.i32(200 + i);        // label_table_b
  for (int32_t v : present) f.i32(v);                 // label_present
  return f;
}

std::string roi_bytes(int32_t nx, int32_t ny, int32_t nz, const std::vector<RunPair>& runs,
                      const Present& present = kAllPresent) {
  FixtureBuilder f = roi_header(nx, ny, nz, present);
  for (const RunPair& r : runs) f.byte(r.value).i32(r.count);  // run pair
  return f.str();
}

// Frees the reader's arrays on scope exit, also when an ASSERT leaves the test early.
struct RoiRecord {
  RoiData data;
  ~RoiRecord() { free_roi_data(data); }
};

struct MaskRecord {
  RoiMaskData mask;
  ~MaskRecord() { free_roi_mask(mask); }
};

// z_positions must be null exactly when nz is 0; the label tables are checked at their ends only.
void expect_header(const RoiData& d, int32_t nx, int32_t ny, int32_t nz) {
  EXPECT_EQ(std::string(d.magic, 8), std::string("ROI6.0\0\0", 8));
  EXPECT_EQ(d.nx, nx);
  EXPECT_EQ(d.ny, ny);
  EXPECT_EQ(d.nz, nz);
  EXPECT_EQ(d.pitch_x, 0.5);
  EXPECT_EQ(d.pitch_y, 0.25);
  ASSERT_EQ(d.z_positions != nullptr, nz > 0);
  for (int k = 0; k < nz; ++k) EXPECT_EQ(d.z_positions[k], z_position(k));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.box[i], kBox[i]);
  EXPECT_EQ(d.label_table_a[6], 106);
  EXPECT_EQ(d.label_table_b[0], 200);
  EXPECT_EQ(d.label_table_b[13], 213);
}

// The voxels that a list of runs stands for.
std::vector<uint8_t> expand(const std::vector<RunPair>& runs) {
  std::vector<uint8_t> voxels;
  // A zero count adds nothing, so non-maximal or empty runs expand the same as merged ones.
  for (const RunPair& r : runs) voxels.insert(voxels.end(), static_cast<std::size_t>(r.count), r.value);
  return voxels;
}

// Maximal runs of a volume: the runs of a file as the writer writes it.
std::vector<RunPair> runs_of(const std::vector<uint8_t>& voxels) {
  std::vector<RunPair> runs;
  for (uint8_t v : voxels) {
    // Bit 7 is dropped before comparing, so 0x85, 0x05, 0x05, 0x85 form the single run {5, 4}; a
    // new run starts only when the masked value changes.
    if (runs.empty() || runs.back().value != (v & 0x7F)) runs.push_back({static_cast<uint8_t>(v & 0x7F), 0});
    ++runs.back().count;
  }
  return runs;
}

// A volume with runs that cross row and slice ends; bit 7 set here and there.
std::vector<uint8_t> random_volume(std::size_t voxels, unsigned seed) {
  // A fixed seed makes each volume repeatable. On about one voxel in five a new value in 0..255 is
  // drawn, so runs average about five voxels, cross row and slice ends, and values of 128 and up
  // set bit 7.
  std::mt19937 random(seed);
  std::vector<uint8_t> v(voxels);
  uint8_t value = 0;
  for (auto& voxel : v) {
    if (random() % 5 == 0) value = static_cast<uint8_t>(random() % 256);
    voxel = value;
  }
  return v;
}

// A record built from scratch over arrays the test owns, with the header
// values of roi_header.
struct BuiltVolume {
  std::vector<double> z;
  std::vector<uint8_t> voxels;
  // data points into z and voxels, so it is valid only while this object lives; a copied
  // BuiltVolume would still point at the original's arrays.
  RoiData data;

  BuiltVolume(int32_t nx, int32_t ny, int32_t nz, std::vector<uint8_t> v, const Present& present = kAllPresent)
      : voxels(std::move(v)) {
    std::memcpy(data.magic, "ROI6.0\0\0", 8);
    data.nx = nx;
    data.ny = ny;
    data.nz = nz;
    data.pitch_x = 0.5;
    data.pitch_y = 0.25;
    for (int k = 0; k < nz; ++k) z.push_back(z_position(k));
    std::memcpy(data.box, kBox, sizeof kBox);
    for (int i = 0; i < 7; ++i) data.label_table_a[i] = 100 + i;
    for (int i = 0; i < 14; ++i) data.label_table_b[i] = 200 + i;
    std::memcpy(data.label_present, present.data(), sizeof data.label_present);
    // Empty arrays give null pointers, as the reader does for nz 0 or no voxels.
    data.z_positions = z.empty() ? nullptr : z.data();
    data.label_voxels = voxels.empty() ? nullptr : voxels.data();
  }
};

TEST(RoiFile, WritesTheHeaderAndMaximalRunsWithBit7Cleared) {
  TempFolder dir;
  // Each case gives voxels and the exact maximal runs expected. In the third, with rows of 3 and
  // slices of 6, the run of 1s crosses a row end and 0x82 joins the 2s in a run of 7 over voxels
  // 4-10, across the slice end at 6.
  struct Case {
    const char* what;
    int32_t nx, ny, nz;
    std::vector<uint8_t> voxels;
    std::vector<RunPair> runs;
  } cases[] = {
      {"one row", 6, 1, 1, {0, 0, 0, 3, 3, 1}, {{0, 3}, {3, 2}, {1, 1}}},
      {"bit 7 alone differs", 2, 1, 2, {0x85, 0x05, 0x05, 0x85}, {{5, 4}}},
      {"runs across rows and slices", 3, 2, 2, {1, 1, 1, 1, 0x82, 2, 2, 2, 2, 2, 2, 64}, {{1, 4}, {2, 7}, {64, 1}}},
      {"no voxels", 0, 3, 2, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuiltVolume v(c.nx, c.ny, c.nz, c.voxels);
    ASSERT_EQ(write_roi_file(dir.file("a.roi"), v.data), 1);
    EXPECT_EQ(read_bytes(dir.file("a.roi")), roi_bytes(c.nx, c.ny, c.nz, c.runs));
  }
}

TEST(RoiFile, AllZero2x2x2Is193Bytes) {
  TempFolder dir;
  BuiltVolume v(2, 2, 2, std::vector<uint8_t>(8, 0));
  ASSERT_EQ(write_roi_file(dir.file("a.roi"), v.data), 1);
  const std::string bytes = read_bytes(dir.file("a.roi"));
  // 172 fixed bytes plus two 8-byte z positions make 188, then one 5-byte pair (0, 8) makes 193.
  ASSERT_EQ(bytes.size(), 193u);
  EXPECT_EQ(bytes.substr(188), std::string("\0\x08\0\0\0", 5)) << "one pair (0, 8)";
}

TEST(RoiFile, RoundTripsVolumesWhoseRowsAreNotWholeBytes) {
  TempFolder dir;
  struct Shape {
    int32_t nx, ny, nz;
  } shapes[] = {{1, 1, 1}, {11, 3, 2}, {13, 5, 4}, {16, 2, 3}, {7, 1, 9}};
  unsigned seed = 1;
  for (const Shape& s : shapes) {
    SCOPED_TRACE(std::to_string(s.nx) + "x" + std::to_string(s.ny) + "x" + std::to_string(s.nz));
    // Each shape gets its own seed; the written file must equal the maximal runs, and reading it
    // back must give every voxel with bit 7 cleared.
    const std::vector<uint8_t> voxels = random_volume(std::size_t(s.nx) * s.ny * s.nz, seed++);
    BuiltVolume v(s.nx, s.ny, s.nz, voxels);
    ASSERT_EQ(write_roi_file(dir.file("a.roi"), v.data), 1);
    EXPECT_EQ(read_bytes(dir.file("a.roi")), roi_bytes(s.nx, s.ny, s.nz, runs_of(voxels)));
    RoiRecord r;
    ASSERT_EQ(read_roi_file(dir.file("a.roi"), r.data), 1);
    expect_header(r.data, s.nx, s.ny, s.nz);
    ASSERT_NE(r.data.label_voxels, nullptr);
    for (std::size_t i = 0; i < voxels.size(); ++i) ASSERT_EQ(r.data.label_voxels[i], voxels[i] & 0x7F) << i;
  }
}

TEST(RoiFile, ReadsHandBuiltRunsAndIgnoresDataAfterTheVolume) {
  TempFolder dir;
  // Runs need not be maximal; a zero count is harmless.
  const std::vector<RunPair> runs = {{3, 2}, {3, 1}, {0, 0}, {9, 5}, {1, 4}};
  // The runs sum to 2 + 1 + 0 + 5 + 4 = 12 = 4 * 3 * 1 voxels, so the extra pair after them lies
  // beyond the volume.
  FixtureBuilder f = roi_header(4, 3, 1);
  for (const RunPair& r : runs) f.byte(r.value).i32(r.count);
  f.byte(7).i32(1000);  // past the last voxel: not read
  RoiRecord r;
  ASSERT_EQ(read_roi_file(dir.write("a.ROI", f.str()), r.data), 1);
  expect_header(r.data, 4, 3, 1);
  EXPECT_EQ(std::vector<uint8_t>(r.data.label_voxels, r.data.label_voxels + 12), expand(runs));

  int64_t offset = -1;
  RoiRecord h;
  ASSERT_EQ(read_roi_header(dir.file("a.roi"), h.data, offset), 1) << "found without regard to case";
  // Runs start after the 172 fixed bytes plus one 8-byte z position.
  EXPECT_EQ(offset, 172 + 8);
  EXPECT_EQ(h.data.label_voxels, nullptr);
  expect_header(h.data, 4, 3, 1);
}

TEST(RoiFile, ReadsOneSliceByModeWithTheIndexClamped) {
  TempFolder dir;
  // Voxels are 0,0,0,3 in slice 0 and 3,1,1,1 in slice 1. The cases show modes 1 and 7 give raw
  // values, mode 0 gives bit 0 of each voxel so 3 becomes 1, and the index is clamped to 0..nz-1,
  // so -3 reads slice 0 and 1000 reads slice 1.
  const std::string path = dir.write("s.roi", roi_bytes(2, 2, 2, {{0, 3}, {3, 2}, {1, 3}}));
  struct Case {
    int mode, index;
    std::vector<uint8_t> image;
  } cases[] = {
      {1, 1, {3, 1, 1, 1}}, {0, 1, {1, 1, 1, 1}},    {7, 0, {0, 0, 0, 3}},
      {1, -3, {0, 0, 0, 3}}, {1, 1000, {3, 1, 1, 1}}, {0, 0, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " index " + std::to_string(c.index));
    RoiRecord r;
    // Starts non-empty so the case shows the image is replaced, not appended to.
    std::vector<uint8_t> image{9};
    ASSERT_EQ(read_roi_slice(path, c.mode, c.index, r.data, image), 1);
    EXPECT_EQ(image, c.image);
    expect_header(r.data, 2, 2, 2);
    EXPECT_EQ(r.data.label_voxels, nullptr);
    EXPECT_EQ(r.data.label_present[0], 1);
    EXPECT_EQ(r.data.label_present[6], c.mode == 0 ? 0 : 1) << "mode 0 leaves label bit 0 alone";
  }
}

// The mask of `label` as packed by hand from the voxels.
std::vector<uint8_t> expected_mask(const std::vector<uint8_t>& voxels, int32_t nx, uint8_t label) {
  // Rows are counted across all slices (i / nx) and each is padded to whole bytes; x selects byte
  // x / 8 and bit 0x80 >> (x % 8). With nx 11, voxel 10 of a row sets 0x20 in its second byte.
  const std::size_t row_bytes = (nx + 7) / 8;
  std::vector<uint8_t> bits(voxels.size() / nx * row_bytes, 0);
  for (std::size_t i = 0; i < voxels.size(); ++i)
    if (voxels[i] & label) bits[i / nx * row_bytes + i % nx / 8] |= 0x80 >> (i % nx % 8);
  return bits;
}

TEST(RoiFile, LabelMaskPacksRowsMostSignificantBitFirst) {
  TempFolder dir;
  // Label 4 sits at x 0, 2, 3 and in the 6 at x 8, giving 0x80 | 0x20 | 0x10 = 0xB0 then 0x80;
  // label 2 only matches the 6. A zero in presence slot 2 empties the mask of label 4, and label 0
  // matches nothing.
  const std::vector<uint8_t> row = {4, 0, 4, 4, 0, 0, 0, 0, 6, 0};
  struct Case {
    const char* what;
    Present present;
    uint8_t label;
    std::vector<uint8_t> bits;
  } cases[] = {
      {"label 4 in use", kAllPresent, 4, {0xB0, 0x80}},
      {"label 4 not in use", {1, 1, 0, 1, 1, 1, 1}, 4, {0x00, 0x00}},
      {"label 2", kAllPresent, 2, {0x00, 0x80}},
      {"label 0", kAllPresent, 0, {0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MaskRecord m;
    ASSERT_EQ(read_roi_label_mask(dir.write("m.roi", roi_bytes(10, 1, 1, runs_of(row), c.present)), c.label, m.mask), 1);
    EXPECT_EQ(m.mask.row_bytes, 2);
    EXPECT_EQ(m.mask.label, c.label);
    EXPECT_EQ(std::vector<uint8_t>(m.mask.bits, m.mask.bits + 2), c.bits);
  }
}

TEST(RoiFile, LabelMaskOfAVolumeCarriesRunsAcrossSlicesAndGivesCoordinates) {
  TempFolder dir;
  const int32_t nx = 11, ny = 3, nz = 4;
  // The runs of a random volume cross slice ends, so the mask must carry each run into the next
  // slice.
  const std::vector<uint8_t> voxels = random_volume(nx * ny * nz, 42);
  const std::string path = dir.write("m.roi", roi_bytes(nx, ny, nz, runs_of(voxels)));
  for (uint8_t label : {1, 2, 4, 8, 16, 32, 64}) {
    SCOPED_TRACE("label " + std::to_string(label));
    MaskRecord m;
    ASSERT_EQ(read_roi_label_mask(path, label, m.mask), 1);
    EXPECT_EQ(std::string(m.mask.magic, 6), "ROI6.0");
    EXPECT_EQ(m.mask.nx, nx);
    EXPECT_EQ(m.mask.mask_rows, ny);
    EXPECT_EQ(m.mask.mask_slices, nz);
    ASSERT_EQ(m.mask.row_bytes, 2);
    const std::vector<uint8_t> bits = expected_mask(voxels, nx, label);
    EXPECT_EQ(std::vector<uint8_t>(m.mask.bits, m.mask.bits + bits.size()), bits);
    // Coordinates are (box start + index) * pitch: x 0 gives (2 + 0) * 0.5, x 10 gives (2 + 10) *
    // 0.5, y 2 gives (3 + 2) * 0.25; z comes from the z positions.
    EXPECT_EQ(m.mask.x_coords[0], 2 * 0.5);
    EXPECT_EQ(m.mask.x_coords[10], 12 * 0.5);
    EXPECT_EQ(m.mask.y_coords[2], 5 * 0.25);
    EXPECT_EQ(m.mask.z_coords[3], z_position(3));
  }
}

TEST(RoiFile, LabelMaskCoordinatesFromABoxCornerAtTheInt32Limit) {
  TempFolder dir;
  std::string bytes = roi_bytes(3, 2, 1, {{1, 6}});
  const int32_t corner = 0x7fffffff;
  // 36 bytes of magic, sizes and pitches plus one 8-byte z position put box[0] at 44 and box[2]
  // two int32s later at 52.
  std::memcpy(&bytes[36 + 8], &corner, 4);      // box x0
  std::memcpy(&bytes[36 + 8 + 8], &corner, 4);  // box y0
  MaskRecord m;
  ASSERT_EQ(read_roi_label_mask(dir.write("m.roi", bytes), 1, m.mask), 1);
  // The expected values add in double, so 0x7fffffff + 2 does not wrap as it would in int32.
  EXPECT_EQ(m.mask.x_coords[2], (2.0 + corner) * 0.5);
  EXPECT_EQ(m.mask.y_coords[1], (1.0 + corner) * 0.25);
}

TEST(RoiFile, LabelMaskRefusesOtherLabelValuesUntouched) {
  TempFolder dir;
  const std::string path = dir.write("m.roi", roi_bytes(2, 1, 1, {{1, 2}}));
  for (int label : {3, 5, 128, 255, 96}) {
    MaskRecord m;
    // Preset so the check below shows a refused label leaves the mask untouched; 3, 5, 255 and 96
    // have several bits set and 128 is bit 7.
    m.mask.nx = 77;
    EXPECT_EQ(read_roi_label_mask(path, static_cast<uint8_t>(label), m.mask), -1) << label;
    EXPECT_EQ(m.mask.nx, 77);
    EXPECT_EQ(m.mask.bits, nullptr);
  }
}

TEST(RoiFile, ProbeNeedsAWholeHeaderTheMagicAndLabelBit0) {
  TempFolder dir;
  const std::string good = roi_bytes(2, 1, 1, {{1, 2}});
  struct Case {
    const char* what;
    std::string bytes;
    int valid;
  } cases[] = {
      {"good", good, 1},
      {"header only", roi_header(2, 1, 1).str(), 1},
      {"label bit 0 unused", roi_bytes(2, 1, 1, {{1, 2}}, {0, 1, 1, 1, 1, 1, 1}), 0},
      {"wrong magic", "ROI5.0" + good.substr(6), 0},
      {"short header", good.substr(0, 179), 0},
  };
  for (const Case& c : cases) {
    // -7 shows the probe writes valid in every case, including the missing file below; 179 bytes
    // is one short of the 180-byte one-slice header.
    int valid = -7;
    probe_roi_file(dir.write("p.roi", c.bytes), valid);
    EXPECT_EQ(valid, c.valid) << c.what;
  }
  int valid = -7;
  probe_roi_file(dir.file("none.roi"), valid);
  EXPECT_EQ(valid, 0);
}

TEST(RoiFile, RefusesDamagedFilesWithEveryPointerNull) {
  const int32_t big = 0x7fffffff;
  auto patched = [](std::string bytes, std::size_t offset, int32_t v) {
    std::memcpy(&bytes[offset], &v, 4);
    return bytes;
  };
  auto with_runs = [](FixtureBuilder f, const std::vector<RunPair>& runs) {
    for (const RunPair& r : runs) f.byte(r.value).i32(r.count);
    return f.str();
  };
  // Bad headers: magic, negative sizes, nz at offset 16 set negative or to 2^28 slices whose z
  // positions run past the file. Bad runs: big * big * 3 leaves int64; 2^20 * 2^20 * 2 = 2^41
  // voxels against two runs of under 2^31; 4 + 7 = 11 and 4 + 9 = 13 against 12 voxels; a negative
  // count; and only 4 of a pair's 5 bytes after the 188-byte header.
  struct Case {
    const char* what;
    std::string bytes;
    int slice_result;  // read_roi_slice: 0 for a bad header, -1 for bad runs
  } cases[] = {
      {"wrong magic", "ROI6.1" + roi_bytes(2, 1, 1, {{1, 2}}).substr(6), 0},
      {"negative nx", roi_bytes(-2, -1, 1, {{1, 2}}), 0},
      {"negative nz", patched(roi_bytes(2, 1, 1, {{1, 2}}), 16, -1), 0},
      {"nz beyond the file", patched(roi_bytes(2, 1, 1, {{1, 2}}), 16, 1 << 28), 0},
      {"dimensions whose product leaves 64 bits", with_runs(roi_header(big, big, 3), {{1, big}}), -1},
      {"huge volume the runs do not cover", with_runs(roi_header(1 << 20, 1 << 20, 2), {{1, big}, {2, big}}), -1},
      {"runs end early", roi_bytes(3, 2, 2, {{1, 4}, {2, 7}}), -1},
      {"run past the volume", roi_bytes(3, 2, 2, {{1, 4}, {2, 9}}), -1},
      {"negative count", roi_bytes(3, 2, 2, {{1, 4}, {2, -1}, {2, 9}}), -1},
      {"pair cut short", roi_bytes(3, 2, 2, {{1, 12}}).substr(0, 172 + 16 + 4), -1},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("bad.roi", c.bytes);
    RoiRecord r;
    EXPECT_EQ(read_roi_file(path, r.data), -1);
    EXPECT_EQ(r.data.z_positions, nullptr);
    EXPECT_EQ(r.data.label_voxels, nullptr);
    std::vector<uint8_t> image;
    // Index 1000 clamps to the last slice, so the read needs the whole run list.
    EXPECT_EQ(read_roi_slice(path, 1, 1000, r.data, image), c.slice_result) << "the last slice";
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(r.data.z_positions, nullptr);
    MaskRecord m;
    EXPECT_EQ(read_roi_label_mask(path, 1, m.mask), -1);
    EXPECT_EQ(m.mask.bits, nullptr);
    EXPECT_EQ(m.mask.x_coords, nullptr);
    EXPECT_EQ(m.mask.z_coords, nullptr);
  }
  RoiRecord r;
  MaskRecord m;
  std::vector<uint8_t> image;
  // A missing file returns 0 from all three readers, apart from -1 for a damaged one.
  EXPECT_EQ(read_roi_file(dir.file("none.roi"), r.data), 0);
  EXPECT_EQ(read_roi_slice(dir.file("none.roi"), 1, 0, r.data, image), 0);
  EXPECT_EQ(read_roi_label_mask(dir.file("none.roi"), 1, m.mask), 0);
}

TEST(RoiFile, ASliceFurtherOnNeedsOnlyTheRunsUpToItsEnd) {
  TempFolder dir;
  // Slice 0 is whole; the runs stop inside slice 1.
  const std::string path = dir.write("s.roi", roi_bytes(2, 2, 2, {{5, 4}, {6, 1}}));
  // 2x2x2 with 4 + 1 = 5 of 8 voxels: slice 0 (voxels 0-3) reads, slice 1 fails, and that failure
  // empties the image and leaves z_positions null although the earlier read succeeded on the same
  // record.
  RoiRecord r;
  std::vector<uint8_t> image;
  EXPECT_EQ(read_roi_slice(path, 1, 0, r.data, image), 1);
  EXPECT_EQ(image, std::vector<uint8_t>(4, 5));
  EXPECT_EQ(read_roi_slice(path, 1, 1, r.data, image), -1);
  EXPECT_TRUE(image.empty());
  EXPECT_EQ(r.data.z_positions, nullptr);
}

TEST(RoiFile, VolumesWithoutVoxels) {
  TempFolder dir;
  // nx 0 reads as a header with null voxels; a mask of it is refused, as is any slice of an nz 0
  // volume.
  const std::string flat = dir.write("flat.roi", roi_bytes(0, 4, 2, {}));
  RoiRecord r;
  ASSERT_EQ(read_roi_file(flat, r.data), 1);
  expect_header(r.data, 0, 4, 2);
  EXPECT_EQ(r.data.label_voxels, nullptr);
  MaskRecord m;
  EXPECT_EQ(read_roi_label_mask(flat, 1, m.mask), -1) << "a mask of nothing";
  std::vector<uint8_t> image;
  EXPECT_EQ(read_roi_slice(dir.write("none.roi", roi_bytes(3, 3, 0, {})), 1, 0, r.data, image), -1)
      << "no slice to read";
}

TEST(RoiFile, WriterRefusesUnsoundRecordsAndKeepsTheOldFile) {
  TempFolder dir;
  const std::string old = roi_bytes(2, 1, 1, {{1, 2}});
  // The file exists as A.ROI while writes name a.roi; each unsound record must return -1 with the
  // old bytes unchanged.
  const std::string path = dir.write("A.ROI", old);
  struct Case {
    const char* what;
    int32_t nx, ny, nz;
    bool voxels, z;
  } cases[] = {
      {"negative dimension", 2, -1, 1, true, true},
      {"product leaves 64 bits", 0x7fffffff, 0x7fffffff, 0x7fffffff, true, true},
      {"no voxel array", 2, 1, 1, false, true},
      {"no z positions", 2, 1, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuiltVolume v(2, 1, 1, {3, 3});
    v.data.nx = c.nx;
    v.data.ny = c.ny;
    v.data.nz = c.nz;
    if (!c.voxels) v.data.label_voxels = nullptr;
    if (!c.z) v.data.z_positions = nullptr;
    EXPECT_EQ(write_roi_file(dir.file("a.roi"), v.data), -1);
    EXPECT_EQ(read_bytes(path), old);
  }
  BuiltVolume v(2, 1, 1, {3, 3});
  // A missing folder returns 0 rather than -1.
  EXPECT_EQ(write_roi_file(dir.file("no/folder/a.roi"), v.data), 0);
  ASSERT_EQ(write_roi_file(dir.file("a.roi"), v.data), 1);
  EXPECT_EQ(read_bytes(path), roi_bytes(2, 1, 1, {{3, 2}})) << "rewritten under its own spelling";
  // The folder holds only A.ROI afterwards: no a.roi beside it and no other file.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"A.ROI"});
}

TEST(RoiFile, EveryPrefixIsRefused) {
  const std::vector<uint8_t> voxels = random_volume(11 * 2 * 3, 5);
  const std::string good = roi_bytes(11, 2, 3, runs_of(voxels));
  // Each lambda gets a path from the sweep helper and returns the reader's result; it also checks
  // the read left z_positions or the mask bits null and frees the record either way.
  test::expect_every_prefix_refused(good, [](const std::string& path) {
    RoiData d;
    const int result = read_roi_file(path, d);
    EXPECT_EQ(d.z_positions, nullptr);
    free_roi_data(d);
    return result;
  });
  test::expect_every_prefix_refused(good, [](const std::string& path) {
    RoiMaskData m;
    const int result = read_roi_label_mask(path, 2, m);
    EXPECT_EQ(m.bits, nullptr);
    free_roi_mask(m);
    return result;
  });
}

}  // namespace
}  // namespace qv
