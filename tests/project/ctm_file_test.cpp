/*
 * Tests the ".ctm" writer and its readers: the whole-file reader, the header reader, the 16-bit
 * and 8-bit slice readers, the projection reader and the header rewriter. A file holds a header,
 * then one coded block per slice and three projection blocks. The header carries the sizes,
 * pitches, z positions, a box, the value range and the slice and projection tables, whose offsets
 * count from the end of the header. small_ctm_bytes builds one file by hand for exact byte checks,
 * Volume makes random volumes for round trips, and ReadRecord frees what the readers fill. Results
 * are 1 on success, 0 for a missing file or folder and -1 for refused contents, except where the
 * damage table expects otherwise.
 */
#include "project/image/ctm_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/fixture_builder.h"
#include "support/rename_fault.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"
#include "support/work_threads.h"

namespace qv {
namespace {

using test::FixtureBuilder;
using test::read_bytes;
using test::TempFolder;
using namespace std::string_literals;

// A one-slice 2 x 2 unsigned volume {100, 101, 300, 299} written by hand:
// header of 136 bytes, then the slice block and the three projection blocks
// (26 bytes in all).
std::string small_ctm_bytes() {
  FixtureBuilder f;
  f.magic("CTM6.2");              // magic
  f.i32s({2, 2, 1});              // nx, ny, nz
  f.f64s({0.5, 0.25});            // pitch_x, pitch_y
  f.f64(1.5);                     // z_positions
  // The box is x first, x last, y first, y last, z first, z last, each range inclusive.
  f.i32s({0, 1, 0, 1, 0, 0});     // box
  f.i32(0);                       // is_signed
  f.i32s({100, 300});             // min_value, max_value
  f.i32(8);                       // slice_sizes
  f.i32(0);                       // slice_offsets
  // Projection 0 is ny by nz, projection 1 is nx by nz and projection 2 is nx by ny.
  f.i32s({2, 1, 2, 1, 2, 2});     // preview_dims
  f.i32s({6, 4, 8});              // preview_sizes
  // These offsets count from the start of the 8-byte slice block: 8, then 8 + 6 = 14, then 14 + 4
  // = 18.
  f.i32s({8, 14, 18});            // preview_offsets
  f.bytes("\x7F\x64\x00\x01\x7F\xC7\x00\xFF"s);  // slice 0: 100 101 300 299
  f.bytes("\x7F\x65\x00\x7F\xC7\x00"s);          // projection 0: 101 300
  f.bytes("\x7F\x2C\x01\xFF"s);                  // projection 1: 300 299
  f.bytes("\x7F\x64\x00\x01\x7F\xC7\x00\xFF"s);  // projection 2: 100 101 300 299
  return f.str();
}

// Field offsets of a one-slice header.
enum SmallOffset : std::size_t {
  // For nz = 1, z_positions takes bytes 36 to 43, and slice_sizes and slice_offsets hold one entry
  // each, so the header ends at 136.
  kNx = 8, kNy = 12, kNz = 16, kBox = 44, kMin = 72, kMax = 76, kSliceSize = 80, kSliceOffset = 84,
  kPreviewDims = 88, kPreviewSizes = 112, kPreviewOffsets = 124,
};

// Returns a copy of bytes with the int32 at offset replaced by v, in the machine's byte order.
std::string patched(std::string bytes, std::size_t offset, int32_t v) {
  std::memcpy(&bytes[offset], &v, 4);
  return bytes;
}

// A volume the test owns, and a CtmData that points into it.
struct Volume {
  int32_t nx, ny, nz, is_signed;
  std::vector<double> z;
  std::vector<int16_t> voxels, previews[3];

  // Builds a seeded random walk, so each volume can be repeated. On one draw in five it jumps
  // anywhere in the int16 range, and otherwise it moves by up to 300, so neighbouring pixels
  // differ by both small and large amounts.
  Volume(int32_t x, int32_t y, int32_t slices, int32_t sign, unsigned seed) : nx(x), ny(y), nz(slices), is_signed(sign) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> any(-32768, 32767), step(-300, 300), pick(0, 4);
    int v = 0;
    auto next = [&] {
      v = pick(random) == 0 ? any(random) : v + step(random);
      return static_cast<int16_t>(v);
    };
    for (int32_t k = 0; k < nz; ++k) z.push_back(0.75 * k);
    voxels.resize(static_cast<std::size_t>(nx * ny * nz));
    for (auto& p : voxels) p = next();
    const std::size_t sizes[3] = {std::size_t(ny * nz), std::size_t(nx * nz), std::size_t(nx * ny)};
    // The projections are random data of their own, not derived from the voxels, so a round trip
    // shows they are stored as given.
    for (int i = 0; i < 3; ++i) {
      previews[i].resize(sizes[i]);
      for (auto& p : previews[i]) p = next();
    }
  }

