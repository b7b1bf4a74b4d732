// Projects built from BMP and JPEG stacks and read back: the grey values,
// the cut, the row order, the median filter, the records of all four files,
// the progress steps, and refusals that write nothing.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <limits>

#include "build_fixture.h"
#include "image_files.h"
#include "jpeg_files.h"
#include "reason_texts.h"
#include "importer/stack/images/grey_slice.h"
#include "importer/stack/stack_messages.h"
#include "importer/stack/stack_volume.h"
#include "project/set_file.h"
#include "project/sys_file.h"

namespace qv::test {
namespace {

using StackBuild = BuildFixture;

// A w x h image whose pixel (x, y) is `value(x, y)` as grey.
template <typename Value>
std::string grey_image(int w, int h, Value value) {
  // Values go in top row first, w to a row, as grey_bmp_file takes them; the cast keeps only the
  // low byte, so a value of 256 would be stored as 0.
  std::vector<uint8_t> values;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) values.push_back(static_cast<uint8_t>(value(x, y)));
  return grey_bmp_file(w, h, values);
}

// The maximum of the volume along `axis` at image pixel (u, v).
int projected(const WrittenProject& p, int axis, int u, int v) {
  const CtmData& c = p.ctm;
  // Starting below every voxel lets any value, even 0, replace it; a depth of zero would return
  // this -1.
  int best = -1;
  // (u, v) are the two remaining coordinates in order: axis 0 projects onto (y, z), axis 1 onto
  // (x, z), axis 2 onto (x, y). This matches dims below: {5, 3}, {6, 3}, {6, 5} for a 6 x 5 x 3
  // volume.
  const int depth = axis == 0 ? c.nx : axis == 1 ? c.ny : c.nz;
  for (int t = 0; t < depth; ++t)
    best = std::max(best, axis == 0 ? p.value(t, u, v) : axis == 1 ? p.value(u, t, v) : p.value(u, v, t));
  return best;
}

TEST_F(StackBuild, ABmpStackGivesItsGreyValuesAndEveryRecord) {
  for (int k = 0; k < 3; ++k) {
    std::vector<Bgr> pixels;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        // The grey values run from 0 at (0, 0) of image 0 to 20 + 5 + 28 = 53 at (5, 4) of image
        // 2. That keeps them below the coloured pixels' greys, so the maximum comes from those.
        const auto v = static_cast<uint8_t>(10 * k + x + 7 * y);
        pixels.push_back({v, v, v});
      }
    if (k == 0) {
      // Bgr holds blue, green, red, so {0, 0, 255} is pure red and becomes grey 76, green 150 and
      // blue 28, as grey_value weighs them.
      pixels[1 * 6 + 1] = {0, 0, 255};  // red
      pixels[1 * 6 + 2] = {0, 255, 0};  // green
      pixels[1 * 6 + 3] = {255, 0, 0};  // blue
    }
    if (k == 2) {
      // The last image as an 8-bit palette file stored from the top: each
      // pixel's palette entry is its own grey.
      std::vector<Bgr> palette(256), indices;
      for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
      // An 8-bit file takes the palette index from the first channel; with the identity grey
      // palette each index is also the pixel's grey.
      for (const Bgr& p : pixels) indices.push_back({p[0], 0, 0});
      // The upper-case extension and the top-down row order are both checked to give the same
      // slice as the other two files.
      add("img2.BMP", bmp_file(6, 5, indices, true, palette));
    } else {
      add("img" + std::to_string(k) + ".bmp", bmp_file(6, 5, pixels));
    }
  }
  input.pixel_x = 0.25;
  input.pixel_y = 0.5;
  input.slice_distance = 0.3;
  input.patient_name = "山田 Taro";
  ASSERT_TRUE(build());
  EXPECT_TRUE(dialogs.calls.empty());
  // All three images agree on 6 x 5, so the size search reports a single size.
  EXPECT_EQ(view.sizes, (std::vector<std::pair<int32_t, int32_t>>{{6, 5}}));
  // Size search 0, 0, 33, 66, back to 0; the volume 0; slices 0, 16, 33;
  // then 50, 80, 90, 100.
  EXPECT_EQ(view.progress, (std::vector<int>{0, 0, 33, 66, 0, 0, 0, 16, 33, 50, 80, 90, 100}));

  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  const CtmData& c = p.ctm;
  EXPECT_EQ(std::string(c.magic), "CTM6.2");
  EXPECT_EQ((std::vector<int>{c.nx, c.ny, c.nz}), (std::vector<int>{6, 5, 3}));
  EXPECT_EQ(c.pitch_x, 0.25);
  EXPECT_EQ(c.pitch_y, 0.5);
  // Slice k sits at k times slice_distance: 0, 0.3, 0.6.
  EXPECT_EQ((std::vector<double>(c.z_positions, c.z_positions + 3)), (std::vector<double>{0.0, 0.3, 2 * 0.3}));
  // The box holds the first and last index on each axis, nx - 1 = 5, ny - 1 = 4, nz - 1 = 2, so it
  // covers the whole volume.
  EXPECT_EQ((std::vector<int>(c.box, c.box + 6)), (std::vector<int>{0, 5, 0, 4, 0, 2}));
  // The range 0..150 fits in unsigned 16 bits and already starts at 0, so no shift and no sign are
  // applied.
  EXPECT_EQ(c.is_signed, 0);
  for (int z = 0; z < 3; ++z)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        // These three pixels were coloured in image 0 and are checked for their weighted grey just
        // below.
        if (z == 0 && y == 1 && x >= 1 && x <= 3) continue;
        ASSERT_EQ(p.value(x, y, z), 10 * z + x + 7 * y) << x << " " << y << " " << z;
      }
  EXPECT_EQ(p.value(1, 1, 0), 76);
  EXPECT_EQ(p.value(2, 1, 0), 150);
  EXPECT_EQ(p.value(3, 1, 0), 28);
  EXPECT_EQ(c.min_value, 0);
  // The maximum comes from the green pixel, 150, above every grey of the pattern (at most 53).
  EXPECT_EQ(c.max_value, 150);
  const int dims[3][2] = {{5, 3}, {6, 3}, {6, 5}};
  for (int axis = 0; axis < 3; ++axis)
    for (int v = 0; v < dims[axis][1]; ++v)
      for (int u = 0; u < dims[axis][0]; ++u)
        ASSERT_EQ(static_cast<uint16_t>(c.previews[axis][u + dims[axis][0] * v]), projected(p, axis, u, v))
            << "axis " << axis << " at " << u << ", " << v;

  const PaiData& a = p.pai;
  EXPECT_EQ(a.median_flag, 0);
  EXPECT_EQ(a.slice_count, 3);
  EXPECT_EQ(pai_text(a.first_image_name), "img0.bmp");
  EXPECT_EQ(pai_text(a.patient_name), "山田 Taro");
  EXPECT_EQ(std::string(a.patient_name, 9), "\x8E\x52\x93\x63\x20Taro");  // stored as CP932
  EXPECT_EQ(std::string(a.uid_text), "NON SOP-UID");
  EXPECT_EQ(std::string(a.info_text5), "    ");
  // These fixed fields are checked against fixed numbers, since a stack build supplies nothing for
  // them.
  EXPECT_EQ((std::vector<int>{a.info_int1, a.info_int3, a.info_int6, a.info_int8, a.info_int9, a.info_int10}),
            (std::vector<int>{1, 3, 3, 8, 8, 7}));
  EXPECT_EQ(a.info_real8, 1.0);
  EXPECT_EQ(a.pixel_x, 0.25);
  EXPECT_EQ(a.pixel_y, 0.5);
  // Every spacing equals slice_distance, and the positions are its running sum.
  EXPECT_EQ((std::vector<double>(a.slice_spacings, a.slice_spacings + 3)), (std::vector<double>(3, 0.3)));
  EXPECT_EQ((std::vector<double>(a.slice_positions, a.slice_positions + 3)),
            (std::vector<double>{0.0, 0.3, 2 * 0.3}));
  EXPECT_EQ(std::pair(a.image_width, a.image_height), std::pair(6, 5));

  SysData sys;
  // read_sys_file reports success as 1.
  ASSERT_EQ(read_sys_file(input.output.sys, sys), 1);
  EXPECT_EQ(std::string(sys.magic), "SYS100");
  // Only the status entries up to and including COMP_CTM are marked done; the rest stay 0.
  for (int i = 0; i < kSysStatusCount; ++i) EXPECT_EQ(sys.status[i], i <= COMP_CTM ? 1 : 0) << i;
  ASSERT_EQ(write_set_file(dir.file("fresh.set"), new_project_set_data()), 1);
  // The set file must match, byte for byte, the one written for a new project.
  EXPECT_EQ(read_bytes(input.output.set), read_bytes(dir.file("fresh.set")));
}

