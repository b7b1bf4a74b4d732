// The importer's main form at work: adding images up to the limit, the list
// edits, the patient name, the output choice, the size search and the
// playback.
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <utility>

#include "importer/stack/image_files.h"
#include "form_fixture.h"
#include "forms/elided_label.h"
#include "platform/system.h"

namespace slicebuild::test {
namespace {

using qv::test::grey_bmp_file;

// Each case runs in both languages.
class ListEdits : public FormTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Uses the suite parameter as the language and keeps the scripted dialogs, so every case here
  // runs once with "japanese" and once with "C".
  TMainForm& open() { return FormTest::open(GetParam()); }
  // The text the user sees in this case's language.
  std::string shown(const std::string& japanese, const std::string& english) const {
    // Only the parameter "C" gives English; any other value gives the Japanese text.
    return std::string(GetParam()) == "C" ? english : japanese;
  }

  // Grey BMPs of w x h pixels named as given, in the temporary folder.
  std::vector<std::string> images(const std::vector<std::string>& names, int w = 6, int h = 6) {
    std::vector<std::string> paths;
    // Each image gets w*h pixels, all with the value 80, so the images differ only in name and
    // size.
    for (const std::string& name : names) paths.push_back(temp.write(name, grey_bmp_file(w, h, std::vector<uint8_t>(w * h, 80))));
    return paths;
  }

  // Returns the list's rows from top to bottom, each showing the file name and its position.
  std::vector<std::string> items() const {
    std::vector<std::string> texts;
    for (int i = 0; i < form->InputList->count(); ++i) texts.push_back(form->InputList->item(i)->text().toStdString());
    return texts;
  }
};

TEST_P(ListEdits, AddingPastFiveThousandShowsTheLimitOnce) {
  open();
  std::vector<std::string> first, second;
  // That is 4990 + 20 = 5010 paths, so only b0 to b9 of the second batch fit under 5000. None of
  // these files exist, and the count does not need them loaded.
  for (int i = 0; i < 4990; ++i) first.push_back("/scan/a" + std::to_string(i) + ".bmp");
  for (int i = 0; i < 20; ++i) second.push_back("/scan/b" + std::to_string(i) + ".jpg");
  choose_images(first);
  // One recorded call for the chooser and no message text.
  EXPECT_TRUE(dialogs.calls.size() == 1 && dialogs.texts().empty());
  choose_images(second);
  EXPECT_EQ(form->count(), 5000);
  EXPECT_EQ(form->image_paths.back(), "/scan/b9.jpg");
  EXPECT_EQ(form->InputList->count(), 5000);
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{shown("読み込み画像数が５０００を超えました",
                                                            "Number of images to be read exceeds 5000.")});
  // Width and height stay 0 until a size search; only the image count follows the list.
  EXPECT_EQ(form->ParamSizeVal->text().toStdString(), "0 x 0 x 5000");
  EXPECT_TRUE(form->InputSort0->isEnabled());
  // A cancelled chooser adds nothing and says nothing.
  choose_images({});
  EXPECT_EQ(form->count(), 5000);
  EXPECT_EQ(dialogs.texts().size(), 1u);
}