  // The record's arrays point into this Volume's vectors, so it is valid only while the Volume
  // lives.
  CtmData record() {
    CtmData d{};
    std::memcpy(d.magic, "CTM6.2\0", 8);
    d.nx = nx, d.ny = ny, d.nz = nz;
    d.pitch_x = 0.125, d.pitch_y = 0.0625;
    d.z_positions = z.data();
    // The box leaves out one column on each x side and the first slice, so window reads differ
    // from whole-plane reads.
    const int32_t box[6] = {1, nx - 2, 0, ny - 1, 1, nz - 1};
    std::memcpy(d.box, box, sizeof box);
    d.is_signed = is_signed;
    // Uses the full int16 or uint16 range, depending on is_signed.
    d.min_value = is_signed ? -32768 : 0;
    d.max_value = is_signed ? 32767 : 65535;
    d.volume = voxels.data();
    for (int i = 0; i < 3; ++i) d.previews[i] = previews[i].data();
    return d;
  }
  // Voxels are stored x fastest, then y, then slice.
  int16_t at(int32_t x, int32_t y, int32_t k) const { return voxels[static_cast<std::size_t>(x + nx * (y + ny * k))]; }
};

// A record the readers fill, released at the end of the test.
struct ReadRecord {
  CtmData data;
  ReadRecord() { std::memset(&data, 0x5a, sizeof data); }  // readers null every pointer first
  ~ReadRecord() { free_ctm_data(data); }
};

// Checks that every array a reader may allocate is null again.
void expect_released(const CtmData& d) {
  EXPECT_EQ(d.z_positions, nullptr);
  EXPECT_EQ(d.slice_sizes, nullptr);
  EXPECT_EQ(d.slice_offsets, nullptr);
  EXPECT_EQ(d.volume, nullptr);
  for (auto* p : d.previews) EXPECT_EQ(p, nullptr);
}

TEST(CtmFile, WritesTheSmallVolumeByteForByteAndReadsItBack) {
  TempFolder dir;
  std::vector<int16_t> voxels = {100, 101, 300, 299}, p0 = {101, 300}, p1 = {300, 299};
  double z = 1.5;
  // Uses the same values as small_ctm_bytes. Projection 2 reuses the voxel vector because its 2 by
  // 2 values equal the volume's.
  CtmData d{};
  std::memcpy(d.magic, "CTM6.2\0", 8);
  d.nx = 2, d.ny = 2, d.nz = 1, d.pitch_x = 0.5, d.pitch_y = 0.25, d.z_positions = &z;
  const int32_t box[6] = {0, 1, 0, 1, 0, 0};
  std::memcpy(d.box, box, sizeof box);
  d.min_value = 100, d.max_value = 300;
  d.volume = voxels.data(), d.previews[0] = p0.data(), d.previews[1] = p1.data(), d.previews[2] = voxels.data();
  std::memset(d.preview_dims, 0x33, sizeof d.preview_dims);  // computed by the writer, not taken
  const std::string path = dir.file("a.ctm");
  ASSERT_EQ(write_ctm_file(path, d), 1);
  EXPECT_EQ(read_bytes(path), small_ctm_bytes());
  // 136 header bytes plus 26 bytes of slice and projection blocks.
  EXPECT_EQ(read_bytes(path).size(), 162u);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.ctm"}) << "no temporary file is left";

  ReadRecord r;
  int64_t data_offset = 0;
  // The header reader fills the tables and z positions and reports where the blocks start, but it
  // allocates neither the volume nor the projections.
  ASSERT_EQ(read_ctm_header(path, r.data, data_offset), 1);
  EXPECT_EQ(data_offset, 136);
  EXPECT_EQ(r.data.preview_offsets[0], 8) << "projection 0 follows the single slice block";
  EXPECT_EQ(r.data.volume, nullptr);
  EXPECT_EQ(r.data.previews[2], nullptr);
  EXPECT_EQ(r.data.z_positions[0], 1.5);
  free_ctm_data(r.data);

  // Reads into the record just released by free_ctm_data, whose pointers are null again.
  ASSERT_EQ(read_ctm_file(path, r.data), 1);
  EXPECT_EQ(std::vector<int16_t>(r.data.volume, r.data.volume + 4), voxels);
  EXPECT_EQ(std::vector<int16_t>(r.data.previews[0], r.data.previews[0] + 2), p0);
  EXPECT_EQ(std::vector<int16_t>(r.data.previews[1], r.data.previews[1] + 2), p1);
  EXPECT_EQ(r.data.pitch_y, 0.25);
  EXPECT_EQ(r.data.max_value, 300);
  free_ctm_data(r.data);
  expect_released(r.data);
  free_ctm_data(r.data);  // a second release does nothing
}

TEST(CtmFile, VolumesRoundTripSignedAndUnsigned) {
  TempFolder dir;
  for (int32_t is_signed : {0, 1}) {
    SCOPED_TRACE(is_signed ? "signed" : "unsigned");
    // The seed changes with signedness, so the two volumes differ.
    Volume v(5, 3, 4, is_signed, 3 + is_signed);
    const CtmData d = v.record();
    ASSERT_EQ(write_ctm_file(dir.file("v.ctm"), d), 1);
    ReadRecord r;
    ASSERT_EQ(read_ctm_file(dir.file("v.ctm"), r.data), 1);
    EXPECT_EQ(std::memcmp(r.data.magic, "CTM6.2\0", 8), 0);
    EXPECT_EQ(r.data.nx, 5);
    EXPECT_EQ(r.data.nz, 4);
    EXPECT_EQ(r.data.is_signed, is_signed);
    EXPECT_EQ(r.data.min_value, d.min_value);
    EXPECT_EQ(std::memcmp(r.data.box, d.box, sizeof d.box), 0);
    EXPECT_EQ(std::vector<double>(r.data.z_positions, r.data.z_positions + 4), v.z);
    EXPECT_EQ(std::vector<int16_t>(r.data.volume, r.data.volume + v.voxels.size()), v.voxels);
    const int32_t dims[3][2] = {{3, 4}, {5, 4}, {5, 3}};
    EXPECT_EQ(std::memcmp(r.data.preview_dims, dims, sizeof dims), 0);
    // Each slice's offset is the sum of the sizes before it, the projections continue that count
    // after the last slice, and the file ends right after them.
    int32_t expected_offset = 0;
    for (int32_t j = 0; j < 4; ++j) {
      EXPECT_EQ(r.data.slice_offsets[j], expected_offset);
      expected_offset += r.data.slice_sizes[j];
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(r.data.preview_offsets[i], expected_offset);
      expected_offset += r.data.preview_sizes[i];
      EXPECT_EQ(std::vector<int16_t>(r.data.previews[i], r.data.previews[i] + v.previews[i].size()), v.previews[i]);
    }
    EXPECT_EQ(static_cast<int64_t>(read_bytes(dir.file("v.ctm")).size()), ctm_header_bytes(4) + expected_offset);
  }
}

// The writer codes the slices a batch at a time, twice as many as there are
// work threads: 17 and 40 slices on 1, 3 and 8 threads take two to twenty
// batches, the last cut short at the slice count or not. Every slice
// differs, so a batch coded from the wrong slices shows.
TEST(CtmFile, VolumesOfSeveralBatchesRoundTrip) {
  TempFolder dir;
  for (int threads : {1, 3, 8})
    for (int32_t slices : {17, 40}) {
      SCOPED_TRACE(std::to_string(slices) + " slices on " + std::to_string(threads) + " threads");
      const test::WorkThreads pool(threads);
      // Odd slice counts are written signed, even ones unsigned.
      Volume v(7, 3, slices, slices % 2, static_cast<unsigned>(threads + slices));
      const std::string path = dir.file("v.ctm");
      ASSERT_EQ(write_ctm_file(path, v.record()), 1);
      ReadRecord r;
      ASSERT_EQ(read_ctm_file(path, r.data), 1);
      ASSERT_EQ(r.data.nz, slices);
      EXPECT_EQ(std::vector<int16_t>(r.data.volume, r.data.volume + v.voxels.size()), v.voxels);
      int32_t expected_offset = 0;
      // The table must list the slices in order with no gaps, whichever batch coded them.
      for (int32_t j = 0; j < slices; ++j) {
        EXPECT_EQ(r.data.slice_offsets[j], expected_offset) << j;
        expected_offset += r.data.slice_sizes[j];
      }
      EXPECT_EQ(r.data.preview_offsets[0], expected_offset);
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::vector<int16_t>(r.data.previews[i], r.data.previews[i] + v.previews[i].size()), v.previews[i]);
      // Each slice through its own table entry.
      for (int32_t k : {0, slices / 2, slices - 1}) {
        ReadRecord one;
        int16_t* image = nullptr;
        // Mode 1 returns the whole 7 by 3 plane, so slice k starts at voxel k * 21.
        ASSERT_EQ(read_ctm_slice(path, 1, k, one.data, image), 1);
        for (int32_t i = 0; i < 7 * 3; ++i) ASSERT_EQ(image[i], v.voxels[static_cast<std::size_t>(k * 21 + i)]) << k;
        delete[] image;
      }
    }
}

