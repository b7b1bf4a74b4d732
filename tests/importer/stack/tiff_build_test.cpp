// Projects built from 16-bit TIFF stacks: the values as stored, the
// grey-level shift to unsigned and to signed, a file the reader refuses
// giving a zero slice, and memory running out on the work threads.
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
  EXPECT_TRUE(dialogs.calls.empty());
  // Size search 0, 0, 66, back to 0; the volume 0; slices 0 and 33.
  EXPECT_EQ(view.progress, (std::vector<int>{0, 0, 66, 0, 0, 0, 33, 50, 80, 90, 100}));
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  EXPECT_EQ(p.ctm.nz, 3);
  EXPECT_EQ(slice(p, 1), std::vector<int>(30, 0));
  EXPECT_EQ(p.value(4, 4, 0), 300 + 4);      // row 0 of the image is the last row
  EXPECT_EQ(p.value(4, 0, 2), 400 + 4 * 4);  // row 4 the first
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
    struct FailingView : RecordingView {
      void size_found(int32_t width, int32_t height) override {
        RecordingView::size_found(width, height);
        if (!failing) failing.emplace();
      }
      std::optional<FailingAllocations> failing;
    } failing_view;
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