TEST_P(ListEdits, SortMoveAndDeleteShowInTheList) {
  open();
  const std::vector<std::string> paths = images({"c.bmp", "a.bmp", "b.BMP"});
  choose_images({paths[0], temp.file("notes.txt"), temp.file("d.Bmp"), paths[1], paths[2]});
  // Only the three written bitmaps are listed. Each row's position is its index times the starting
  // slice distance of 0.1.
  EXPECT_EQ(items(), (std::vector<std::string>{"c.bmp  pos=0.00000", "a.bmp  pos=0.10000", "b.BMP  pos=0.20000"}));
  form->InputSort1->click();
  // The descending sort gives c, b.BMP, a; the ascending sort after it gives a, b.BMP, c.
  EXPECT_EQ(form->image_paths, (std::vector<std::string>{paths[0], paths[2], paths[1]}));
  form->InputSort0->click();
  EXPECT_EQ(form->image_paths, (std::vector<std::string>{paths[1], paths[2], paths[0]}));

  // The first item does not move up, the last not down; a moved item stays
  // selected.
  form->InputList->setCurrentRow(0);
  // Row 0 is first, so Up leaves a, b, c as they were.
  form->InputUp->click();
  EXPECT_EQ(form->image_paths, (std::vector<std::string>{paths[1], paths[2], paths[0]}));
  // Down twice carries a from row 0 to row 2: first b, a, c, then b, c, a.
  form->InputDown->click();
  form->InputDown->click();
  EXPECT_EQ(form->image_paths, (std::vector<std::string>{paths[2], paths[0], paths[1]}));
  EXPECT_EQ(form->InputList->currentRow(), 2);
  form->InputDown->click();
  EXPECT_EQ(form->image_paths, (std::vector<std::string>{paths[2], paths[0], paths[1]}));
  // From row 2, Up swaps a with c, giving b, a, c.
  form->InputUp->click();
  EXPECT_EQ(form->image_paths, (std::vector<std::string>{paths[2], paths[1], paths[0]}));

  form->InputList->setCurrentRow(0);
  form->InputDel->click();
  // Deleting b renumbers the positions from 0.
  EXPECT_EQ(items(), (std::vector<std::string>{"a.bmp  pos=0.00000", "c.bmp  pos=0.10000"}));
  form->InputDelAll->click();
  EXPECT_EQ(form->count(), 0);
  EXPECT_FALSE(form->InputDel->isEnabled());
  EXPECT_TRUE(dialogs.texts().empty());
}

// Selecting a row loads its preview; emptying the list clears it.
TEST_P(ListEdits, ThePreviewGoesWithTheList) {
  open();
  choose_images(images({"a.bmp", "b.bmp"}));
  form->InputList->setCurrentRow(1);
  EXPECT_FALSE(form->InputImage->pixmap().isNull());
  form->InputDelAll->click();
  EXPECT_TRUE(form->InputImage->pixmap().isNull());

  // So does the last image deleted by itself.
  choose_images(images({"c.bmp"}));
  form->InputList->setCurrentRow(0);
  EXPECT_FALSE(form->InputImage->pixmap().isNull());
  form->InputDel->click();
  EXPECT_TRUE(form->InputImage->pixmap().isNull());
  EXPECT_TRUE(dialogs.texts().empty());
}

TEST_P(ListEdits, TheTiffModeFollowsTheKindsListed) {
  open();
  // Both extensions count as TIFF whatever their case, so tiff_mode is 1 while only TIFF files are
  // listed.
  choose_images({"/scan/1.tif", "/scan/2.TIFF"});
  EXPECT_EQ(form->tiff_mode, 1);
  // A BMP beside the TIFF files sets the mode to 0 and brings the mixing message, the one text so
  // far.
  choose_images({"/scan/3.bmp"});
  EXPECT_EQ(form->tiff_mode, 0);
  EXPECT_EQ(dialogs.texts().size(), 1u);
  form->InputList->setCurrentRow(2);  // the missing BMP cannot be previewed
  // The failed preview of row 2 may add a message, so the calls are cleared before the delete is
  // checked.
  dialogs.calls.clear();
  form->InputDel->click();
  EXPECT_EQ(form->tiff_mode, 1);
  EXPECT_TRUE(dialogs.texts().empty());
}

TEST_P(ListEdits, OptionsAndThePatientName) {
  open();
  choose_images(images({"a.bmp"}));
  // ContrasVal starts checked, so this click turns level_shift off.
  form->ReverseVal->click();
  form->MedianVal->click();
  form->ContrasVal->click();
  EXPECT_TRUE(form->reverse_rows);
  EXPECT_TRUE(form->median_filter);
  EXPECT_FALSE(form->level_shift);
  form->PatientName->setText(QString(70, 'n'));
  // The patient name holds at most 63 bytes, so 70 'n' are cut to 63, in the field as well.
  EXPECT_EQ(form->patient_name, std::string(63, 'n'));
  EXPECT_EQ(form->PatientName->text().toStdString(), std::string(63, 'n'));
  // Cut at a character: 31 two-byte characters after one byte fill 63 bytes.
  form->PatientName->setText("nn" + QString(40, QChar(0x3042)));
  // Counting two bytes per character as the comment above does, "nn" plus 30 characters is 62
  // bytes; a 31st would make 64, so the name stops at 30.
  EXPECT_EQ(form->patient_name, "nn" + QString(30, QChar(0x3042)).toStdString());
}

