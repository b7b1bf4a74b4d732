// Projects built from TIFF stacks: the values as stored, the grey-level
// shift to unsigned and to signed, signed samples keeping their order, a
// file the reader refuses giving a zero slice and named with its reason at
// the end, and memory running out on the work threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "build_fixture.h"
#include "importer/stack/stack_messages.h"
#include "support/failing_allocations.h"
#include "tiff_files.h"

namespace qv::test {
namespace {

class TiffBuild : public BuildFixture {
 protected:
  // A 6 x 5 TIFF whose value at (x, y) is value(x, y).
  template <typename Value>
  void add_tiff(const std::string& name, Value value, int width = 6, int height = 5) {
    std::vector<uint16_t> values;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) values.push_back(static_cast<uint16_t>(value(x, y)));
    ASSERT_TRUE(write_tiff16(dir.file(name), width, height, values));
    input.images.push_back(dir.file(name));
  }

  // A 6 x 5 TIFF of signed samples of `bits` bits whose value at (x, y) is
  // value(x, y).
  template <typename Value>
  void add_signed_tiff(const std::string& name, Value value, uint16_t bits = 16) {
    LibtiffImage image;
    image.width = 6;
    image.height = 5;
    image.bits = bits;
    image.sample_format = SAMPLEFORMAT_INT;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) image.samples.push_back(static_cast<uint32_t>(value(x, y)));
    ASSERT_TRUE(write_tiff(dir.file(name), image));
    input.images.push_back(dir.file(name));
  }

  // Builds again over the project the last build wrote.
  bool rebuild() {
    dialogs.answers.push_back(kResultYes);
    return build();
  }

  // The signed voxel values of slice z, row-major.
  static std::vector<int> slice(const WrittenProject& p, int z) {
    std::vector<int> values;
    for (int i = 0; i < p.ctm.nx * p.ctm.ny; ++i) values.push_back(p.ctm.volume[z * p.ctm.nx * p.ctm.ny + i]);
    return values;
  }
};

TEST_F(TiffBuild, ANarrowRangeIsShiftedToStartAtZero) {
  add_tiff("a.tif", [](int x, int y) { return 1000 + 100 * x + 1000 * y; });
  add_tiff("b.TIFF", [](int x, int y) { return 20000 - 100 * x - 1000 * y; });
  ASSERT_TRUE(build());
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  EXPECT_EQ(p.ctm.is_signed, 0);
  EXPECT_EQ(p.ctm.min_value, 0);
  EXPECT_EQ(p.ctm.max_value, 19000);
  EXPECT_EQ(p.value(2, 3, 0), 200 + 3000);
  EXPECT_EQ(p.value(2, 3, 1), 19000 - 200 - 3000);
}

TEST_F(TiffBuild, AFullRangeBecomesSignedWithTheShiftAndStaysUnsignedWithout) {
  for (bool shift : {true, false}) {
    TempFolder folder;
    input.images.clear();
    ASSERT_EQ(make_project_paths(folder.file("full.sys"), input.output), 1);
    std::vector<uint16_t> values(30, 5);
    values[0] = 0;
    values[29] = 65535;
    ASSERT_TRUE(write_tiff16(folder.file("full.tif"), 6, 5, values, false));
    input.images = {folder.file("full.tif")};
    input.level_shift = shift;
    ASSERT_TRUE(build());
    WrittenProject p;
    ASSERT_TRUE(read_back(p));
    EXPECT_EQ(p.ctm.is_signed, shift ? 1 : 0);
    EXPECT_EQ(p.ctm.min_value, shift ? -32768 : 0);
    EXPECT_EQ(p.ctm.max_value, shift ? 32767 : 65535);
    EXPECT_EQ(static_cast<uint16_t>(p.ctm.volume[1]), shift ? static_cast<uint16_t>(5 - 32768) : 5);
    // The projection along z compares as the volume reads: signed, the
    // former 0 (now -32768) ranks lowest; unsigned, 65535 ranks highest.
    EXPECT_EQ(p.ctm.previews[2][0], shift ? -32768 : 0);
    EXPECT_EQ(static_cast<uint16_t>(p.ctm.previews[2][29]), shift ? 32767 : 65535);
  }
}

