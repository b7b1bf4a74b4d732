// The preview of each kind of listed image: what the form's preview draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "common/language/localize.h"
#include "importer/stack/image_files.h"
#include "importer/stack/images/image_reasons.h"
#include "importer/stack/stack_messages.h"
#include "importer/stack/tiff_files.h"
#include "slicebuild/preview_image.h"
#include "support/address_space.h"
#include "support/failing_allocations.h"
#include "support/temp_folder.h"

namespace slicebuild::test {
namespace {

TEST(Preview, EachKindShowsItsColoursAndARefusedTiffShowsNothing) {
  qv::test::TempFolder dir;
  // A 16-bit TIFF shows the high byte of each value as grey.
  ASSERT_TRUE(qv::test::write_tiff16(dir.file("a.tif"), 2, 1, {40000, 512}));
  PreviewImage tiff = load_preview_image(dir.file("a.tif"));
  ASSERT_FALSE(tiff.image.isNull());
  EXPECT_FALSE(tiff.failed);
  EXPECT_EQ(tiff.image.pixel(0, 0), qRgb(156, 156, 156));
  EXPECT_EQ(tiff.image.pixel(1, 0), qRgb(2, 2, 2));

  const std::string bmp = dir.write("b.BMP", qv::test::bmp_file(1, 2, {{10, 20, 30}, {40, 50, 60}}));
  PreviewImage bitmap = load_preview_image(bmp);
  ASSERT_EQ(bitmap.image.size(), QSize(1, 2));
  EXPECT_EQ(bitmap.image.pixel(0, 0), qRgb(30, 20, 10));
  EXPECT_EQ(bitmap.image.pixel(0, 1), qRgb(60, 50, 40));

  QImage grey(3, 3, QImage::Format_Grayscale8);
  grey.fill(77);
  ASSERT_TRUE(qv::test::write_jpeg(grey, dir.file("c.jpeg")));
  PreviewImage jpeg = load_preview_image(dir.file("c.jpeg"));
  EXPECT_EQ(jpeg.image.pixel(1, 1), qRgb(77, 77, 77));

  PreviewImage refused = load_preview_image(dir.write("d.tiff", "II*\0broken"));
  EXPECT_TRUE(refused.image.isNull());
  EXPECT_FALSE(refused.failed);
  PreviewImage broken = load_preview_image(dir.write("e.jpg", "broken"));
  EXPECT_TRUE(broken.image.isNull());
  EXPECT_TRUE(broken.failed);
  EXPECT_FALSE(broken.reason.empty());
}

// A TIFF whose read runs out of memory is no file its reader refuses: the
// preview fails with the memory reason, which the form shows as the memory
// message.
TEST(Preview, ATiffReadWithoutMemoryFailsWithTheMemoryMessage) {
  qv::test::TempFolder dir;
  const std::string path = dir.file("a.tif");
  ASSERT_TRUE(qv::test::write_tiff16(path, 2, 1, {40000, 512}));
  PreviewImage preview;
  {
    // Every allocation fails on the thread that loads the preview.
    qv::test::FailingAllocations failing;
    std::thread([&] { preview = load_preview_image(path); }).join();
    EXPECT_TRUE(failing.failed());
  }
  EXPECT_TRUE(preview.failed);
  EXPECT_TRUE(preview.image.isNull());
  EXPECT_EQ(qv::image_failure_text(qv::Localize{}, path, preview.reason), std::string(qv::kMemoryFailedText));
  EXPECT_FALSE(load_preview_image(path).image.isNull()) << "the same preview with memory to spare";
}

// Each allocation of a preview made to fail in turn, alone (the picture's
// own small one among them): the preview is the picture it is with memory
// to spare, or fails with the memory reason; nothing is thrown.
TEST(Preview, EachAllocationFailingInTurnGivesThePictureOrTheMemoryReason) {
  qv::test::TempFolder dir;
  QImage grey(5, 4, QImage::Format_Grayscale8);
  grey.fill(90);
  ASSERT_TRUE(qv::test::write_jpeg(grey, dir.file("a.jpg")));
  ASSERT_TRUE(qv::test::write_tiff16(dir.file("b.tif"), 3, 2, {40000, 512, 7, 65535, 0, 300}));
  const std::string bmp = dir.write("c.bmp", qv::test::bmp_file(2, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}));
  for (const std::string& path : {dir.file("a.jpg"), dir.file("b.tif"), bmp}) {
    SCOPED_TRACE(path);
    const QImage spare = load_preview_image(path).image;
    ASSERT_FALSE(spare.isNull());
    int64_t refused = 0;
    for (int64_t n = 1;; ++n) {
      SCOPED_TRACE(n);
      PreviewImage preview;
      bool failed = false;
      {
        qv::test::FailingAllocations failing(n);
        EXPECT_NO_THROW(preview = load_preview_image(path));
        failed = failing.failed();
      }
      if (preview.failed) {
        ++refused;
        EXPECT_TRUE(qv::is_memory_reason(preview.reason));
        EXPECT_TRUE(preview.image.isNull());
      } else {
        EXPECT_EQ(preview.image, spare);
      }
      if (!failed) break;
    }
    EXPECT_GT(refused, 0);
  }
}

// An image that its reader or decoder gets under an address-space limit,
// when its picture cannot be had: the preview says why rather than show
// nothing. A 16-bit TIFF takes 6 bytes a pixel to read and 3 for the
// picture; a grey JPEG 1 and 1.
TEST(Preview, AnImageWhosePictureCannotBeHadFailsWithTheMemoryReason) {
#ifdef QV_SANITIZED
  GTEST_SKIP() << "a sanitizer holds more address space than a limit can allow";
#endif
  // A process of its own, started afresh: memory that earlier tests' threads
  // left reserved would serve allocations beyond the limit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  qv::test::TempFolder dir;
  constexpr int kWidth = 4096, kHeight = 2048;
  constexpr int64_t kPixels = int64_t{kWidth} * kHeight;
  QImage grey(kWidth, kHeight, QImage::Format_Grayscale8);
  grey.fill(120);
  ASSERT_TRUE(qv::test::write_jpeg(grey, dir.file("big.jpg")));
  ASSERT_TRUE(qv::test::write_tiff16(dir.file("big.tif"), kWidth, kHeight, std::vector<uint16_t>(kPixels, 30000)));
  const struct {
    std::string path;
    int64_t read_bytes, picture_bytes;
  } images[] = {{dir.file("big.tif"), 6 * kPixels, 3 * kPixels}, {dir.file("big.jpg"), kPixels, kPixels}};
  for (const auto& image : images) {
    SCOPED_TRACE(image.path);
    const auto preview_under_limit = [&] {
      // Room for the read, and for half the picture.
      if (!qv::test::limit_address_space(image.read_bytes + image.picture_bytes / 2)) return 3;
      const PreviewImage preview = load_preview_image(image.path);
      if (!preview.image.isNull()) return 2;
      return preview.failed && qv::is_memory_reason(preview.reason) ? 0 : 1;
    };
    // 1: nothing shown, without a reason; 2: the picture was had after all.
    EXPECT_EXIT(
        {
          const int outcome = preview_under_limit();
          std::filesystem::remove_all(dir.path());  // the process ends without tidying up
          std::_Exit(outcome);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace slicebuild::test
