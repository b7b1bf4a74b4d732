// Memory that runs out during a build of a BMP, JPEG or TIFF stack ends the
// build with the memory message, wherever it runs out: nothing is written,
// no exception leaves the build, and the same build goes through once
// memory is back.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "build_fixture.h"
#include "image_files.h"
#include "importer/stack/size_search.h"
#include "importer/stack/stack_messages.h"
#include "support/address_space.h"
#include "support/failing_allocations.h"
#include "tiff_files.h"

namespace qv::test {
namespace {

const std::vector<std::string> kMemoryMessage{std::string(kMemoryFailedText)};

// Grey BMPs, JPEGs and 16-bit LZW TIFFs of 8 x 6 pixels (the first `wider`
// 9) in `folder`, each of one value of its own.
std::vector<std::string> stack_of(const TempFolder& folder, const std::vector<std::string>& names, int wider = 0) {
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    const int width = static_cast<int>(paths.size()) < wider ? 9 : 8;
    QImage image(width, 6, QImage::Format_Grayscale8);
    image.fill(static_cast<uint>(40 + paths.size()));
    const std::string path = folder.file(name);
    if (name.ends_with(".jpg")) {
      EXPECT_TRUE(write_jpeg(image, path));
    } else if (name.ends_with(".tif")) {
      EXPECT_TRUE(write_tiff16(path, width, 6, std::vector<uint16_t>(width * 6u, 1000 + 500 * paths.size())));
    } else {
      std::vector<uint8_t> values(static_cast<std::size_t>(width) * 6, static_cast<uint8_t>(40 + paths.size()));
      folder.write(name, grey_bmp_file(width, 6, values));
    }
    paths.push_back(path);
  }
  return paths;
}

// The case: every allocation on the work threads fails, from the
// start (the size search reads BMPs whole and JPEG headers) or from the end
// of the search on (the slices are read again: the first image is wider
// than the rest, so what the search read cannot stand).
TEST(OutOfMemory, WorkThreadsWithoutMemoryEndTheBuildWithTheMemoryMessage) {
  Localize localize;
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{"1.bmp", "2.bmp", "3.bmp"}, {"1.jpg", "2.jpg", "3.jpg"}, {"1.jpg", "2.bmp", "3.jpg"}})
    for (bool in_the_search : {true, false}) {
      SCOPED_TRACE(names[0] + ", " + names[1] + (in_the_search ? ", in the search" : ", after the search"));
      TempFolder folder;
      StackBuildInput in;
      ASSERT_EQ(make_project_paths(folder.file("proj.sys"), in.output), 1);
      in.images = stack_of(folder, names, in_the_search ? 0 : 1);
      in.median = true;
      FailingAfterSearchView view;
      if (in_the_search) view.failing.emplace();
      const std::vector<std::string> before = folder.names();
      ScriptedDialogs shown;
      bool built = true;
      EXPECT_NO_THROW(built = build_stack_project(in, shown, localize, view, 3));
      ASSERT_TRUE(view.failing);
      EXPECT_TRUE(view.failing->failed()) << "no allocation was made to fail";
      view.failing.reset();
      EXPECT_FALSE(built);
      EXPECT_EQ(shown.texts(), kMemoryMessage);
      EXPECT_EQ(folder.names(), before);
      RecordingView progress;
      EXPECT_TRUE(build_stack_project(in, shown, localize, progress, 3)) << "the same build with memory to spare";
    }
}

// The size search of the form, outside any build, gives memory running out
// on its threads (here while the reason of a missing file is put in words)
// as the image's reason, which the form shows as the memory message.
TEST(OutOfMemory, TheSizeSearchGivesAShortageAsTheImagesReason) {
  TempFolder folder;
  const std::vector<std::string> paths = {folder.file("missing.bmp"), stack_of(folder, {"a.bmp"})[0]};
  StackSize size;
  {
    FailingAllocations failing;
    EXPECT_NO_THROW(size = find_stack_size(paths, 3, [](int) {}));
    EXPECT_TRUE(failing.failed());
  }
  EXPECT_EQ(size.failed_index, 0);
  EXPECT_EQ(image_failure_text(Localize{}, paths[0], size.reason), std::string(kMemoryFailedText));
}

// Each allocation of the size search made to fail in turn, alone, on one
// thread and on three: the search gives the size it gives with memory to
// spare, or fails at an image with the memory reason; nothing is thrown.
TEST(OutOfMemory, EachAllocationOfTheSizeSearchFailingInTurnGivesTheSizeOrTheMemoryReason) {
  TempFolder folder;
  std::vector<std::string> paths = stack_of(folder, {"1.bmp", "2.jpg", "3.bmp"}, 1);
  paths.push_back(folder.file("4.tif"));
  ASSERT_TRUE(write_tiff16(paths.back(), 10, 7, std::vector<uint16_t>(70, 500)));
  const StackSize spare = find_stack_size(paths, 1, [](int) {});
  ASSERT_EQ(std::make_pair(spare.width, spare.height), std::make_pair(8, 6));
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    int64_t refused = 0;
    for (int64_t n = 1;; ++n) {
      SCOPED_TRACE(n);
      StackSize size;
      bool failed = false;
      {
        FailingAllocations failing(n);
        EXPECT_NO_THROW(size = find_stack_size(paths, threads, [](int) {}));
        failed = failing.failed();
      }
      if (size.failed_index >= 0) {
        ++refused;
        EXPECT_LT(size.failed_index, static_cast<int>(paths.size()));
        EXPECT_EQ(image_failure_text(Localize{}, paths[static_cast<std::size_t>(size.failed_index)], size.reason),
                  std::string(kMemoryFailedText));
      } else {
        EXPECT_EQ(std::make_pair(size.width, size.height), std::make_pair(8, 6));
      }
      if (!failed) break;
    }
    EXPECT_GT(refused, 0);
  }
}

