// The refusal under a chosen project names, on a second line and in the
// form's language, the files the project lacks for analysis; a project
// refused for anything else gets the first line alone. A delete of the
// chosen project's entry takes the verdict on it again.
#include <QAbstractButton>
#include <QPushButton>

#include <fstream>

#include "form_fixture.h"
#include "platform/files/file_group.h"

namespace qv::relayjob::test {
namespace {

class Refusal : public RelayFormTest, public ::testing::WithParamInterface<const char*> {
 protected:
  Refusal() : RelayFormTest(GetParam()) {}
};

TEST_P(Refusal, NamesWhatTheProjectLacksForAnalysis) {
  const bool english = std::string(GetParam()) == "C";
  const std::string refused = english ? "-- This project can not be added --" : "■■　追加できないプロジェクトです　■■";
  const std::string label = english ? "Missing project files : " : "不足しているプロジェクトファイル : ";
  const struct Case {
    const char* what;
    int32_t status[13];
    const char* missing;  // null: no second line
  } cases[] = {
      {"fresh from the importer", {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ".roi .mesh .geom .prop .forc .cond .phan"},
      {"ready to be meshed", {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1}, ".geom .prop .forc .cond"},
      {"a model without materials", {1, 1, 1, 1, 1, 1, 2, 0, 1, 1, 0, 0, 1}, ".prop"},
      {"with results", {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 0, 1}, nullptr},
      {"a mesh only", {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1}, nullptr},
  };
  qv::test::TempFolder dir;
  const std::string project = write_ready_project(dir);
  make_form();
  connect_form();
  for (const Case& c : cases) {
    write_header(project, c.status);
    dialogs_.chosen_files.push_back({project});
    control<QAbstractButton>("InBtn")->click();
    EXPECT_FALSE(button("AddBtn")->isEnabled()) << c.what;
    EXPECT_EQ(text("InfileInfo").toStdString(), refused + (c.missing ? "\n" + label + c.missing : "")) << c.what;
  }
  // A header of an older version names nothing: its values mean other things.
  write_header(project, cases[0].status, "SYS9.0");
  dialogs_.chosen_files.push_back({project});
  control<QAbstractButton>("InBtn")->click();
  EXPECT_EQ(text("InfileInfo").toStdString(), refused);
  // The line goes with the project: one that can be added has none.
  write_header(project, kReadyStatus);
  dialogs_.chosen_files.push_back({project});
  control<QAbstractButton>("InBtn")->click();
  EXPECT_TRUE(button("AddBtn")->isEnabled());
  EXPECT_EQ(text("InfileInfo").count('\n'), 0);
}

// Deleting the entry of the chosen project judges that project again as
// the queue now stands, without a message: turned away as queued already,
// it can be added; refused for its own files or for an earlier write that
// cannot be settled, it stays refused.
TEST_P(Refusal, ADeleteTakesTheVerdictOnTheChosenProjectAgain) {
  const bool english = std::string(GetParam()) == "C";
  const std::string can_add = english ? "++ You can add this project to list ++" : "☆☆　プロジェクトリストに追加できます　☆☆";
  const std::string refused = english ? "-- This project can not be added --" : "■■　追加できないプロジェクトです　■■";
  const std::string queued_already = english ? "The same project already exists." : "同じプロジェクトが既に存在します";
  const std::string missing =
      english ? "\nMissing project files : .roi .mesh .geom .prop .forc .cond .phan"
              : "\n不足しているプロジェクトファイル : .roi .mesh .geom .prop .forc .cond .phan";
  const std::vector<std::string> queued = connect_with_queue(2);
  const std::string& a = queued[0];
  auto choose = [&](const std::string& project) {
    dialogs_.chosen_files.push_back({project});
    control<QAbstractButton>("InBtn")->click();
  };
  auto delete_row = [&](int row) {
    click_row("ProjectList", row);
    button("DelBtn")->click();
  };

  choose(a);
  button("AddBtn")->click();
  ASSERT_EQ(dialogs_.texts().back(), queued_already);
  ASSERT_EQ(text("InfileInfo").toStdString(), refused);
  const std::size_t shown = dialogs_.calls.size();
  delete_row(1);  // another entry: the project is queued still
  EXPECT_EQ(text("InfileInfo").toStdString(), refused);
  EXPECT_FALSE(button("AddBtn")->isEnabled());
  delete_row(0);
  EXPECT_EQ(form_->session().queue().count(), 0);
  EXPECT_EQ(text("InfileInfo").toStdString(), can_add);
  EXPECT_TRUE(button("AddBtn")->isEnabled());
  EXPECT_EQ(dialogs_.calls.size(), shown);
  button("AddBtn")->click();
  ASSERT_EQ(form_->session().queue().paths(), std::vector<std::string>{a});

  // Its files changed meanwhile: refused for them, it is refused still.
  choose(a);
  button("AddBtn")->click();
  write_header(a, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  delete_row(0);
  EXPECT_EQ(form_->session().queue().count(), 0);
  EXPECT_EQ(text("InfileInfo").toStdString(), refused + missing);
  EXPECT_FALSE(button("AddBtn")->isEnabled());
  EXPECT_EQ(dialogs_.calls.size(), shown + 2);  // the chooser and the "queued already"

  // An earlier write of it that cannot be settled keeps it out as well.
  write_header(a, kReadyStatus);
  add_project(a);
  std::ofstream(file_group_journal(a)) << "QVGROUP1 cut";
  choose(a);
  ASSERT_EQ(text("InfileInfo").toStdString(), refused);
  const std::size_t settle_shown = dialogs_.calls.size();
  delete_row(0);
  EXPECT_EQ(form_->session().queue().count(), 0);
  EXPECT_EQ(text("InfileInfo").toStdString(), refused);
  EXPECT_FALSE(button("AddBtn")->isEnabled());
  EXPECT_EQ(dialogs_.calls.size(), settle_shown);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, Refusal, ::testing::Values("japanese", "C"));

}  // namespace
}  // namespace qv::relayjob::test