TEST(CtmFile, SliceReadersTakeTheWindowAndClampTheIndex) {
  TempFolder dir;
  Volume v(5, 3, 4, 1, 9);
  CtmData d = v.record();  // box x 1..3, y 0..2, z 1..3
  const std::string path = dir.file("v.ctm");
  ASSERT_EQ(write_ctm_file(path, d), 1);
  struct Case {
    int mode, index;
    int32_t x0, y0, width, height, slice;
  };
  // Mode 1 reads the whole 5 by 3 plane and clamps the index to slices 0 to 3: -3 gives 0 and 1000
  // gives 3. Mode 0 reads only the 3 by 3 box window starting at x = 1. Its index counts from the
  // box's first slice and is clamped to the box: -1 gives 1, 1 gives 2 and 1000 gives 3.
  for (const Case& c : {Case{1, -3, 0, 0, 5, 3, 0}, Case{1, 2, 0, 0, 5, 3, 2}, Case{1, 1000, 0, 0, 5, 3, 3},
                        Case{0, -1, 1, 0, 3, 3, 1}, Case{0, 1, 1, 0, 3, 3, 2}, Case{0, 1000, 1, 0, 3, 3, 3}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " index " + std::to_string(c.index));
    ReadRecord r;
    int16_t* image = nullptr;
    ASSERT_EQ(read_ctm_slice(path, c.mode, c.index, r.data, image), 1);
    ASSERT_NE(r.data.slice_sizes, nullptr) << "the header arrays stay with the record";
    EXPECT_EQ(r.data.volume, nullptr);
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x)
        ASSERT_EQ(image[x + c.width * y], v.at(c.x0 + x, c.y0 + y, c.slice)) << x << "," << y;
    delete[] image;
  }
}