TEST_F(StackBuild, TheFilesDoNotDependOnTheNumberOfThreads) {
  for (int k = 0; k < 9; ++k)
    add("s" + std::to_string(k) + ".bmp", grey_image(8, 7, [k](int x, int y) { return (x * 31 + y * 17 + k * 5) % 256; }));
  input.median = true;
  // The same stack is built with one thread and then with four. The volume file and the progress
  // steps must match exactly, so neither may depend on which thread finishes first.
  ASSERT_TRUE(build(1));
  const std::string one_thread = read_bytes(input.output.ctm);
  const std::vector<int> one_thread_progress = view.progress;
  view.progress.clear();
  dialogs.answers.push_back(kResultYes);  // the project now exists
  ASSERT_TRUE(build(4));
  EXPECT_EQ(read_bytes(input.output.ctm), one_thread);
  EXPECT_EQ(view.progress, one_thread_progress);
}

TEST_F(StackBuild, ReversedRowsPutTheFirstImageRowLast) {
  add("a.bmp", grey_image(5, 6, [](int x, int y) { return 10 * y + x; }));
  input.reverse_rows = true;
  ASSERT_TRUE(build());
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(p.value(x, 5 - y, 0), 10 * y + x);
}

TEST_F(StackBuild, TheMedianRemovesABrightInteriorPixelAndKeepsOneOnTheBorder) {
  // (2, 2) is interior, with eight neighbours at 50, so its median is 50. (0, 3) lies on the left
  // border, which the filter leaves as it is.
  add("a.bmp", grey_image(6, 6, [](int x, int y) { return (x == 2 && y == 2) || (x == 0 && y == 3) ? 250 : 50; }));
  input.median = true;
  ASSERT_TRUE(build());
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  EXPECT_EQ(p.value(2, 2, 0), 50);
  EXPECT_EQ(p.value(0, 3, 0), 250);
  // The maximum is taken after filtering: the border pixel's 250 survives, while the interior
  // one's does not.
  EXPECT_EQ(p.ctm.max_value, 250);
  EXPECT_EQ(p.pai.median_flag, 1);
}

