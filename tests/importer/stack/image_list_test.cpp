// The image list of the importer: which files count as images, the TIFF
// mode of a list, adding up to the limit, the one-place moves, the exchange
// sort by file name and the texts the list shows.
#include "importer/stack/image_list.h"

#include <gtest/gtest.h>

#include "importer/stack/images/image_kind.h"
#include "importer/stack/list_texts.h"

namespace qv::test {
namespace {

using List = std::vector<std::string>;

TEST(ImageKind, OnlyTheExactSpellingsOfTheTenExtensionsCount) {
  const struct {
    const char* path;
    ImageKind kind;
  } cases[] = {
      {"/s/a.bmp", ImageKind::kBmp},    {"/s/a.BMP", ImageKind::kBmp},    {"/s/a.Bmp", ImageKind::kOther},
      {"/s/a.jpg", ImageKind::kJpeg},   {"/s/a.JPEG", ImageKind::kJpeg},  {"/s/a.Jpg", ImageKind::kOther},
      {"/s/a.tif", ImageKind::kTiff},   {"/s/a.TIFF", ImageKind::kTiff},  {"/s/a.tIf", ImageKind::kOther},
      {"/s/a.png", ImageKind::kOther},  {"/s.bmp/a", ImageKind::kOther},  {"/s/a.bmp.txt", ImageKind::kOther},
      {"/s/x.y.tiff", ImageKind::kTiff}, {"bmp", ImageKind::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(image_kind_of(c.path), c.kind) << c.path;
}

TEST(ImageKind, TiffModeFollowsTheListAndAMixCountsAsBmpOrJpeg) {
  List list = {"/s/1.tif", "/s/2.TIFF"};
  EXPECT_EQ(tiff_mode_of(stack_kinds_of(list), 0), 1);
  list.push_back("/s/3.bmp");
  EXPECT_TRUE(stack_kinds_of(list).mixed());
  EXPECT_EQ(tiff_mode_of(stack_kinds_of(list), 1), 0);
  list.pop_back();
  EXPECT_FALSE(stack_kinds_of(list).mixed());
  EXPECT_EQ(tiff_mode_of(stack_kinds_of(list), 0), 1);
  EXPECT_EQ(tiff_mode_of(stack_kinds_of({"/s/a.jpg"}), 1), 0);
  // An empty list keeps the mode it had.
  EXPECT_EQ(tiff_mode_of(stack_kinds_of({}), 1), 1);
  EXPECT_EQ(tiff_mode_of(stack_kinds_of({}), 0), 0);
}

List numbered(int count, const std::string& ext) {
  List paths;
  for (int i = 0; i < count; ++i) paths.push_back("/scan/img" + std::to_string(i) + ext);
  return paths;
}

TEST(ImageList, AddingStopsAtTheLimitAndKeepsWhatCameBefore) {
  List list;
  EXPECT_FALSE(add_images(list, numbered(4990, ".bmp")).limit_reached);
  List more = numbered(20, ".jpg");
  const AddImagesOutcome outcome = add_images(list, more);
  EXPECT_TRUE(outcome.limit_reached);
  ASSERT_EQ(list.size(), 5000u);
  EXPECT_EQ(list[4990], more[0]);
  EXPECT_EQ(list[4999], more[9]);
  // A full list takes nothing more, not even a file that is no image.
  EXPECT_TRUE(add_images(list, {"/scan/readme.txt"}).limit_reached);
  EXPECT_EQ(list.size(), 5000u);
}

TEST(ImageList, OtherFilesAreSkippedAndOverlongPathsLeftOut) {
  List list;
  const std::string long_path = "/" + std::string(507, 'd') + "/a.bmp";  // 514 bytes
  const std::string longest = "/" + std::string(504, 'd') + "/a.bmp";    // 511 bytes
  const AddImagesOutcome outcome =
      add_images(list, {"/s/a.Bmp", "/s/b.bmp", "/s/notes.txt", long_path, longest, "/s/c.TIFF"});
  EXPECT_EQ(list, (List{"/s/b.bmp", longest, "/s/c.TIFF"}));
  EXPECT_TRUE(outcome.path_too_long);
  EXPECT_FALSE(outcome.limit_reached);
}

TEST(ImageList, DeletesAndMovesOnlyWithinTheList) {
  List list = {"/s/a.bmp", "/s/b.bmp", "/s/c.bmp"};
  EXPECT_FALSE(move_image_up(list, 0));
  EXPECT_FALSE(move_image_down(list, 2));
  EXPECT_FALSE(move_image_up(list, 3));
  EXPECT_FALSE(move_image_down(list, -1));
  EXPECT_FALSE(remove_image(list, 3));
  EXPECT_EQ(list, (List{"/s/a.bmp", "/s/b.bmp", "/s/c.bmp"}));
  EXPECT_TRUE(move_image_up(list, 2));
  EXPECT_EQ(list, (List{"/s/a.bmp", "/s/c.bmp", "/s/b.bmp"}));
  EXPECT_TRUE(move_image_down(list, 0));
  EXPECT_EQ(list, (List{"/s/c.bmp", "/s/a.bmp", "/s/b.bmp"}));
  EXPECT_TRUE(remove_image(list, 1));
  EXPECT_EQ(list, (List{"/s/c.bmp", "/s/b.bmp"}));
}

TEST(ImageList, SortsByFileNameBytesIgnoringFolders) {
  // "é" is 0xC3 0xA9 in UTF-8: above every ASCII letter as an unsigned byte.
  List list = {"/a/img10.bmp", "/z/img1.bmp", "/m/é.bmp", "/b/IMG2.bmp", "/c/img1.bm"};
  sort_images(list, true);
  EXPECT_EQ(list, (List{"/b/IMG2.bmp", "/c/img1.bm", "/z/img1.bmp", "/a/img10.bmp", "/m/é.bmp"}));
  sort_images(list, false);
  EXPECT_EQ(list, (List{"/m/é.bmp", "/a/img10.bmp", "/z/img1.bmp", "/c/img1.bm", "/b/IMG2.bmp"}));
}

TEST(ImageList, TheExchangeSortMayReorderEqualNames) {
  // i = 0 swaps with j = 2 only, which puts the second x.bmp before the first.
  List list = {"/first/x.bmp", "/second/x.bmp", "/third/a.bmp"};
  sort_images(list, true);
  EXPECT_EQ(list, (List{"/third/a.bmp", "/second/x.bmp", "/first/x.bmp"}));
}

TEST(ListTexts, FiveDecimalsRoundHalfAwayFromZeroOnTheExactValue) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.00000"},          {1.0 / 64, "0.01563"},  // exactly half: up
      {0.123455, "0.12345"},     // stored just below ...455
      {0.000005, "0.00001"},     // stored just above half
      {1e-5, "0.00001"},         {0.1 * 3, "0.30000"},
      {99999.999995, "100000.00000"},  {2.5, "2.50000"},
      {1e20, "100000000000000000000.00000"}, {-0.015625, "-0.01563"},
      {-0.000004, "0.00000"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixed5_text(c.value), c.text) << c.value;
}

TEST(ListTexts, ItemsShowNameAndPositionAndTheSizeReadsAsAProduct) {
  EXPECT_EQ(image_item_text("/scan/img001.bmp", 0, 0.5), "img001.bmp  pos=0.00000");
  EXPECT_EQ(image_item_text("/scan/img003.bmp", 2, 0.3), "img003.bmp  pos=0.60000");
  EXPECT_EQ(image_size_text(512, 512, 120), "512 x 512 x 120");
  EXPECT_EQ(image_size_text(0, 0, 0), "0 x 0 x 0");
}

}  // namespace
}  // namespace qv::test