TEST(CtmFile, EightBitMappingScalesTheRangeAndKeepsTheLowByte) {
  TempFolder dir;
  std::vector<int16_t> voxels = {-100, 0, 400, 900}, p0(2, 0), p1(2, 900), p2 = voxels;
  double z = 0;
  struct Case {
    const char* what;
    int32_t is_signed, min_value, max_value;
    std::vector<uint8_t> expected;
  };
  const std::vector<Case> cases = {
      // scale 255/1000 = 0.255f: 100 * 0.255f = 25.5, 500 * 0.255f = 127.5
      {"signed, range 1000", 1, -100, 900, {0, 25, 127, 255}},
      // scale 1: the low byte of v - min_value (-200 wraps to 56)
      {"empty range", 1, 100, 100, {56, 156, 44, 32}},
      {"inverted range", 1, 100, 50, {56, 156, 44, 32}},
      // -100 read unsigned is 65436: 65436 * 255/65535 = 254.6
      {"unsigned, full range", 0, 0, 65535, {254, 0, 1, 3}},
  };
  // The mapping truncates rather than rounds: 25.5 gives 25 and 254.6 gives 254.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CtmData d{};
    std::memcpy(d.magic, "CTM6.2\0", 8);
    d.nx = 2, d.ny = 2, d.nz = 1, d.z_positions = &z;
    const int32_t box[6] = {0, 1, 1, 1, 0, 0};  // the second row
    std::memcpy(d.box, box, sizeof box);
    d.is_signed = c.is_signed, d.min_value = c.min_value, d.max_value = c.max_value;
    d.volume = voxels.data(), d.previews[0] = p0.data(), d.previews[1] = p1.data(), d.previews[2] = p2.data();
    const std::string path = dir.file("m.ctm");
    ASSERT_EQ(write_ctm_file(path, d), 1);

    ReadRecord r;
    uint8_t* image = nullptr;
    ASSERT_EQ(read_ctm_slice_8bit(path, 1, 0, r.data, image), 1);
    EXPECT_EQ(std::vector<uint8_t>(image, image + 4), c.expected);
    delete[] image;
    free_ctm_data(r.data);
    // Mode 0 takes only the box's second row, 400 and 900, so it yields the last two expected
    // bytes.
    ASSERT_EQ(read_ctm_slice_8bit(path, 0, 0, r.data, image), 1);
    EXPECT_EQ(std::vector<uint8_t>(image, image + 2), std::vector<uint8_t>(c.expected.begin() + 2, c.expected.end()));
    delete[] image;
    free_ctm_data(r.data);

    uint8_t* images[3] = {};
    // Projection 2 holds the volume's values, so it maps as the slice did. Projection 0 is all 0,
    // so its two bytes agree, and projection 1 is all 900, like the volume's last pixel.
    ASSERT_EQ(read_ctm_previews(path, r.data, images), 1);
    EXPECT_EQ(std::vector<uint8_t>(images[2], images[2] + 4), c.expected);
    EXPECT_EQ(images[0][1], images[0][0]);
    EXPECT_EQ(images[1][0], c.expected[3]);
    for (auto* image8 : images) delete[] image8;
  }
}