TEST_F(StackBuild, ImagesOfDifferentSizesAreCutToTheSmallest) {
  add("wide.bmp", grey_image(7, 5, [](int x, int y) { return x + 10 * y; }));
  add("tall.bmp", grey_image(6, 8, [](int x, int y) { return 100 + x + 10 * y; }));
  ASSERT_TRUE(build());
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  // Width is cut to the narrower image (6) and height to the shorter one (5), each image keeping
  // its top-left corner.
  ASSERT_EQ(std::pair(p.ctm.nx, p.ctm.ny), std::pair(6, 5));
  EXPECT_EQ(std::pair(p.pai.image_width, p.pai.image_height), std::pair(6, 5));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(p.value(x, y, 0), x + 10 * y);
      EXPECT_EQ(p.value(x, y, 1), 100 + x + 10 * y);
    }
}

TEST_F(StackBuild, GreyAndColourJpegsGiveTheGreyOfTheirDecodedPixels) {
  // Rows long enough to be worked many pixels at a time, and a tail.
  const int width = 61, height = 7;
  QImage grey(width, height, QImage::Format_Grayscale8), colour(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = (20 * x + y) % 256;
      grey.setPixel(x, y, qRgb(v, v, v));
      colour.setPixel(x, y, qRgb((25 * x) % 256, 200 - 20 * y, (90 + 3 * x * y) % 256));
    }
  ASSERT_TRUE(write_jpeg(grey, dir.file("a.jpg")));
  ASSERT_TRUE(write_jpeg(colour, dir.file("b.JPEG")));
  input.images = {dir.file("a.jpg"), dir.file("b.JPEG")};
  ASSERT_TRUE(build());
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  for (int k = 0; k < 2; ++k) {
    // qt_decoded gives pixels as blue, green, red, the same order grey_value takes, so the
    // expected grey is computed from Qt's own decoding.
    const std::vector<Bgr> decoded = qt_decoded(input.images[k]);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Bgr& c = decoded[y * width + x];
        ASSERT_EQ(p.value(x, y, k), grey_value(c[0], c[1], c[2])) << k << ": " << x << ", " << y;
      }
  }
}

