// The boxes that name the images a build passed over show every one of
// them, each with its reason, however long the list: consecutive images of
// one reason share a line, and a box holds no more lines than fit a screen,
// the rest following in further boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/language/localize.h"
#include "importer/stack/stack_messages.h"
#include "importer/tiff/tiff_reasons.h"

namespace qv::test {
namespace {

const Reason kNotTiff{kNotTiffReason};
const Reason kJpeg{kTiffCompressionReason, {7}};

std::vector<std::string> names(int count) {
  std::vector<std::string> paths;
  for (int k = 0; k < count; ++k) paths.push_back("/stack/s" + std::to_string(k) + ".tif");
  return paths;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  lines.push_back(text.substr(at));
  return lines;
}

TEST(PassedOver, ConsecutiveImagesOfOneReasonShareALine) {
  Localize english;
  add_slicebuild_messages(english);
  // 1-3 one reason, 4 another, 6 the first again (5 was read), 7-8 the
  // first with other numbers.
  const std::vector<PassedOverImage> passed_over = {
      {1, kJpeg}, {2, kJpeg}, {3, kJpeg}, {4, kNotTiff}, {6, kJpeg}, {7, {kTiffCompressionReason, {2}}},
      {8, {kTiffCompressionReason, {2}}}};
  EXPECT_EQ(passed_over_texts(english, names(9), passed_over),
            std::vector<std::string>{"The project was built. These images could not be read; their slices are 0.\n"
                                     "s1.tif … s3.tif (3 images): compression 7 cannot be read\n"
                                     "s4.tif: not a TIFF file\n"
                                     "s6.tif: compression 7 cannot be read\n"
                                     "s7.tif … s8.tif (2 images): compression 2 cannot be read"});
  EXPECT_EQ(passed_over_texts(Localize{}, names(9), {{{2, kJpeg}, {3, kJpeg}}}),
            std::vector<std::string>{"プロジェクトを作成しました。次の画像は読み込めなかったため、スライスを0にしました\n"
                                     "s2.tif … s3.tif (2 枚): 圧縮方式 7 は読み込めません"});
  EXPECT_TRUE(passed_over_texts(english, names(9), {}).empty());
}

// The largest list a build can pass over: every image but one of a stack
// of 5000 (an image must be read for the stack to have a size), the
// reasons alternating so that no two share a line; and lists of one box,
// one line past it, and one short of two.
TEST(PassedOver, AListOfAnyLengthIsShownWholeAFewLinesABox) {
  Localize english;
  add_slicebuild_messages(english);
  const std::vector<std::string> paths = names(5000);
  for (std::size_t lines : {kPassedOverLinesPerBox, kPassedOverLinesPerBox + 1, 2 * kPassedOverLinesPerBox - 1,
                            std::size_t{4999}}) {
    SCOPED_TRACE(lines);
    std::vector<PassedOverImage> passed_over;
    for (std::size_t k = 0; k < lines; ++k) passed_over.push_back({static_cast<int>(k + 1), k % 2 ? kJpeg : kNotTiff});
    const std::vector<std::string> boxes = passed_over_texts(english, paths, passed_over);
    const std::size_t count = (lines + kPassedOverLinesPerBox - 1) / kPassedOverLinesPerBox;
    ASSERT_EQ(boxes.size(), count);
    std::vector<std::string> shown;
    for (std::size_t b = 0; b < count; ++b) {
      std::vector<std::string> box_lines = lines_of(boxes[b]);
      std::string head = "The project was built. These images could not be read; their slices are 0.";
      if (count > 1) head += " (" + std::to_string(b + 1) + "/" + std::to_string(count) + ")";
      EXPECT_EQ(box_lines.front(), head);
      EXPECT_LE(box_lines.size() - 1, kPassedOverLinesPerBox);
      shown.insert(shown.end(), box_lines.begin() + 1, box_lines.end());
    }
    ASSERT_EQ(shown.size(), lines) << "every image once";
    for (std::size_t k = 0; k < lines; ++k)
      EXPECT_EQ(shown[k], "s" + std::to_string(k + 1) + ".tif: " +
                              (k % 2 ? "compression 7 cannot be read" : "not a TIFF file"));
  }
}

}  // namespace
}  // namespace qv::test
