// What a build tells of the images it passed over: a summary that counts
// them and their reasons and gives the value their slices hold, the very
// value the built volume holds there; the list of every image by name
// under its reason; and the file beside the project that keeps the list,
// under a name nothing had, never over another file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "build_fixture.h"
#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "importer/stack/passed_over_report.h"
#include "importer/stack/stack_messages.h"
#include "importer/tiff/tiff_reasons.h"
#include "platform/last_error.h"
#include "support/rename_fault.h"
#include "tiff_files.h"

namespace qv::test {
namespace {

const Reason kNotTiff{kNotTiffReason};
const Reason kJpeg{kTiffCompressionReason, {7}};
const Reason kDeflate{kTiffCompressionReason, {8}};

std::vector<std::string> names(int count) {
  std::vector<std::string> paths;
  for (int k = 0; k < count; ++k) paths.push_back("/stack/s" + std::to_string(k) + ".tif");
  return paths;
}

Localize english() {
  Localize localize;
  add_slicebuild_messages(localize);
  return localize;
}

// 31 January 2024, 09:05:00.
std::tm a_time() {
  std::tm time{};
  time.tm_year = 124;
  time.tm_mday = 31;
  time.tm_hour = 9;
  time.tm_min = 5;
  return time;
}

// Images 1-3 for one reason, 4 for another, 6 for the first again (5 was
// read), 7-8 for the first's kind with another number: three reasons.
const std::vector<PassedOverImage> kMixed = {{1, kJpeg}, {2, kJpeg}, {3, kJpeg},   {4, kNotTiff},
                                             {6, kJpeg}, {7, kDeflate}, {8, kDeflate}};

TEST(PassedOver, TheSummaryCountsTheImagesAndReasonsAndGivesTheSliceValue) {
  const struct {
    const char* what;
    std::vector<PassedOverImage> passed_over;
    int32_t value;
    std::string english, japanese;
  } cases[] = {
      {"one image, unshifted", {{1, kNotTiff}}, 0,
       "The project was built. Images that could not be read: 1 (reasons: 1).\n"
       "The slices of these images hold the value 0.",
       "プロジェクトを作成しました。読み込めなかった画像: 1 枚（理由 1 種類）\n"
       "これらの画像のスライスの値は 0 です"},
      {"three reasons, shifted to signed", kMixed, -32731,
       "The project was built. Images that could not be read: 7 (reasons: 3).\n"
       "The slices of these images hold the value -32731, to which the grayscale adjustment moved 0.",
       "プロジェクトを作成しました。読み込めなかった画像: 7 枚（理由 3 種類）\n"
       "これらの画像のスライスの値は、自動階調調整で0から移った -32731 です"},
      {"shifted up", {{0, kJpeg}, {2, kJpeg}}, 1000,
       "The project was built. Images that could not be read: 2 (reasons: 1).\n"
       "The slices of these images hold the value 1000, to which the grayscale adjustment moved 0.",
       "プロジェクトを作成しました。読み込めなかった画像: 2 枚（理由 1 種類）\n"
       "これらの画像のスライスの値は、自動階調調整で0から移った 1000 です"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(passed_over_summary(english(), c.passed_over, c.value), c.english);
    EXPECT_EQ(passed_over_summary(Localize{}, c.passed_over, c.value), c.japanese);
  }
}

// Every image is named, those between the first and the last of a run of
// one reason too, under its reason.
TEST(PassedOver, TheListNamesEveryImageUnderItsReason) {
  EXPECT_EQ(passed_over_list(english(), names(9), kMixed),
            "compression 7 cannot be read:\n  s1.tif\n  s2.tif\n  s3.tif\n  s6.tif\n"
            "not a TIFF file:\n  s4.tif\n"
            "compression 8 cannot be read:\n  s7.tif\n  s8.tif\n");
  EXPECT_EQ(passed_over_list(Localize{}, names(9), {{{2, kJpeg}, {3, kJpeg}}}),
            "圧縮方式 7 は読み込めません:\n  s2.tif\n  s3.tif\n");
  EXPECT_EQ(passed_over_list(english(), names(9), {}), "");
}

class PassedOverFile : public testing::Test {
 protected:
  // The list written beside `sys` at a_time(); its path, "" when not written.
  std::string write(const std::string& sys, const std::string& text = "list\n") {
    std::string path;
    return write_passed_over_list(sys, text, a_time(), path) ? path : "";
  }

  TempFolder dir;
};

// The file takes the project's name and the time; a second one in that
// second, or one whose name another program's file or folder has, takes
// the next number. Nothing there is replaced.
TEST_F(PassedOverFile, TakesANameBesideTheProjectThatNothingHad) {
  const std::string sys = dir.file("proj.sys");
  EXPECT_EQ(write(sys, "first"), dir.file("proj_passed_over_20240131_090500.txt"));
  EXPECT_EQ(write(sys, "second"), dir.file("proj_passed_over_20240131_090500_2.txt"));
  dir.write("proj_passed_over_20240131_090500_3.txt", "another program's");
  ASSERT_EQ(::mkdir(dir.file("proj_passed_over_20240131_090500_4.txt").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("nowhere", dir.file("proj_passed_over_20240131_090500_5.txt").c_str()), 0);
  EXPECT_EQ(write(sys, "third"), dir.file("proj_passed_over_20240131_090500_6.txt"));
  EXPECT_EQ(read_bytes(dir.file("proj_passed_over_20240131_090500.txt")), "first");
  EXPECT_EQ(read_bytes(dir.file("proj_passed_over_20240131_090500_2.txt")), "second");
  EXPECT_EQ(read_bytes(dir.file("proj_passed_over_20240131_090500_3.txt")), "another program's");
  EXPECT_EQ(read_bytes(dir.file("proj_passed_over_20240131_090500_6.txt")), "third");
  EXPECT_EQ(dir.names().size(), 6u) << "no temporary file stays";
}

// A hidden project gives a visible name; the longest project name a
// folder holds, of characters of three bytes, is cut at a character so
// that the file's name and its temporary name fit a name's 255 bytes.
TEST_F(PassedOverFile, TheNameIsVisibleAndFitsWhateverTheProjectIsCalled) {
  EXPECT_EQ(write(dir.file(".hidden.sys")), dir.file("hidden_passed_over_20240131_090500.txt"));
  std::string stem;
  while (stem.size() + 3 <= 251) stem += "断";
  const std::string path = write(dir.file(stem + ".sys"));
  ASSERT_FALSE(path.empty()) << last_error();
  const std::string name = path.substr(dir.path().size() + 1);
  EXPECT_EQ(name, stem.substr(0, 198) + "_passed_over_20240131_090500.txt");
}

// A list that cannot be written names the file it last tried, with the
// system's reason: a missing folder, a rename that fails, every name of
// the second taken (which are all left as they were).
TEST_F(PassedOverFile, AFailureNamesTheFileWithTheSystemsReason) {
  std::string path;
  EXPECT_FALSE(write_passed_over_list(dir.file("gone/proj.sys"), "list", a_time(), path));
  EXPECT_EQ(path, dir.file("gone/proj_passed_over_20240131_090500.txt"));
  EXPECT_EQ(last_error_number(), ENOENT);
  {
    const RenameFault fault(".txt");
    EXPECT_FALSE(write_passed_over_list(dir.file("proj.sys"), "list", a_time(), path));
    EXPECT_EQ(path, dir.file("proj_passed_over_20240131_090500.txt"));
    EXPECT_EQ(last_error_number(), EIO);
    EXPECT_TRUE(dir.names().empty());
  }
  dir.write("proj_passed_over_20240131_090500.txt", "taken");
  for (int n = 2; n <= 100; ++n) dir.write("proj_passed_over_20240131_090500_" + std::to_string(n) + ".txt", "taken");
  EXPECT_FALSE(write_passed_over_list(dir.file("proj.sys"), "list", a_time(), path));
  EXPECT_EQ(path, dir.file("proj_passed_over_20240131_090500_100.txt"));
  EXPECT_EQ(last_error_number(), EEXIST);
  EXPECT_EQ(dir.names().size(), 100u);
  EXPECT_EQ(read_bytes(path), "taken");
}

class PassedOverBuild : public BuildFixture {
 protected:
  // A 6 x 5 TIFF of `value(x, y)`, of signed samples when `is_signed`.
  template <typename Value>
  void add_tiff(const std::string& name, Value value, bool is_signed = false) {
    LibtiffImage image;
    image.width = 6;
    image.height = 5;
    if (is_signed) image.sample_format = SAMPLEFORMAT_INT;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) image.samples.push_back(static_cast<uint32_t>(value(x, y)));
    ASSERT_TRUE(write_tiff(dir.file(name), image));
    input.images.push_back(dir.file(name));
  }
};

// The value the box gives for the slices of refused TIFFs is the one the
// built volume holds there, in every voxel, with the grey-level shift and
// without: 0 as read; the volume's lowest value once the shift made it
// signed; a value above the lowest once it moved signed samples up.
TEST_F(PassedOverBuild, TheSliceValueToldIsTheOneTheVolumeHolds) {
  const struct {
    const char* what;
    bool is_signed, shift;
    int low, high;  // the good images' values span low..high
    int32_t told;
  } cases[] = {
      {"unsigned, unshifted", false, false, 300, 65000, 0},
      {"unsigned, shifted from 0", false, true, 300, 20000, 0},
      {"unsigned, shifted to signed", false, true, 35, 65498, 32767 - 65498},
      {"signed, unshifted", true, false, -1000, 3000, 0},
      {"signed, shifted up", true, true, -1000, 3000, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    ASSERT_EQ(make_project_paths(folder.file("proj.sys"), input.output), 1);
    input.images.clear();
    input.level_shift = c.shift;
    add_tiff("low.tif", [&](int x, int) { return x == 0 ? c.low : c.low + 1; }, c.is_signed);
    input.images.push_back(dir.write("refused.tif", "II*\0 no directory"));
    add_tiff("high.tif", [&](int x, int) { return x == 5 ? c.high : c.high - 1; }, c.is_signed);
    input.images.push_back(dir.write("refused too.tif", "GIF89a, not a TIFF"));
    dialogs.calls.clear();
    ASSERT_TRUE(build());

    WrittenProject p;
    ASSERT_TRUE(read_back(p));
    for (const int z : {1, 3}) {
      for (int i = 0; i < 30; ++i) {
        const int16_t voxel = p.ctm.volume[z * 30 + i];
        ASSERT_EQ(p.ctm.is_signed ? voxel : static_cast<uint16_t>(voxel), c.told) << "slice " << z << ", voxel " << i;
      }
    }
    if (c.told < 0) {
      EXPECT_EQ(p.ctm.min_value, c.told) << "the lowest value";
    }

    ASSERT_EQ(dialogs.calls.size(), 1u);
    const std::vector<PassedOverImage> passed_over = {{1, {kTiffDirectoryReason}}, {3, {kNotTiffReason}}};
    const std::string summary = passed_over_summary(localize, passed_over, c.told);
    const std::string list = passed_over_list(localize, input.images, passed_over);
    const std::vector<std::string> files = folder.names();
    const auto file = std::find_if(files.begin(), files.end(),
                                   [](const std::string& name) { return name.ends_with(".txt"); });
    ASSERT_NE(file, files.end());
    EXPECT_EQ(dialogs.calls[0].text, summary + "\n" + localize.Translate(kPassedOverListText) + "\n" +
                                         folder.file(*file));
    EXPECT_EQ(dialogs.calls[0].details, list);
    EXPECT_EQ(read_bytes(folder.file(*file)), summary + "\n\n" + list);
  }
}

// A list that cannot be written is said in the box with the system's
// reason; the project is built all the same.
TEST_F(PassedOverBuild, AListThatCannotBeWrittenIsSaidAndTheProjectStands) {
  add_tiff("good.tif", [](int x, int y) { return 300 + x + y; });
  input.images.push_back(dir.write("refused.tif", "II*"));
  const RenameFault fault(".txt");
  ASSERT_TRUE(build());
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  EXPECT_EQ(p.ctm.nz, 2);
  ASSERT_EQ(dialogs.texts().size(), 1u);
  const std::string text = dialogs.texts()[0];
  const std::string said = "\n" + localize.Translate(kPassedOverListNotWrittenText) + "\n";
  ASSERT_NE(text.find(said), std::string::npos) << text;
  const std::string where = text.substr(text.find(said) + said.size());
  EXPECT_TRUE(where.starts_with(dir.file("proj_passed_over_"))) << where;
  EXPECT_TRUE(where.ends_with(".txt: " + system_reason(EIO, localize))) << where;
  EXPECT_EQ(dialogs.calls[0].details, "TIFFのディレクトリを読み込めません:\n  refused.tif\n");
}

}  // namespace
}  // namespace qv::test