TEST_F(StackBuild, RefusedBuildsWriteNothing) {
  // Varied pixels: the scan data, after the headers, is most of the file.
  QImage jpeg(32, 32, QImage::Format_RGB888);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) jpeg.setPixel(x, y, qRgb((x * 53 + y * 7) % 256, (x * y * 5) % 256, 9 * y));
  ASSERT_TRUE(write_jpeg(jpeg, dir.file("good.jpg")));
  const std::string good_jpeg = read_bytes(dir.file("good.jpg"));
  // Images claiming sizes their data cannot fill ask for a volume of 100 MB,
  // which is had but never filled, or of 74 GB, more than a machine has:
  // either way the first image is named, not the memory.
  std::vector<std::pair<std::string, std::string>> large_claims, huge_claims;
  for (int k = 0; k < 2; ++k)
    large_claims.push_back({"large" + std::to_string(k) + ".jpg", claiming_size(good_jpeg, 5000, 5000)});
  for (int k = 0; k < 1100; ++k)
    huge_claims.push_back({"huge" + std::to_string(k) + ".jpg", claiming_size(good_jpeg, 8192, 4096)});
  // Arithmetic-coded images, whose decoder reads zeros once the data ends,
  // claiming more pixels than a slice may have: refused by their headers.
  const auto sample = [](int x, int y, int c) { return static_cast<uint8_t>(x * 5 + y * 3 + c * 70); };
  const std::string arithmetic = libjpeg_file(16, 16, 3, {true, false}, sample);
  const std::string progressive = libjpeg_file(16, 16, 3, {true, true}, sample);
  std::vector<std::pair<std::string, std::string>> progressive_claims;
  for (int k = 0; k < 3; ++k)
    progressive_claims.push_back({"p" + std::to_string(k) + ".jpg", claiming_size(progressive, 16000, 16000)});
  // The reason's argument 33554432 is 2^25; both 24000 x 24000 and 16000 x 16000 exceed it, so the
  // headers alone refuse them.
  const std::string too_many_pixels = "\n" + japanese({kTooManyPixelsReason, {33554432}});
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> images;  // name, bytes
    std::string message;
  } cases[] = {
      {"images below 5 pixels", {{"small.bmp", grey_image(4, 9, [](int, int) { return 1; })}},
       std::string(kImageSizeFailedText)},
      {"a mix of TIFF and BMP", {{"a.bmp", grey_image(8, 8, [](int, int) { return 1; })}, {"b.tif", "II*"}},
       std::string(kMixedKindsText)},
      {"a corrupt JPEG", {{"good.jpg", good_jpeg}, {"bad.jpg", good_jpeg.substr(0, good_jpeg.size() / 2)}},
       std::string(kImageLoadFailedText) + "\nbad.jpg\n" + std::string(kJpegCutReason)},
      // The second image loads no further than its header, the third not
      // even that: the second is the first that fails to load.
      {"a JPEG cut in its data before one cut in its header",
       {{"a.jpg", good_jpeg}, {"b.jpg", good_jpeg.substr(0, good_jpeg.size() - 30)}, {"c.jpg", good_jpeg.substr(0, 30)}},
       std::string(kImageLoadFailedText) + "\nb.jpg\n" + std::string(kJpegCutReason)},
      // The same with the image cut in its data first in the list: the
      // search must look back to image 0 as well.
      {"a JPEG cut in its data first, one cut in its header next",
       {{"a.jpg", good_jpeg.substr(0, good_jpeg.size() - 30)}, {"b.jpg", good_jpeg.substr(0, 30)}},
       std::string(kImageLoadFailedText) + "\na.jpg\n" + std::string(kJpegCutReason)},
      {"JPEGs that claim a size their data cannot fill", large_claims,
       std::string(kImageLoadFailedText) + "\nlarge0.jpg\n" + std::string(kJpegCutReason)},
      {"JPEGs that claim more than memory holds", huge_claims,
       std::string(kImageLoadFailedText) + "\nhuge0.jpg\n" + std::string(kJpegCutReason)},
      {"an arithmetic-coded JPEG claiming 24000 x 24000", {{"a.jpg", claiming_size(arithmetic, 24000, 24000)}},
       std::string(kImageLoadFailedText) + "\na.jpg" + too_many_pixels},
      {"progressive arithmetic-coded JPEGs claiming 16000 x 16000", progressive_claims,
       std::string(kImageLoadFailedText) + "\np0.jpg" + too_many_pixels},
  };
  for (const auto& c : cases) {
    // Each case gets its own folder, dialogs and progress view, so nothing left by one case can
    // affect the next.
    TempFolder folder;
    StackBuildInput in;
    ASSERT_EQ(make_project_paths(folder.file("proj.sys"), in.output), 1);
    for (const auto& [name, bytes] : c.images) in.images.push_back(folder.write(name, bytes));
    // The folder's names are taken after the images are written. Comparing them after the refused
    // build shows that no project file was created.
    const std::vector<std::string> before = folder.names();
    ScriptedDialogs shown;
    RecordingView progress;
    EXPECT_FALSE(build_stack_project(in, shown, localize, progress, 3)) << c.what;
    // Exactly one dialog is shown, and its text is the whole expected message: the failure, then
    // the image name and its reason where there is one.
    EXPECT_EQ(shown.texts(), std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(folder.names(), before) << c.what;
  }
}

TEST(StackVolume, ASizeThatOverflowsIsOutOfMemoryBeforeAnyImageIsRead) {
  VolumeOptions options;
  // INT32_MAX x INT32_MAX pixels overflows any slice size, so the volume cannot be sized at all.
  options.layout = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), false};
  StackVolume volume;
  VolumeFailure failure;
  std::vector<int> progress;
  // The 5000 paths do not exist. An empty progress list and a failure index of -1 show that none
  // was opened, and that no image was blamed, before memory was refused.
  EXPECT_EQ(read_stack_volume(std::vector<std::string>(5000, "/no/such.bmp"), options,
                              [&](int percent) { progress.push_back(percent); }, volume, failure),
            VolumeOutcome::kNoMemory);
  // No voxels are kept after the refusal.
  EXPECT_EQ(volume.voxels(), nullptr);
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(failure.index, -1);
}

}  // namespace
}  // namespace qv::test