// The voxels of the project a build wrote at `output`; none when it reads
// not.
std::vector<int16_t> built_volume(const ProjectPaths& output) {
  CtmData ctm{};
  std::vector<int16_t> voxels;
  if (read_ctm_file(output.ctm, ctm) == 1)
    voxels.assign(ctm.volume, ctm.volume + int64_t{ctm.nx} * ctm.ny * ctm.nz);
  free_ctm_data(ctm);
  return voxels;
}

// Each allocation of a build up to its volume made to fail in turn, alone:
// the build ends either built after all, with the volume it builds with
// memory to spare (the allocation was one it could do without), or with
// the memory message and nothing written. A TIFF whose read ran short must
// not pass for one its reader refuses, whose slice would be zero.
TEST(OutOfMemory, AnyOneAllocationFailingEndsInTheMemoryMessageOrABuild) {
  // Fails the allocation until the volume is read: progress 50, which three
  // images give at no other step.
  struct FailingView : RecordingView {
    void show_progress(int percent) override {
      RecordingView::show_progress(percent);
      if (percent == 50) stop();
    }
    void stop() {
      if (failing) failed = failing->failed();
      failing.reset();
    }
    std::optional<FailingAllocations> failing;
    bool failed = false;
  };
  Localize localize;
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{"1.bmp", "2.jpg", "3.bmp"}, {"1.tif", "2.tif", "3.tif"}}) {
    SCOPED_TRACE(names[0]);
    TempFolder folder;
    StackBuildInput in;
    in.images = stack_of(folder, names);
    in.median = true;
    std::vector<int16_t> spared;
    {
      TempFolder out;
      ASSERT_EQ(make_project_paths(out.file("proj.sys"), in.output), 1);
      ScriptedDialogs shown;
      RecordingView view;
      ASSERT_TRUE(build_stack_project(in, shown, localize, view, 1));
      spared = built_volume(in.output);
      ASSERT_FALSE(spared.empty());
    }
    int64_t refused = 0;
    for (int64_t n = 1;; ++n) {
      TempFolder out;
      ASSERT_EQ(make_project_paths(out.file("proj.sys"), in.output), 1);
      ScriptedDialogs shown;
      FailingView view;
      view.failing.emplace(n);
      bool built = false;
      EXPECT_NO_THROW(built = build_stack_project(in, shown, localize, view, 1)) << "allocation " << n;
      view.stop();
      if (!view.failed) {
        EXPECT_TRUE(built) << "the build past its last allocation";
        break;
      }
      if (built) {
        EXPECT_EQ(built_volume(in.output), spared) << "allocation " << n;
        continue;
      }
      ++refused;
      EXPECT_EQ(shown.texts(), kMemoryMessage) << "allocation " << n;
      EXPECT_EQ(out.names(), std::vector<std::string>{}) << "allocation " << n;
    }
    EXPECT_GT(refused, 0);
  }
}

// Memory for a projection's plane that cannot be had, as on a machine
// short of memory (its address space limited once the volume is read: the
// plane along z, of 8 MB, takes more than is left), ends the build with the
// memory message and writes nothing.
TEST(OutOfMemory, AProjectionsPlaneWithoutMemoryEndsTheBuildWithTheMemoryMessage) {
#ifdef QV_SANITIZED
  GTEST_SKIP() << "a sanitizer holds more address space than a limit can allow";
#endif
  // A process of its own, started afresh: memory that earlier tests' threads
  // left reserved would serve allocations beyond the limit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder folder;
  StackBuildInput in;
  ASSERT_EQ(make_project_paths(folder.file("proj.sys"), in.output), 1);
  QImage grey(2048, 2048, QImage::Format_Grayscale8);
  grey.fill(120);
  for (const char* name : {"1.jpg", "2.jpg"}) {
    ASSERT_TRUE(write_jpeg(grey, folder.file(name)));
    in.images.push_back(folder.file(name));
  }
  const std::vector<std::string> before = folder.names();
  // Leaves 1 MB once the volume of 16 MB is read.
  struct LimitingView : RecordingView {
    void show_progress(int percent) override {
      RecordingView::show_progress(percent);
      if (percent == 50 && !limited) limited = limit_address_space(1 << 20);
    }
    bool limited = false;
  };
  const auto build_under_limit = [&] {
    LimitingView view;
    ScriptedDialogs shown;
    const bool built = build_stack_project(in, shown, Localize{}, view, 1);
    if (!view.limited) return 3;
    if (built) return 2;
    return shown.texts() == kMemoryMessage && folder.names() == before ? 0 : 1;
  };
  // 1: another message, or files left; 2: built after all.
  EXPECT_EXIT(
      {
        const int outcome = build_under_limit();
        std::filesystem::remove_all(folder.path());  // the process ends without tidying up
        std::_Exit(outcome);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qv::test
