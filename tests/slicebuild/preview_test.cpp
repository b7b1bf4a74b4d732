// The preview of each kind of listed image: what the form's preview draws.
#include <gtest/gtest.h>

#include <thread>

#include "common/language/localize.h"
#include "importer/stack/image_files.h"
#include "importer/stack/stack_messages.h"
#include "importer/stack/tiff_files.h"
#include "slicebuild/preview_image.h"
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

}  // namespace
}  // namespace slicebuild::test