TEST(CtmFile, RewritesTheHeaderAndKeepsTheBlocks) {
  TempFolder dir;
  const std::string path = dir.write("A.CTM", small_ctm_bytes());
  ReadRecord r;
  int64_t data_offset = 0;
  ASSERT_EQ(read_ctm_header(path, r.data, data_offset), 1);
  // Changes x last at kBox + 4 and the minimum at kMin. The rewritten file may differ from the
  // original only in those two ints.
  r.data.box[1] = 0;
  r.data.min_value = -7;
  // The file is named in lower case here while it is A.CTM on disk. The test expects success and
  // the original spelling to be kept.
  ASSERT_EQ(rewrite_ctm_header(dir.file("a.ctm"), r.data), 1);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"A.CTM"}) << "rewritten under its own spelling";
  EXPECT_EQ(read_bytes(path), patched(patched(small_ctm_bytes(), kBox + 4, 0), kMin, -7));

  // A record of another slice count would leave the blocks behind its tables.
  std::vector<double> z(2);
  std::vector<int32_t> table(2);
  CtmData two = r.data;
  // A record of two slices against a file of one is refused.
  two.nz = 2, two.z_positions = z.data(), two.slice_sizes = table.data(), two.slice_offsets = table.data();
  const std::string before = read_bytes(path);
  EXPECT_EQ(rewrite_ctm_header(path, two), -1);
  // One slice but no size table is refused as well, and the file stays byte for byte as it was.
  two.nz = 1, two.slice_sizes = nullptr;
  EXPECT_EQ(rewrite_ctm_header(path, two), -1);
  EXPECT_EQ(read_bytes(path), before);
  // A missing file gives 0, and an existing file with another magic gives -1.
  EXPECT_EQ(rewrite_ctm_header(dir.file("none.ctm"), r.data), 0);
  EXPECT_EQ(rewrite_ctm_header(dir.write("bad.ctm", "CTM6.1" + before.substr(6)), r.data), -1);
}