TEST_P(ListEdits, TheOutputChoiceDecidesTheRunButton) {
  open();
  choose_images(images({"a.bmp"}));
  // The chosen name's stem gives both project files: out.data becomes out.sys and out.ctm.
  dialogs.chosen_files.push_back({temp.file("out.data")});
  form->OutputBrows->click();
  EXPECT_EQ(form->output_chosen, 1);
  EXPECT_EQ(form->output_paths.sys, temp.file("out.sys"));
  EXPECT_EQ(form->output_paths.ctm, temp.file("out.ctm"));
  EXPECT_EQ(form->OutputVal->text().toStdString(), temp.file("out.sys"));
  EXPECT_TRUE(form->OkBtn->isEnabled());
  // A cancelled chooser clears the output, and Run turns off.
  dialogs.chosen_files.push_back({});
  form->OutputBrows->click();
  EXPECT_EQ(form->output_chosen, 0);
  EXPECT_TRUE(form->OutputVal->text().isEmpty());
  EXPECT_FALSE(form->OkBtn->isEnabled());
  // A path of about 520 characters is refused with a message and leaves no output chosen.
  dialogs.chosen_files.push_back({"/" + std::string(520, 'o') + ".sys"});
  form->OutputBrows->click();
  EXPECT_EQ(form->output_chosen, 0);
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{shown("パスが長すぎます", "The path is too long.")});
  // With an output but no image the button stays off.
  dialogs.chosen_files.push_back({temp.file("out.sys")});
  form->OutputBrows->click();
  form->InputDelAll->click();
  // Run needs both an output and at least one listed image.
  EXPECT_FALSE(form->OkBtn->isEnabled());
}

TEST_P(ListEdits, TheSizeSearchFindsTheSmallestWidthAndHeight) {
  open();
  // From 12x12 and 10x14 the search takes the smallest of each: width 10, height 12, and 2 images.
  const std::vector<std::string> a = images({"a.bmp"}, 12, 12), b = images({"b.bmp"}, 10, 14);
  choose_images({a[0], b[0]});
  form->ParamSizeInfo->click();
  EXPECT_EQ(form->ParamSizeVal->text().toStdString(), "10 x 12 x 2");
  EXPECT_EQ(form->ProcessVal->value(), 0);
  // An image that no longer loads stops the search with its reason, both
  // in the user's language.
  temp.write("b.bmp", "broken");
  form->ParamSizeInfo->click();
  EXPECT_EQ(form->image_width, 0);
  // The message is the header, then the file's name without its folder, then the reason, joined by
  // newlines.
  EXPECT_EQ(dialogs.texts(),
            std::vector<std::string>{shown("画像ファイルを読み込めませんでした", "Failed to read the image file.") +
                                     "\nb.bmp\n" + shown("BMPファイルではありません", "not a BMP file")});
}

// A size found and a finished run belong to the list they were made for:
// a list that changed shows neither, a reordered one keeps its size.
TEST_P(ListEdits, AnEditedListShowsNoSizeOrRunOfTheListBefore) {
  open();
  choose_images(images({"a.bmp", "b.bmp", "c.bmp"}, 8, 6));
  dialogs.chosen_files.push_back({temp.file("out.sys")});
  form->OutputBrows->click();
  const auto build = [&] {
    // From the second run on, out.sys already exists, so a Yes is queued for the overwrite
    // question. An ASSERT failing here leaves only the lambda.
    if (std::filesystem::exists(temp.file("out.sys"))) dialogs.answers.push_back(qv::kResultYes);
    form->OkBtn->click();
    ASSERT_EQ(form->ProcessVal->value(), 100);
    ASSERT_EQ(form->ParamSizeVal->text().toStdString(), "8 x 6 x " + std::to_string(form->count()));
  };
  const auto size_text = [&] { return form->ParamSizeVal->text().toStdString(); };

  build();
  // Reordering keeps the same images, so the size stays and only the progress resets.
  form->InputSort1->click();
  EXPECT_EQ(size_text(), "8 x 6 x 3");  // the same images
  EXPECT_EQ(form->ProcessVal->value(), 0);

  build();
  form->InputList->setCurrentRow(0);
  form->InputDel->click();
  // Removing an image drops the width and height found before.
  EXPECT_EQ(size_text(), "0 x 0 x 2");
  EXPECT_EQ(form->ProcessVal->value(), 0);
  choose_images(images({"d.bmp"}, 8, 6));
  EXPECT_EQ(size_text(), "0 x 0 x 3");
  form->ParamSizeInfo->click();
  EXPECT_EQ(size_text(), "8 x 6 x 3");

  build();
  form->InputDelAll->click();
  EXPECT_EQ(size_text(), "0 x 0 x 0");  // as the form starts
  EXPECT_EQ(form->ProcessVal->value(), 0);
  // Two texts: the overwrite questions of the second and third runs.
  EXPECT_EQ(dialogs.texts().size(), 2u);  // the overwrite questions of the later runs
}

