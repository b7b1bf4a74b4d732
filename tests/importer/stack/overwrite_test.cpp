// Building over an existing project: the question, a good build that
// replaces the project and deletes what its old header marked, and failed
// builds that leave every old file as it was and no file of their own.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <memory>

#include "importer/stack/images/image_reasons.h"
#include "importer/stack/stack_messages.h"
#include "old_project.h"
#include "support/file_size_limit.h"

namespace qv::test {
namespace {

using Overwrite = OldProjectBuild;

TEST_F(Overwrite, AGoodBuildReplacesTheProjectAndDeletesWhatTheOldHeaderMarked) {
  add_images(8, 8);
  const std::string regions = read_bytes(dir.file("proj.roi"));
  dialogs.answers.push_back(kResultYes);
  ASSERT_TRUE(build());
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].what, ScriptedDialogs::What::MessageDialog);
  EXPECT_EQ(dialogs.calls[0].text, kOverwriteQuestion);
  EXPECT_EQ(dialogs.calls[0].kind, DialogKind::Warning);
  ASSERT_EQ(dialogs.calls[0].buttons.size(), 2u);
  EXPECT_EQ(dialogs.calls[0].buttons[0].button, DialogButton::Yes);
  EXPECT_EQ(dialogs.calls[0].buttons[1].button, DialogButton::No);
  EXPECT_EQ(dialogs.calls[0].default_button, DialogButton::No);  // Enter alone keeps the old project
  // The new files took the names the old ones had; the marked mesh and
  // model are gone, the unmarked regions stay.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PROJ.CTM", "Proj.SYS", "img0.bmp", "img1.bmp", "img2.bmp",
                                                   "proj.pai", "proj.roi", "proj.set"}));
  EXPECT_EQ(read_bytes(dir.file("proj.roi")), regions);
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  EXPECT_EQ(p.ctm.nz, 3);
  SysData sys;
  ASSERT_EQ(read_sys_file(dir.file("Proj.SYS"), sys), 1);
  EXPECT_EQ(sys.status[COMP_GEOM], 0);
}

TEST_F(Overwrite, AnyAnswerButYesChangesNothing) {
  add_images(8, 8);
  const auto before = files();
  for (int answer : {kResultNo, kResultCancel}) {
    dialogs.answers.push_back(answer);
    EXPECT_FALSE(build());
    EXPECT_EQ(files(), before);
  }
  EXPECT_TRUE(view.progress.empty());
}

TEST_F(Overwrite, AHeaderThatDoesNotReadIsNotReplaced) {
  add_images(8, 8);
  dir.write("Proj.SYS", "SY");
  const auto before = files();
  EXPECT_FALSE(build());
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{std::string(kProjectExistsText)});
  EXPECT_EQ(files(), before);
}

TEST_F(Overwrite, AFailedBuildLeavesTheOldProjectByteForByte) {
  QImage jpeg(64, 64, QImage::Format_RGB888);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) jpeg.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, 255 - 3 * y));
  ASSERT_TRUE(write_jpeg(jpeg, dir.file("whole.jpg")));
  const std::string whole = read_bytes(dir.file("whole.jpg"));
  std::remove(dir.file("whole.jpg").c_str());
  const struct {
    const char* what;
    int image_side;         // three BMP images of this size, when not 0
    bool corrupt_jpeg;      // a good and a cut JPEG instead
    rlim_t size_limit;      // no file may grow past this, when not 0
    std::string message;
  } cases[] = {
      {"images too small", 4, false, 0, std::string(kImageSizeFailedText)},
      {"a full disk", 64, false, 4096,
       std::string(kCtmWriteFailedText) + "\n" + input.output.ctm + ": ファイルサイズが大きすぎます"},
      {"a corrupt JPEG", 0, true, 0, std::string(kImageLoadFailedText) + "\ncut.jpg\n" + std::string(kJpegCutReason)},
  };
  for (const auto& c : cases) {
    input.images.clear();
    for (const std::string& name : dir.names())
      if (name.find(".bmp") != std::string::npos || name.find(".jpg") != std::string::npos)
        std::remove(dir.file(name).c_str());
    if (c.image_side) add_images(c.image_side, c.image_side);
    if (c.corrupt_jpeg) {
      add("good.jpg", whole);
      add("cut.jpg", whole.substr(0, whole.size() - 40));
    }
    const auto before = files();
    dialogs.calls.clear();
    dialogs.answers.push_back(kResultYes);
    {
      std::unique_ptr<FileSizeLimit> limit;
      if (c.size_limit) limit = std::make_unique<FileSizeLimit>(c.size_limit);
      EXPECT_FALSE(build()) << c.what;
    }
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{std::string(kOverwriteQuestion), c.message})) << c.what;
    EXPECT_EQ(files(), before) << c.what;
  }
}

}  // namespace
}  // namespace qv::test
