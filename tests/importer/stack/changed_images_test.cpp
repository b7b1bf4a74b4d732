// An image replaced between the size search and the read of its slice (by
// the user, or an export tool rewriting the folder) is refused as one that
// vanished is: the build names it with the size it has now, and the old
// project stays as it was. Read as found, it would leave part of its slice
// zero, or cut off what the search never saw.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <string>
#include <vector>

#include "importer/stack/stack_messages.h"
#include "old_project.h"
#include "tiff_files.h"

namespace qv::test {
namespace {

// A view that runs `rewrite` as the size search ends, just before the
// slices are read.
struct RewritingView : RecordingView {
  void size_found(int32_t width, int32_t height) override {
    RecordingView::size_found(width, height);
    if (rewrite) rewrite();
  }
  std::function<void()> rewrite;
};

class ChangedImages : public OldProjectBuild {
 protected:
  // Writes `name` as a grey image of w x h pixels, of a kind by its extension.
  void write_image(const std::string& name, int w, int h) {
    const std::vector<uint8_t> values(static_cast<std::size_t>(w) * h, static_cast<uint8_t>(40 + name[0]));
    const std::string path = dir.file(name);
    if (name.ends_with(".jpg")) {
      QImage image(w, h, QImage::Format_Grayscale8);
      image.fill(values[0]);
      ASSERT_TRUE(write_jpeg(image, path));
    } else if (name.ends_with(".tif")) {
      ASSERT_TRUE(write_tiff16(path, w, h, std::vector<uint16_t>(values.begin(), values.end())));
    } else {
      dir.write(name, grey_bmp_file(w, h, values));
    }
  }
};

TEST_F(ChangedImages, AnImageOfAnotherSizeThanTheSearchFoundIsRefusedByName) {
  const std::string refused = "画像ファイルを読み込めませんでした\n";
  const std::string changed = "サイズ検索の後で画像サイズが変わりました";
  const struct {
    const char* what;
    std::vector<std::string> names;  // 8 x 6 each, the first 9 x 6 when `wider`
    bool wider;
    std::string rewritten;  // rewritten as `width` x `height` after the search
    int width, height;
    std::string message;
  } cases[] = {
      // A JPEG's header is all the search reads: every JPEG is read after it.
      {"a JPEG shrunk", {"a.jpg", "b.jpg", "c.jpg"}, false, "b.jpg", 6, 4,
       refused + "b.jpg\n" + changed + "（今は 6 x 4）"},
      {"a JPEG grown", {"a.jpg", "b.jpg", "c.jpg"}, false, "b.jpg", 10, 6,
       refused + "b.jpg\n" + changed + "（今は 10 x 6）"},
      // The first image is wider than the common size: the slices the search
      // read are laid out for it and dropped, and every image is read again.
      {"a BMP shrunk", {"a.bmp", "b.bmp", "c.bmp"}, true, "b.bmp", 8, 5,
       refused + "b.bmp\n" + changed + "（今は 8 x 5）"},
      {"a TIFF shrunk", {"a.tif", "b.tif", "c.tif"}, true, "c.tif", 7, 6,
       refused + "c.tif\n" + changed + "（今は 7 x 6）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    input.images.clear();
    for (const std::string& name : c.names) {
      write_image(name, c.wider && name == c.names[0] ? 9 : 8, 6);
      input.images.push_back(dir.file(name));
    }
    const auto before = files();
    RewritingView view;
    view.rewrite = [&] { write_image(c.rewritten, c.width, c.height); };
    ScriptedDialogs shown;
    shown.answers.push_back(kResultYes);
    EXPECT_FALSE(build_stack_project(input, shown, localize, view, 3));
    EXPECT_EQ(shown.texts(), (std::vector<std::string>{std::string(kOverwriteQuestion), c.message}));
    write_image(c.rewritten, c.wider && c.rewritten == c.names[0] ? 9 : 8, 6);
    EXPECT_EQ(files(), before) << "the old project and the images as they were";
    for (const std::string& name : c.names) std::filesystem::remove(dir.file(name));
  }
}

// A TIFF the size search found no size in (its reader refused it) that
// reads once the search is over has a size the search never took into
// account: it is refused too, not cut or padded. (The first image is the
// widest, so the slices are read again after the search.)
TEST_F(ChangedImages, ATiffTheSearchPassedOverThatReadsAfterItIsRefused) {
  write_image("a.tif", 9, 6);
  write_image("c.tif", 8, 6);
  input.images = {dir.file("a.tif"), dir.write("b.tif", "II*"), dir.file("c.tif")};
  const auto before = files();
  RewritingView view;
  view.rewrite = [&] { write_image("b.tif", 8, 4); };
  dialogs.answers.push_back(kResultYes);
  EXPECT_FALSE(build_stack_project(input, dialogs, localize, view, 3));
  EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{std::string(kOverwriteQuestion),
                                                       "画像ファイルを読み込めませんでした\nb.tif\n"
                                                       "サイズ検索の後で画像サイズが変わりました（今は 8 x 4）"}));
  dir.write("b.tif", "II*");
  EXPECT_EQ(files(), before);
}

// An image rewritten in the same size is read as it is now: the slices
// read after the search take what the folder holds.
TEST_F(ChangedImages, AnImageRewrittenInItsOwnSizeIsBuilt) {
  for (const char* name : {"a.jpg", "b.jpg"}) {
    write_image(name, 8, 6);
    input.images.push_back(dir.file(name));
  }
  RewritingView view;
  view.rewrite = [&] {
    QImage image(8, 6, QImage::Format_Grayscale8);
    image.fill(200);
    ASSERT_TRUE(write_jpeg(image, dir.file("b.jpg")));
  };
  dialogs.answers.push_back(kResultYes);
  ASSERT_TRUE(build_stack_project(input, dialogs, localize, view, 3));
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{std::string(kOverwriteQuestion)});
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  EXPECT_EQ(p.value(3, 3, 1), 200);
}

}  // namespace
}  // namespace qv::test