TEST_P(ListEdits, ASlowSizeSearchKeepsTheWindowAndDropsInput) {
  open();
  choose_images(images({"a.bmp", "b.bmp", "c.bmp"}, 8, 6));
  // The search's first progress step takes a while; a Delete All clicked
  // meanwhile would empty the list.
  bool slowed = false;
  // Only the first change of the progress value sleeps 150 ms, since std::exchange returns false
  // just once.
  QObject::connect(form->ProcessVal, &QProgressBar::valueChanged, form.get(), [&slowed] {
    if (!std::exchange(slowed, true)) qv::sleep_ms(150);
  });
  // The Delete All click is queued before the search starts. An empty list afterwards would mean
  // the search let that queued input through.
  qv::test::post_click(form->InputDelAll);
  const qv::test::StepWatch watch = qv::test::watch_step(100, [&] { form->ParamSizeInfo->click(); });
  // The watch looks at the window 100 ms into the search and records the pointer shape it finds
  // then.
  EXPECT_TRUE(watch.fired_during);
  EXPECT_EQ(watch.pointer, Qt::WaitCursor);
  EXPECT_EQ(form->count(), 3);
  EXPECT_EQ(form->ParamSizeVal->text().toStdString(), "8 x 6 x 3");
  // Once the search has ended, no override cursor is left.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_P(ListEdits, PlaybackStepsThroughTheListAndStopsAtItsEndOrAtAFailure) {
  open();
  form->InputDelayVal->setValue(10);
  // The timer interval is the delay value times 100 ms: 10 gives 1000 and 1 gives 100.
  EXPECT_EQ(form->AnimeTimer->interval(), 1000);
  form->InputDelayVal->setValue(1);
  EXPECT_EQ(form->AnimeTimer->interval(), 100);
  choose_images(images({"a.bmp", "b.bmp"}));
  form->InputAnime->click();
  EXPECT_TRUE(form->AnimeTimer->isActive());
  for (int shown = 1; shown <= 2; ++shown) {
    // Each tick moves playback_index on by one, and the timer keeps running while images remain.
    form->AnimeTimerTimer();
    EXPECT_EQ(form->playback_index, shown);
    EXPECT_TRUE(form->AnimeTimer->isActive());
  }
  EXPECT_FALSE(form->InputImage->pixmap().isNull());
  // The tick after the last image stops the timer and sets the index back to 0.
  form->AnimeTimerTimer();
  EXPECT_FALSE(form->AnimeTimer->isActive());
  EXPECT_EQ(form->playback_index, 0);

  temp.write("a.bmp", "gone bad");
  form->InputAnime->click();
  // The first tick fails to load the broken a.bmp; it stops playback and shows one message.
  form->AnimeTimerTimer();
  EXPECT_FALSE(form->AnimeTimer->isActive());
  EXPECT_EQ(form->playback_index, 0);
  EXPECT_EQ(dialogs.texts().size(), 1u);
}

// "C" gives English and "japanese" the Japanese texts.
INSTANTIATE_TEST_SUITE_P(BothLanguages, ListEdits, ::testing::Values("japanese", "C"));

}  // namespace
}  // namespace slicebuild::test
