// Slices kept from the size search against slices read after it: the same
// volume, range, signedness, progress steps and refusals, whether the first
// image's size turns out to be the common size or not.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image_files.h"
#include "importer/stack/images/image_kind.h"
#include "importer/stack/size_search.h"
#include "importer/stack/stack_volume.h"
#include "support/temp_folder.h"
#include "tiff_files.h"

namespace qv::test {
namespace {

// A grey BMP of w x h whose pixel (x, y) is value(x, y).
std::string grey_image(int w, int h, const std::function<int(int, int)>& value) {
  // Values are pushed row by row, top row first, which is the order grey_bmp_file takes; a value
  // outside 0..255 wraps in the cast.
  std::vector<uint8_t> values;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) values.push_back(static_cast<uint8_t>(value(x, y)));
  return grey_bmp_file(w, h, values);
}

// What reading a stack gave: the search, the volume stage's outcome, its
// progress steps and the volume.
struct StackRead {
  StackSize size;
  // The outcome stays kNoMemory when read_stack returns before the volume stage, so two reads that
  // both stop early still compare equal.
  VolumeOutcome outcome = VolumeOutcome::kNoMemory;
  VolumeFailure failure;
  std::vector<int> progress;
  std::vector<int16_t> voxels;
  int32_t is_signed = 0;
  ValueRange range;
};

// Reads `paths` as a build does, with the slices of the search kept or not.
StackRead read_stack(const std::vector<std::string>& paths, VolumeOptions options, bool keep_early) {
  StackRead read;
  auto progress = [&read](int percent) { read.progress.push_back(percent); };
  std::optional<EarlySlices> early;
  if (keep_early) {
    // EarlySlices is built before the search so that the search can ask it for each size through
    // the callback, and the slices read for that can be kept for the volume stage.
    early.emplace(paths, options);
    read.size = find_stack_size(paths, 3, progress, [&early](int64_t i, int32_t& w, int32_t& h, Reason& why) {
      return early->read_size(i, w, h, why);
    });
  } else {
    read.size = find_stack_size(paths, 3, progress);
  }
  // A failed search or a width below 5 ends the read here, leaving outcome, voxels and range at
  // their defaults.
  if (read.size.failed_index >= 0 || read.size.width < 5) return read;
  // The volume is laid out in the size the search found, which can differ from the first image's
  // size.
  options.layout.width = read.size.width;
  options.layout.height = read.size.height;
  StackVolume volume;
  // The kept slices go in only when they were kept; a null pointer leaves every slice to be read
  // after the search.
  read.outcome = read_stack_volume(paths, options, progress, volume, read.failure, early ? &*early : nullptr);
  if (read.outcome != VolumeOutcome::kRead) return read;
  // The whole volume is copied, plane() voxels for each of the nz slices.
  read.voxels.assign(volume.voxels(), volume.voxels() + volume.plane() * volume.nz);
  read.is_signed = volume.is_signed;
  read.range = volume.range;
  return read;
}

TEST(EarlySlices, KeptSlicesGiveTheVolumeThatReadingAfterTheSearchGives) {
  TempFolder dir;
  // ramp(k) gives each image its own pattern: ramp(1) at (2, 3) is (74 + 33 + 50) % 256 = 157.
  const auto ramp = [](int k) { return [k](int x, int y) { return (x * 37 + y * 11 + k * 50) % 256; }; };
  std::vector<uint16_t> tiff_values(9 * 7);
  for (std::size_t i = 0; i < tiff_values.size(); ++i) tiff_values[i] = static_cast<uint16_t>(700 * i + 3);
  ASSERT_TRUE(write_tiff16(dir.file("t0.tif"), 9, 7, tiff_values));
  // t1 is 10 x 8, larger than t0's 9 x 7, so the first TIFF the reader accepts is not the common
  // size.
  ASSERT_TRUE(write_tiff16(dir.file("t1.tif"), 10, 8, std::vector<uint16_t>(80, 60000)));
  LibtiffImage signed_samples;
  signed_samples.width = 9;
  signed_samples.height = 7;
  signed_samples.sample_format = SAMPLEFORMAT_INT;
  // Every fifth sample is negative (-3000 + i), stored as its 32-bit pattern; the others are 90 *
  // i, at most 5580.
  for (int i = 0; i < 63; ++i) signed_samples.samples.push_back(static_cast<uint32_t>(i % 5 == 0 ? -3000 + i : 90 * i));
  ASSERT_TRUE(write_tiff(dir.file("t2.tif"), signed_samples));
  QImage colour(9, 7, QImage::Format_RGB888);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) colour.setPixel(x, y, qRgb(25 * x, 200 - 20 * y, 90 + 3 * x * y));
  ASSERT_TRUE(write_jpeg(colour, dir.file("c.jpg")));
  const struct {
    const char* what;
    std::vector<std::string> paths;
    bool tiff_mode;
  } cases[] = {
      {"one size throughout",
       {dir.write("a.bmp", grey_image(9, 7, ramp(0))), dir.write("b.bmp", grey_image(9, 7, ramp(1)))}, false},
      {"a larger image after the first",
       {dir.write("c.bmp", grey_image(9, 7, ramp(2))), dir.write("d.bmp", grey_image(12, 9, ramp(3)))}, false},
      {"a lower image after the first",
       {dir.write("e.bmp", grey_image(9, 7, ramp(4))), dir.write("f.bmp", grey_image(12, 6, ramp(5)))}, false},
      {"a JPEG among BMP images", {dir.write("g.bmp", grey_image(9, 7, ramp(6))), dir.file("c.jpg")}, false},
      {"a TIFF the reader refuses first",
       {dir.write("bad.tif", "II* not a TIFF"), dir.file("t0.tif"), dir.file("t1.tif")}, true},
      {"TIFFs of signed and unsigned samples", {dir.file("t2.tif"), dir.file("t0.tif")}, true},
      {"a BMP that fails to load",
       {dir.write("h.bmp", grey_image(9, 7, ramp(7))), dir.write("cut.bmp", grey_image(9, 7, ramp(8)).substr(0, 99))},
       false},
  };
  // Each case runs four times, with the median off and on and the rows in order and reversed.
  for (const auto& c : cases)
    for (bool median : {false, true})
      for (bool reverse : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (median ? ", median" : "") + (reverse ? ", reversed" : ""));
        VolumeOptions options;
        options.layout.reverse_rows = reverse;
        options.tiff_mode = c.tiff_mode;
        options.median = median;
        options.level_shift = true;
        options.threads = 3;
        // The same options are read with the search's slices kept and without them; the size, the
        // refusal, the progress steps, the voxels, the signedness and the range must all match.
        const StackRead kept = read_stack(c.paths, options, true);
        const StackRead read = read_stack(c.paths, options, false);
        EXPECT_EQ(kept.size.failed_index, read.size.failed_index);
        EXPECT_EQ(kept.size.reason, read.size.reason);
        EXPECT_EQ(std::pair(kept.size.width, kept.size.height), std::pair(read.size.width, read.size.height));
        EXPECT_EQ(kept.outcome, read.outcome);
        EXPECT_EQ(kept.progress, read.progress);
        EXPECT_EQ(kept.voxels, read.voxels);
        EXPECT_EQ(kept.is_signed, read.is_signed);
        EXPECT_EQ(std::pair(kept.range.min, kept.range.max), std::pair(read.range.min, read.range.max));
      }
}

}  // namespace
}  // namespace qv::test