TEST(CtmFile, WriterRefusesWhatItCannotWriteAndKeepsTheOldFile) {
  TempFolder dir;
  const std::string path = dir.write("v.ctm", small_ctm_bytes());
  Volume v(4, 3, 2, 0, 5);
  struct Case {
    const char* what;
    void (*spoil)(CtmData&);
  };
  // For the int32 case, 65536 * 10923 = 715,849,728 pixels a plane. At 3 bytes a pixel, the most
  // the readers accept, a block could need 2,147,549,184 bytes, which is past INT32_MAX.
  const Case cases[] = {
      {"negative nx", [](CtmData& d) { d.nx = -4; }},
      {"negative nz", [](CtmData& d) { d.nz = -1; }},
      {"no volume", [](CtmData& d) { d.volume = nullptr; }},
      {"no z positions", [](CtmData& d) { d.z_positions = nullptr; }},
      {"no projection", [](CtmData& d) { d.previews[1] = nullptr; }},
      {"slice block beyond int32", [](CtmData& d) { d.nx = 0x10000, d.ny = 0x2AAB; }},
      {"voxel count overflow", [](CtmData& d) { d.nx = d.ny = d.nz = 0x7fffffff; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CtmData d = v.record();
    c.spoil(d);
    // Each refusal leaves the earlier file's bytes untouched.
    EXPECT_EQ(write_ctm_file(path, d), -1);
    EXPECT_EQ(read_bytes(path), small_ctm_bytes());
  }
  {
    // With test::RenameFault in place the write returns -1. The old file survives, and no other
    // file is left in the folder.
    test::RenameFault fault(".ctm");
    EXPECT_EQ(write_ctm_file(path, v.record()), -1);
  }
  EXPECT_EQ(read_bytes(path), small_ctm_bytes());
  EXPECT_EQ(dir.names(), std::vector<std::string>{"v.ctm"});
  // A folder that does not exist gives 0.
  EXPECT_EQ(write_ctm_file(dir.file("no/folder/v.ctm"), v.record()), 0);
}

TEST(CtmFile, RefusesDamagedFilesInEveryReader) {
  const std::string good = small_ctm_bytes();
  struct Case {
    const char* what;
    std::string bytes;
    int file, slice, previews;  // results of read_ctm_file, read_ctm_slice (mode 1), read_ctm_previews
  };
  // The three numbers are the expected results of the whole-file reader, the mode 1 slice reader
  // and the projection reader. Header damage gives -1 from the whole-file reader but 0 from the
  // other two. Where the whole-file reader returns 1, the damage is an offset that it accepts and
  // the slice or projection reader refuses. For the 4-pixel slice, sizes 3 and 13 fall outside one
  // to three bytes a pixel. kPreviewDims + 4 is projection 0's height, which nz makes 1.
  // kPreviewSizes + 8 raises projection 2's size from 8 to 12, past the end of the file.
  const std::vector<Case> cases = {
      {"wrong magic", "CTM6.1" + good.substr(6), -1, 0, 0},
      {"nz beyond the file", patched(good, kNz, 0x7fffffff), -1, 0, 0},
      {"negative nz", patched(good, kNz, -1), -1, 0, 0},
      {"negative nx", patched(good, kNx, -2), -1, 0, 0},
      {"plane of 2^62 pixels", patched(patched(good, kNx, 0x7fffffff), kNy, 0x7fffffff), -1, -1, 1},
      {"negative slice size", patched(good, kSliceSize, -1), -1, -1, 1},
      {"slice size under a byte a pixel", patched(good, kSliceSize, 3), -1, -1, 1},
      {"slice size over 3 bytes a pixel", patched(good, kSliceSize, 13), -1, -1, 1},
      {"slice block ending early", patched(good, kSliceSize, 5), -1, -1, 1},
      {"slice offset before the blocks", patched(good, kSliceOffset, -1), 1, -1, 1},
      {"slice offset past the end", patched(good, kSliceOffset, 20), 1, -1, 1},
      {"projection sizes not the volume's", patched(good, kPreviewDims + 4, 2), -1, 1, -1},
      {"negative projection height", patched(good, kPreviewDims + 4, -1), -1, 1, -1},
      {"projection dims overflowing", patched(patched(good, kPreviewDims + 16, 0x7fffffff), kPreviewDims + 20,
                                              0x7fffffff), -1, 1, -1},
      {"projection block past the end", patched(good, kPreviewSizes + 8, 12), -1, 1, -1},
      {"projection offset past the end", patched(good, kPreviewOffsets + 4, 1 << 30), 1, 1, -1},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("bad.ctm", c.bytes);
    ReadRecord r;
    EXPECT_EQ(read_ctm_file(path, r.data), c.file);
    if (c.file != 1) expect_released(r.data);
    free_ctm_data(r.data);

    // A non-null start value, so the test sees the reader set image to nullptr on failure.
    // delete[] then frees only a buffer the reader returned.
    int16_t* image = reinterpret_cast<int16_t*>(&r);
    EXPECT_EQ(read_ctm_slice(path, 1, 0, r.data, image), c.slice);
    if (c.slice != 1) {
      EXPECT_EQ(image, nullptr);
      expect_released(r.data);
    }
    delete[] image;
    free_ctm_data(r.data);

    uint8_t* images[3] = {};
    EXPECT_EQ(read_ctm_previews(path, r.data, images), c.previews);
    if (c.previews != 1) expect_released(r.data);
    for (auto* p : images) {
      if (c.previews != 1) {
        EXPECT_EQ(p, nullptr);
      }
      delete[] p;
    }
  }
  // An empty folder: the header, whole-file and slice readers each give 0 for the missing file.
  TempFolder none;
  ReadRecord r;
  int64_t offset = 0;
  int16_t* image = nullptr;
  EXPECT_EQ(read_ctm_header(none.file("x.ctm"), r.data, offset), 0);
  EXPECT_EQ(read_ctm_file(none.file("x.ctm"), r.data), 0);
  EXPECT_EQ(read_ctm_slice(none.file("x.ctm"), 1, 0, r.data, image), 0);
  // A wrong magic makes even the header reader return -1 and release what it filled.
  EXPECT_EQ(read_ctm_header(dir.write("m.ctm", "CTM6.1" + good.substr(6)), r.data, offset), -1);
  expect_released(r.data);
}

TEST(CtmFile, SliceReadersRefuseOtherModesAndBoxesOutsideTheVolume) {
  const std::string good = small_ctm_bytes();
  TempFolder dir;
  struct Case {
    const char* what;
    std::string bytes;
    int mode, expected;
  };
  // Modes other than 0 and 1 are refused. Mode 1 reads the whole plane and does not check the box,
  // so a box past the row fails only in mode 0. kBox + 4 is x last, kBox + 8 is y first and kBox +
  // 20 is z last, measured against nx = 2 and nz = 1.
  const std::vector<Case> cases = {
      {"mode 2", good, 2, -1},
      {"mode -1", good, -1, -1},
      {"box past the row", patched(good, kBox + 4, 2), 0, -1},
      {"box past the row, whole plane", patched(good, kBox + 4, 2), 1, 1},
      {"box starting before the volume", patched(good, kBox + 8, -1), 0, -1},
      {"inverted box", patched(patched(good, kBox, 1), kBox + 4, 0), 0, -1},
      {"box past the last slice", patched(good, kBox + 20, 1), 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("w.ctm", c.bytes);
    ReadRecord r;
    int16_t* image = nullptr;
    uint8_t* image8 = nullptr;
    EXPECT_EQ(read_ctm_slice(path, c.mode, 0, r.data, image), c.expected);
    delete[] image;
    free_ctm_data(r.data);
    // The 8-bit reader gives the same results and returns no image when it refuses.
    EXPECT_EQ(read_ctm_slice_8bit(path, c.mode, 0, r.data, image8), c.expected);
    if (c.expected != 1) {
      EXPECT_EQ(image8, nullptr);
    }
    delete[] image8;
  }
}

TEST(CtmFile, EveryPrefixIsRefused) {
  // A written three-slice volume, so the prefixes cut through the header, the slice blocks and the
  // projection blocks.
  Volume v(3, 2, 3, 1, 21);
  TempFolder dir;
  ASSERT_EQ(write_ctm_file(dir.file("v.ctm"), v.record()), 1);
  const std::string bytes = read_bytes(dir.file("v.ctm"));
  test::expect_every_prefix_refused(bytes, [](const std::string& path) {
    ReadRecord r;
    const int result = read_ctm_file(path, r.data);
    expect_released(r.data);
    return result;
  });
  // Only prefixes of the header, given to the projection reader.
  test::expect_every_prefix_refused(bytes.substr(0, static_cast<std::size_t>(ctm_header_bytes(3))),
                                    [](const std::string& path) {
                                      ReadRecord r;
                                      uint8_t* images[3] = {};
                                      return read_ctm_previews(path, r.data, images);
                                    },
                                    0);
}

}  // namespace
}  // namespace qv
