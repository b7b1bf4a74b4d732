// The refusal under a chosen project names, on a second line and in the
// form's language, the files the project lacks for analysis; a project
// refused for anything else gets the first line alone.
#include <QAbstractButton>
#include <QPushButton>

#include "form_fixture.h"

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

INSTANTIATE_TEST_SUITE_P(BothLanguages, Refusal, ::testing::Values("japanese", "C"));

}  // namespace
}  // namespace qv::relayjob::test