TEST_F(TiffBuild, AFileTheReaderRefusesGivesAZeroSliceAndNoProgressStep) {
  add_tiff("1.tif", [](int x, int y) { return 300 + x + y; });
  input.images.push_back(dir.write("2.tif", "MM not really a TIFF"));
  add_tiff("3.tif", [](int x, int y) { return 400 + x * y; });
  input.level_shift = false;
  input.reverse_rows = true;
  ASSERT_TRUE(build());
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].details, "TIFFのディレクトリを読み込めません:\n  2.tif\n");
  // Size search 0, 0, 66, back to 0; the volume 0; slices 0 and 33.
  EXPECT_EQ(view.progress, (std::vector<int>{0, 0, 66, 0, 0, 0, 33, 50, 80, 90, 100}));
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  EXPECT_EQ(p.ctm.nz, 3);
  EXPECT_EQ(slice(p, 1), std::vector<int>(30, 0));
  EXPECT_EQ(p.value(4, 4, 0), 300 + 4);      // row 0 of the image is the last row
  EXPECT_EQ(p.value(4, 0, 2), 400 + 4 * 4);  // row 4 the first
}

// A stack in which the reader refuses two TIFFs, each for a reason of its
// own (a file cut inside its header, RGB of signed samples), builds with
// their slices zero; at the end it names both, each under its reason, in
// the chosen language.
TEST_F(TiffBuild, FilesTheReaderRefusesAreNamedWithTheirReasonsInEitherLanguage) {
  Localize english;
  add_slicebuild_messages(english);
  const struct {
    const Localize* language;
    std::string list;
  } languages[] = {
      {&localize,
       "TIFFのディレクトリを読み込めません:\n  2.tif\n"
       "符号付きのサンプルは8ビットと16ビットのグレー画像でしか読み込めません:\n  4.tif\n"},
      {&english,
       "the TIFF directory cannot be read:\n  2.tif\n"
       "signed samples are read in 8- and 16-bit grey images only:\n  4.tif\n"},
  };
  add_tiff("1.tif", [](int x, int y) { return 300 + x + y; });
  input.images.push_back(dir.write("2.tif", "II*"));
  add_tiff("3.tif", [](int x, int y) { return 400 + x * y; });
  LibtiffImage rgb;
  rgb.width = 6;
  rgb.height = 5;
  rgb.photometric = PHOTOMETRIC_RGB;
  rgb.bits = 8;
  rgb.samples_per_pixel = 3;
  rgb.sample_format = SAMPLEFORMAT_INT;
  rgb.samples.assign(90, 7);
  ASSERT_TRUE(write_tiff(dir.file("4.tif"), rgb));
  input.images.push_back(dir.file("4.tif"));
  input.level_shift = false;
  for (const auto& l : languages) {
    ScriptedDialogs shown;
    if (l.language == &english) shown.answers.push_back(kResultYes);  // the project now exists
    RecordingView progress;
    ASSERT_TRUE(build_stack_project(input, shown, *l.language, progress, 3));
    EXPECT_EQ(progress.progress.back(), 100);
    ASSERT_EQ(shown.calls.size(), l.language == &english ? 2u : 1u);
    EXPECT_EQ(shown.calls.back().what, ScriptedDialogs::What::MessageBox);
    EXPECT_EQ(shown.calls.back().details, l.list);
    WrittenProject p;
    ASSERT_TRUE(read_back(p));
    EXPECT_EQ(slice(p, 1), std::vector<int>(30, 0));
    EXPECT_EQ(slice(p, 3), std::vector<int>(30, 0));
    EXPECT_EQ(p.value(1, 1, 2), 401);
  }
}

// The value range covers every slice, the zero slice of a file the reader
// refuses included, and is taken after the median filter: with the shift
// on, a range that left the zero slice out would wrap it round to 64536,
// and one taken before the filter would count a pixel the filter removed.
TEST_F(TiffBuild, TheRangeCoversARefusedFilesZeroSliceAndFollowsTheMedian) {
  add_tiff("1.tif", [](int x, int y) { return x == 2 && y == 2 ? 60000 : 1000 + x + y; });
  input.images.push_back(dir.write("2.tif", "II*\0 no directory"));
  add_tiff("3.tif", [](int x, int y) { return 2000 - x - y; });
  input.median = true;
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "shifted" : "as stored");
    input.level_shift = shift;
    if (shift) dialogs.answers.push_back(kResultYes);  // the project now exists
    ASSERT_TRUE(build());
    WrittenProject p;
    ASSERT_TRUE(read_back(p));
    EXPECT_EQ(p.ctm.is_signed, 0);
    EXPECT_EQ(std::pair(p.ctm.min_value, p.ctm.max_value), std::pair(0, 2000));
    EXPECT_EQ(slice(p, 1), std::vector<int>(30, 0));
    EXPECT_EQ(p.value(2, 2, 0), 1004);
    EXPECT_EQ(p.value(0, 0, 2), 2000);
  }
}

