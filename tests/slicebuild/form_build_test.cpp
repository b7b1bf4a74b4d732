// Run on the importer's main form: the project it builds from the form's
// list, parameters and options, and what the form shows afterwards.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <QGuiApplication>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "importer/stack/image_files.h"
#include "importer/stack/tiff_files.h"
#include "platform/system.h"
#include "form_fixture.h"
#include "project/image/ctm_file.h"
#include "project/image/pai_file.h"
#include "support/rename_fault.h"

namespace slicebuild::test {
namespace {

class FormBuild : public FormTest {
 protected:
  // An English form that has built "built.sys" from three plain images.
  void built_once() {
    open("C");
    std::vector<std::string> paths;
    for (int k = 0; k < 3; ++k)
      paths.push_back(temp.write("s" + std::to_string(k) + ".bmp",
                                 qv::test::grey_bmp_file(8, 6, std::vector<uint8_t>(8 * 6, 40))));
    choose_images(paths);
    dialogs.chosen_files.push_back({temp.file("built.sys")});
    form->OutputBrows->click();
    form->OkBtn->click();
  }
};

TEST_F(FormBuild, RunBuildsTheProjectFromWhatTheFormHolds) {
  open("C");
  std::vector<std::string> paths;
  for (int k = 0; k < 3; ++k) {
    std::vector<uint8_t> values(8 * 6, static_cast<uint8_t>(20 * k));
    values[0] = 200;  // top-left corner
    paths.push_back(temp.write("s" + std::to_string(k) + ".bmp", qv::test::grey_bmp_file(8, 6, values)));
  }
  choose_images(paths);
  form->ParamXPixVal->setText("0.5");
  form->ParamSliceVal->setText("2");
  form->ReverseVal->click();
  form->PatientName->setText("Anon");
  dialogs.chosen_files.push_back({temp.file("built.sys")});
  form->OutputBrows->click();
  ASSERT_TRUE(form->OkBtn->isEnabled());
  form->OkBtn->click();
  EXPECT_TRUE(dialogs.texts().empty());
  EXPECT_EQ(form->ProcessVal->value(), 100);
  EXPECT_EQ(form->ParamSizeVal->text().toStdString(), "8 x 6 x 3");
  // The list and the choices stay for another run.
  EXPECT_EQ(form->count(), 3);
  EXPECT_TRUE(form->OkBtn->isEnabled());

  qv::CtmData ctm{};
  ASSERT_EQ(qv::read_ctm_file(temp.file("built.ctm"), ctm), 1);
  EXPECT_EQ(ctm.pitch_x, 0.5);
  EXPECT_EQ(ctm.pitch_y, 0.1);
  EXPECT_EQ(ctm.z_positions[2], 4.0);
  EXPECT_EQ(ctm.volume[0 + 8 * 5], 200);  // the first row is now the last
  EXPECT_EQ(ctm.volume[8 * 6 + 0], 20);
  qv::free_ctm_data(ctm);
  qv::PaiData pai{};
  ASSERT_EQ(qv::read_pai_file(temp.file("built.pai"), pai), 1);
  EXPECT_EQ(qv::pai_text(pai.patient_name), "Anon");
  EXPECT_EQ(qv::pai_text(pai.first_image_name), "s0.bmp");
  qv::free_pai_data(pai);

  // Run again: the project exists now, and No leaves it.
  dialogs.calls.clear();
  dialogs.answers.push_back(qv::kResultNo);
  form->OkBtn->click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls.back().text, "A project with the same name already exists. Do you want to overwrite it?");
  EXPECT_EQ(dialogs.calls.back().title, "Warning");
}

TEST_F(FormBuild, ARunKeepsTheWindowAndDropsInput) {
  built_once();
  ASSERT_TRUE(dialogs.texts().empty());

  // The second run asks before overwriting, and the user takes a while to
  // say Yes; a Delete All clicked meanwhile would empty the list.
  dialogs.answers.push_back(qv::kResultYes);
  dialogs.while_asking = [] { qv::sleep_ms(150); };
  qv::test::post_click(form->InputDelAll);
  const qv::test::StepWatch watch = qv::test::watch_step(100, [&] { form->OkBtn->click(); });
  EXPECT_EQ(dialogs.texts().size(), 1u);
  EXPECT_EQ(form->ProcessVal->value(), 100);
  EXPECT_TRUE(watch.fired_during);
  EXPECT_EQ(watch.pointer, Qt::WaitCursor);
  EXPECT_EQ(form->count(), 3);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The bar shows the run under way only: it starts from nothing, and a run
// that builds no project (refused, or failed on its way) leaves it empty.
TEST_F(FormBuild, TheBarShowsOnlyTheRunUnderWay) {
  built_once();
  ASSERT_EQ(form->ProcessVal->value(), 100);

  int while_asking = -1;
  dialogs.while_asking = [&] { while_asking = form->ProcessVal->value(); };
  dialogs.answers.push_back(qv::kResultNo);
  form->OkBtn->click();
  EXPECT_EQ(while_asking, 0);
  EXPECT_EQ(form->ProcessVal->value(), 0);

  // A project whose volume cannot be put in place fails after the bar has
  // moved.
  dialogs.chosen_files.push_back({temp.file("other.sys")});
  form->OutputBrows->click();
  std::filesystem::create_directories(temp.file("other.ctm/in the way"));
  int highest = 0;
  QObject::connect(form->ProcessVal, &QProgressBar::valueChanged, form.get(),
                   [&highest](int value) { highest = std::max(highest, value); });
  dialogs.calls.clear();
  form->OkBtn->click();
  ASSERT_EQ(dialogs.texts().size(), 1u);
  EXPECT_EQ(dialogs.texts()[0], "Failed to write ctm(.ctm) file.\n" + temp.file("other.ctm") + ": Is a directory");
  EXPECT_GE(highest, 50);
  EXPECT_EQ(form->ProcessVal->value(), 0);
}

// A file that cannot be written is named with the system's reason, both
// in the form's language.
TEST_F(FormBuild, AWriteFailureGivesTheSystemsReasonInTheFormsLanguage) {
  const struct {
    const char* language;
    std::string expected_head;
    std::string reason;
  } languages[] = {
      {"japanese", "ctmファイルの書込みに失敗しました", "ファイルではなくフォルダです"},
      {"C", "Failed to write ctm(.ctm) file.", "Is a directory"},
  };
  std::filesystem::create_directories(temp.file("blocked.ctm/in the way"));
  for (const auto& l : languages) {
    SCOPED_TRACE(l.language);
    open(l.language);
    choose_images({temp.write("s.bmp", qv::test::grey_bmp_file(8, 6, std::vector<uint8_t>(8 * 6, 40)))});
    dialogs.chosen_files.push_back({temp.file("blocked.sys")});
    form->OutputBrows->click();
    form->OkBtn->click();
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{l.expected_head + "\n" + temp.file("blocked.ctm") + ": " + l.reason});
  }
}

// TIFFs the reader refuses among good ones: the project is built, one box
// tells how many there were and lists them in its details, and the list
// stays in a file beside the project, which the box names. A list that
// cannot be written is said in that box with the system's reason, and the
// project is built all the same.
TEST_F(FormBuild, RefusedTiffsAreToldInOneBoxAndListedInAFileBesideTheProject) {
  open("C");
  std::vector<std::string> paths;
  for (int k = 0; k < 11; ++k) {
    const std::string name = "s" + std::to_string(10 + k) + ".tif";
    if (k % 2 == 0)
      ASSERT_TRUE(qv::test::write_tiff16(temp.file(name), 8, 6, std::vector<uint16_t>(8 * 6, 1000 + k)));
    else
      temp.write(name, k < 6 ? "II*" : "GIF89a");
    paths.push_back(temp.file(name));
  }
  choose_images(paths);
  const std::string list =
      "the TIFF directory cannot be read:\n  s11.tif\n  s13.tif\n  s15.tif\n"
      "not a TIFF file:\n  s17.tif\n  s19.tif\n";
  const std::string head =
      "The project was built. Images that could not be read: 5 (reasons: 2).\n"
      "The slices of these images hold the value 0.\n";
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the list cannot be written" : "the list is written");
    const std::string project = fails ? "failed list" : "listed";
    dialogs.chosen_files.push_back({temp.file(project + ".sys")});
    form->OutputBrows->click();
    dialogs.calls.clear();
    {
      std::optional<qv::test::RenameFault> fault;
      if (fails) fault.emplace(".txt");
      form->OkBtn->click();
    }
    EXPECT_EQ(form->ProcessVal->value(), 100);
    qv::CtmData ctm{};
    ASSERT_EQ(qv::read_ctm_file(temp.file(project + ".ctm"), ctm), 1);
    EXPECT_EQ(ctm.nz, 11);
    qv::free_ctm_data(ctm);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].details, list);
    const std::string& text = dialogs.calls[0].text;
    ASSERT_TRUE(text.starts_with(head)) << text;
    const std::string where = text.substr(head.size());
    std::vector<std::string> written;
    for (const std::string& name : temp.names())
      if (name.ends_with(".txt") && name.starts_with(project)) written.push_back(temp.file(name));
    if (fails) {
      EXPECT_TRUE(written.empty());
      EXPECT_TRUE(where.starts_with("The list of the images and their reasons could not be written to a file:\n" +
                                    temp.file(project + "_passed_over_")))
          << where;
      EXPECT_TRUE(where.ends_with(".txt: Input/output error")) << where;
    } else {
      ASSERT_EQ(written.size(), 1u);
      EXPECT_EQ(where, "The images and their reasons are listed in this file:\n" + written[0]);
      EXPECT_EQ(qv::test::read_bytes(written[0]), head.substr(0, head.size() - 1) + "\n\n" + list);
    }
  }
}

}  // namespace
}  // namespace slicebuild::test
