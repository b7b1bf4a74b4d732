// Builds of fixed stacks keep the bytes of their four files: each case's
// checksum was taken of the files an earlier build made of the same stack,
// so a change to how the values are read, filtered, shifted or coded shows
// here even where no other test looks. Stacks of 17 and 40 slices cross the
// batches the ".ctm" is coded in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "build_fixture.h"
#include "image_files.h"
#include "tiff_files.h"

namespace qv::test {
namespace {

// FNV-1a over 64 bits: each byte is XORed into the hash, which is then multiplied by the FNV
// prime. Passing the previous result as `hash` continues the same run, so hashing files one after
// another gives the hash of their bytes joined end to end.
uint64_t fnv1a(const std::string& bytes, uint64_t hash = 14695981039346656037ull) {
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

using Sample = std::function<uint32_t(int x, int y, int k)>;

// Every TIFF and BMP the stacks below write has this size.
inline constexpr int kWidth = 23, kHeight = 19;

// Samples are stored row by row, with a pixel's channels side by side. Channel c takes the sample
// of x + 7c, so the channels of one pixel differ. A palette image gets 3 << bits entries, one
// table each for red, green and blue; at 8 bits that is 768 values of i * 2311 mod 65536.
LibtiffImage tiff_image(uint16_t photometric, uint16_t bits, uint16_t spp, int k, const Sample& sample) {
  LibtiffImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.photometric = photometric;
  image.bits = bits;
  image.samples_per_pixel = spp;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < spp; ++c) image.samples.push_back(sample(x + 7 * c, y, k));
  if (photometric == PHOTOMETRIC_PALETTE)
    for (int i = 0; i < 3 << bits; ++i) image.colour_map.push_back(static_cast<uint16_t>(i * 2311 % 65536));
  return image;
}

// `write` fills the folder and the list of image paths. The three flags go straight into the build
// input, and `checksum` is the one hash expected over the four written files.
struct Stack {
  const char* what;
  std::function<void(TempFolder&, std::vector<std::string>&)> write;
  bool level_shift, median, reverse_rows;
  uint64_t checksum;
};

// `count` 16-bit grey TIFFs of the samples.
auto grey16(int count, Sample sample) {
  // The lambda holds its own copies of count and sample. Names run s100, s101 and so on, so they
  // sort in slice order up to 900 slices.
  return [count, sample](TempFolder& dir, std::vector<std::string>& images) {
    for (int k = 0; k < count; ++k) {
      const std::string path = dir.file("s" + std::to_string(100 + k) + ".tif");
      ASSERT_TRUE(write_tiff(path, tiff_image(PHOTOMETRIC_MINISBLACK, 16, 1, k, sample)));
      images.push_back(path);
    }
  };
}

// `narrow` stays within 1000..20999, while `full` wraps around the whole 16-bit range.
uint32_t narrow(int x, int y, int k) { return 1000 + (x * 37 + y * 101 + k * 523) % 20000; }
uint32_t full(int x, int y, int k) { return (x * 4099 + y * 7919 + k * 1237) % 65536; }

// Six kinds, each with its own k so no two slices match. The 1-bit image holds only 0 and 1.
void every_kind(TempFolder& dir, std::vector<std::string>& images) {
  const Sample byte = [](int x, int y, int k) { return (x * 11 + y * 29 + k * 5) % 256; };
  const LibtiffImage kinds[] = {
      tiff_image(PHOTOMETRIC_MINISBLACK, 8, 1, 0, byte),
      tiff_image(PHOTOMETRIC_RGB, 8, 3, 1, byte),
      tiff_image(PHOTOMETRIC_RGB, 8, 4, 2, byte),
      tiff_image(PHOTOMETRIC_PALETTE, 8, 1, 3, byte),
      tiff_image(PHOTOMETRIC_MINISBLACK, 1, 1, 4, [](int x, int y, int k) { return (x + y + k) % 3 == 0 ? 1u : 0u; }),
      tiff_image(PHOTOMETRIC_MINISBLACK, 16, 1, 5, full),
  };
  for (std::size_t k = 0; k < std::size(kinds); ++k) {
    const std::string path = dir.file("k" + std::to_string(k) + ".tif");
    ASSERT_TRUE(write_tiff(path, kinds[k]));
    images.push_back(path);
  }
}

// The file written here has the same name as slice 11 of grey16 (100 + 11), so it replaces that
// slice on disk and in the list. Its bytes start like a little-endian TIFF but hold no readable
// directory.
void forty_with_a_refused_file(TempFolder& dir, std::vector<std::string>& images) {
  grey16(40, full)(dir, images);
  images[11] = dir.write("s111.tif", "II*\0 not a directory");
}

// Each pixel's three bytes come from x, y and k, so every one of the 17 slices differs.
void colour_bmps(TempFolder& dir, std::vector<std::string>& images) {
  for (int k = 0; k < 17; ++k) {
    std::vector<Bgr> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        pixels.push_back({uint8_t((x * 13 + k) % 256), uint8_t((y * 17 + 3 * k) % 256), uint8_t((x * y + k) % 256)});
    images.push_back(dir.write("b" + std::to_string(100 + k) + ".bmp", bmp_file(kWidth, kHeight, pixels)));
  }
}

// These sums only hold for the exact images and flags above, so changing any of them changes the
// expected value.
const Stack kStacks[] = {
    {"17 narrow 16-bit slices, shifted to start at 0",
     grey16(17, narrow), true, false, false, 0x61fe6dca1419011aull},
    {"17 full-range 16-bit slices, shifted to signed, median, rows reversed",
     grey16(17, full), true, true, true, 0x82ea625d00fd288dull},
    {"17 full-range 16-bit slices as stored",
     grey16(17, full), false, false, false, 0xf26c6381a1fa9828ull},
    {"40 16-bit slices, one refused, median",
     forty_with_a_refused_file, false, true, false, 0x18894a578d136a65ull},
    {"40 16-bit slices, one refused, median, shifted",
     forty_with_a_refused_file, true, true, false, 0x29f7add04e2beed7ull},
    {"grey, RGB, RGBA, palette, 1-bit and 16-bit TIFFs, shifted",
     every_kind, true, false, false, 0x4783628d1615ea60ull},
    {"grey, RGB, RGBA, palette, 1-bit and 16-bit TIFFs, median",
     every_kind, false, true, true, 0x33ed0324e2cf4284ull},
    {"17 colour BMPs, median",
     colour_bmps, false, true, false, 0x586ea889a496b514ull},
};

TEST(KeptBytes, BuildsOfFixedStacksKeepTheirFourFiles) {
  for (const Stack& s : kStacks) {
    SCOPED_TRACE(s.what);
    TempFolder dir;
    StackBuildInput input;
    ASSERT_EQ(make_project_paths(dir.file("proj.sys"), input.output), 1);
    s.write(dir, input.images);
    input.tiff_mode = 1;
    input.level_shift = s.level_shift;
    input.median = s.median;
    input.reverse_rows = s.reverse_rows;
    input.pixel_x = 0.25;
    input.slice_distance = 0.5;
    input.patient_name = "patient";
    ScriptedDialogs dialogs;
    Localize localize;
    RecordingView view;
    ASSERT_TRUE(build_stack_project(input, dialogs, localize, view, 3));
    // The run starts from the same basis as fnv1a's default. That makes the result one hash of
    // ctm, sys, set and pai concatenated in this order, so swapping files also changes it.
    uint64_t checksum = 14695981039346656037ull;
    for (const std::string* path : {&input.output.ctm, &input.output.sys, &input.output.set, &input.output.pai})
      checksum = fnv1a(read_bytes(*path), checksum);
    EXPECT_EQ(checksum, s.checksum);
  }
}

}  // namespace
}  // namespace qv::test