// CT slices stored as signed samples (air near -1000, bone above 1000)
// keep their values and their order: as they are in a volume marked
// signed, or shifted to start at 0. Unsigned slices beside them fit
// either way.
TEST_F(TiffBuild, SignedSamplesKeepTheirValuesAndTheirOrder) {
  add_signed_tiff("ct.tif", [](int x, int y) { return -1000 + 800 * x + 10 * y; });
  add_tiff("plain.tif", [](int x, int y) { return 100 + x + y; });
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "shifted" : "as stored");
    input.level_shift = shift;
    ASSERT_TRUE(shift ? rebuild() : build());
    WrittenProject p;
    ASSERT_TRUE(read_back(p));
    const int offset = shift ? 1000 : 0;
    EXPECT_EQ(p.ctm.is_signed, shift ? 0 : 1);
    EXPECT_EQ(std::pair(p.ctm.min_value, p.ctm.max_value), std::pair(-1000 + offset, 3040 + offset));
    std::vector<int> air_to_bone, plain;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        air_to_bone.push_back(-1000 + 800 * x + 10 * y + offset);
        plain.push_back(100 + x + y + offset);
      }
    EXPECT_EQ(slice(p, 0), air_to_bone);
    EXPECT_EQ(slice(p, 1), plain);
    // The projection along z compares as the volume reads: air lies below
    // the plain slice's 100, not above it as 64536 would.
    EXPECT_EQ(p.ctm.previews[2][0], 100 + offset);
    EXPECT_EQ(p.ctm.previews[2][29], 3040 + offset);
  }
}

TEST_F(TiffBuild, SignedSamplesSpanningHalfTheRangeShiftIntoTheSignedRange) {
  add_signed_tiff("wide.tif", [](int x, int y) { return x == 0 && y == 0 ? -30000 : 5 * x + y; });
  add_signed_tiff("top.tif", [](int x, int) { return x == 5 ? 30000 : 0; });
  ASSERT_TRUE(build());
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  // Every value gains 32767 - 30000.
  EXPECT_EQ(p.ctm.is_signed, 1);
  EXPECT_EQ(std::pair(p.ctm.min_value, p.ctm.max_value), std::pair(-27233, 32767));
  EXPECT_EQ(slice(p, 0)[0], -27233);
  EXPECT_EQ(slice(p, 0)[7], 5 + 1 + 2767);
  EXPECT_EQ(slice(p, 1)[5], 32767);
}

TEST_F(TiffBuild, EightBitSignedSamplesGiveTheirValueTimes128) {
  add_signed_tiff("byte.tif", [](int x, int y) { return x == 0 ? -128 : x == 5 ? 127 : x - y; }, 8);
  input.level_shift = false;
  ASSERT_TRUE(build());
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  EXPECT_EQ(p.ctm.is_signed, 1);
  EXPECT_EQ(std::pair(p.ctm.min_value, p.ctm.max_value), std::pair(-128 * 128, 127 * 128));
  EXPECT_EQ(slice(p, 0)[1 + 6 * 4], (1 - 4) * 128);
}

// Rows of -1000, 0 and 1000 about an interior pixel: read as signed, its
// median is 0; compared as unsigned, -1000 would rank above 1000 and the
// median be 1000.
TEST_F(TiffBuild, TheMedianComparesSignedSamplesAsSigned) {
  add_signed_tiff("rows.tif", [](int, int y) { return (y - 1) * 1000; });
  input.median = true;
  input.level_shift = false;
  ASSERT_TRUE(build());
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  for (int x = 1; x <= 4; ++x) {
    EXPECT_EQ(slice(p, 0)[x + 6], 0) << x;
    EXPECT_EQ(slice(p, 0)[x + 12], 1000) << x;
  }
  EXPECT_EQ(p.ctm.min_value, -1000);
}

// Signed values below 0 and unsigned ones above 32767 fit one volume only
// shifted, and only when at most 65535 apart; otherwise the build is
// refused, naming the images that hold the lowest and the highest value,
// and nothing is written.
TEST_F(TiffBuild, SignedAndUnsignedValuesNoVolumeHoldsAreRefused) {
  const struct {
    const char* what;
    int lowest, highest;
    bool shift;
    bool builds;
  } cases[] = {
      {"61000 apart, unshifted", -1000, 60000, false, false},
      {"61000 apart, shifted", -1000, 60000, true, true},
      {"70000 apart, shifted", -10000, 60000, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    StackBuildInput in;
    ASSERT_EQ(make_project_paths(folder.file("proj.sys"), in.output), 1);
    LibtiffImage low;
    low.width = 6;
    low.height = 5;
    low.sample_format = SAMPLEFORMAT_INT;
    low.samples.assign(30, 7);
    low.samples[3] = static_cast<uint32_t>(c.lowest);
    std::vector<uint16_t> high(30, 7);
    high[4] = static_cast<uint16_t>(c.highest);
    ASSERT_TRUE(write_tiff16(folder.file("a.tif"), 6, 5, std::vector<uint16_t>(30, 7)));
    ASSERT_TRUE(write_tiff(folder.file("low.tif"), low));
    ASSERT_TRUE(write_tiff16(folder.file("high.tif"), 6, 5, high));
    in.images = {folder.file("a.tif"), folder.file("low.tif"), folder.file("high.tif")};
    in.level_shift = c.shift;
    const std::vector<std::string> before = folder.names();
    ScriptedDialogs shown;
    RecordingView progress;
    ASSERT_EQ(build_stack_project(in, shown, localize, progress, 3), c.builds);
    if (!c.builds) {
      EXPECT_EQ(shown.texts(), std::vector<std::string>{std::string(kValuesTooWideText) + "\nlow.tif: " +
                                                        std::to_string(c.lowest) + "\nhigh.tif: " +
                                                        std::to_string(c.highest)});
      EXPECT_EQ(folder.names(), before);
      continue;
    }
    CtmData ctm{};
    ASSERT_EQ(read_ctm_file(in.output.ctm, ctm), 1);
    const int delta = 32767 - c.highest;
    EXPECT_EQ(ctm.is_signed, 1);
    EXPECT_EQ(std::pair(ctm.min_value, ctm.max_value), std::pair(c.lowest + delta, 32767));
    EXPECT_EQ(ctm.volume[30 + 3], c.lowest + delta);
    EXPECT_EQ(ctm.volume[30 + 0], 7 + delta);
    EXPECT_EQ(ctm.volume[60 + 4], 32767);
    free_ctm_data(ctm);
  }
}

TEST_F(TiffBuild, MixedSizesAreCutAndTheMedianFiltersEachSlice) {
  add_tiff("wide.tif", [](int x, int y) { return x == 2 && y == 2 ? 60000 : 1000 + x + 10 * y; }, 8, 6);
  add_tiff("tall.tif", [](int x, int y) { return 2000 + x + 10 * y; }, 7, 9);
  input.median = true;
  input.level_shift = false;
  ASSERT_TRUE(build());
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  ASSERT_EQ(std::pair(p.ctm.nx, p.ctm.ny), std::pair(7, 6));
  // The bright interior pixel takes the median of its neighbourhood (the
  // fifth of 1011 1012 1013 1021 1023 1031 1032 1033 60000); the border
  // keeps its values.
  EXPECT_EQ(p.value(2, 2, 0), 1023);
  EXPECT_EQ(p.value(0, 5, 0), 1000 + 0 + 50);
  EXPECT_EQ(p.value(6, 0, 1), 2000 + 6);
  EXPECT_EQ(p.value(3, 4, 1), 2000 + 3 + 40);
}

// Memory that runs out while the slices are read on the work threads ends
// the build with the memory message, writes nothing, and the program goes on:
// whether the slices are read after the size search (the first image is
// larger than the rest, so the slices read in the search cannot stand) or in
// it (memory is short from the start; the slices are read again after it).
TEST_F(TiffBuild, MemoryRunningOutWhileSlicesAreReadShowsTheMemoryMessage) {
  for (bool in_the_search : {false, true}) {
    SCOPED_TRACE(in_the_search ? "in the search" : "after the search");
    TempFolder folder;
    StackBuildInput in;
    ASSERT_EQ(make_project_paths(folder.file("proj.sys"), in.output), 1);
    for (const char* name : {"1.tif", "2.tif", "3.tif", "4.tif"}) {
      const int width = in_the_search || in.images.size() > 0 ? 6 : 7;
      std::vector<uint16_t> values(static_cast<std::size_t>(width) * 5, 1000);
      ASSERT_TRUE(write_tiff16(folder.file(name), width, 5, values));
      in.images.push_back(folder.file(name));
    }
    in.median = true;
    // Allocations on the work threads fail from the start, or from the end
    // of the size search on.
    FailingAfterSearchView failing_view;
    if (in_the_search) failing_view.failing.emplace();
    const std::vector<std::string> before = folder.names();
    ScriptedDialogs shown;
    const bool built = build_stack_project(in, shown, localize, failing_view, 3);
    ASSERT_TRUE(failing_view.failing);
    const bool failed = failing_view.failing->failed();
    failing_view.failing.reset();
    EXPECT_TRUE(failed) << "no allocation was made to fail";
    EXPECT_FALSE(built);
    EXPECT_EQ(shown.texts(), std::vector<std::string>{std::string(kMemoryFailedText)});
    EXPECT_EQ(folder.names(), before);
    RecordingView progress;
    EXPECT_TRUE(build_stack_project(in, shown, localize, progress, 3)) << "the same build with memory to spare";
  }
}

}  // namespace
}  // namespace qv::test
