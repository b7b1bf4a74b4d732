// The README's first run of relayjob, as a user makes it on the root that
// scripts/start lays out: the sample project (its density floor on), the
// stand-in server finishing every submission at once with the synthetic
// results, the form's buttons, the real solver input and upload, the fetch
// at the next poll. Then the next start, which lays the analysed sample out
// afresh, and the same run again.
#include <QAbstractButton>

#include <filesystem>

#include "form_fixture.h"
#include "project/set_file.h"
#include "project/sys_file.h"
#include "support/kept_folders.h"

namespace qv::relayjob::test {
namespace {

using qv::test::read_bytes;
using Lines = std::vector<std::string>;

class FirstRun : public RelayFormTest {
 protected:
  void SetUp() override {
    RelayFormTest::SetUp();
    root_.write("temp/pref.ini", "# Application Preferences File\n#\nBATCHTEMP_DIR\n" +
                                     std::filesystem::canonical(root_.file("temp_batch")).string() + "\n#\n");
    std::filesystem::create_directories(root_.file("standin_results"));
    ASSERT_TRUE(sample::write_synthetic_results(root_.file("standin_results/result"), {}));
    lay_out_sample();
  }

  std::string sample_folder() const { return root_.file("samples/cube"); }
  std::string sample() const { return sample_folder() + "/cube.sys"; }

  // As every start lays it out: a sample ready for analysis stays, one
  // analysed is made afresh.
  void lay_out_sample() {
    std::filesystem::create_directories(sample_folder());
    const std::string base = sample_folder() + "/cube";
    ASSERT_TRUE(sample::cube_project_ready(sample()) || sample::write_cube_project(base, {}));
  }

  // The stand-in server as a start runs it, on the port relayjob.ini names.
  void start_server(standin::StandinServer& server) {
    ASSERT_TRUE(server.is_listening());
    server.auto_finish(0, 1, standin::read_result_files(root_.file("standin_results")));
    root_.write("temp/relayjob.ini",
                "#\n# Remote-Host setting\n#\nHOSTNAME  127.0.0.1\nPORTNO    " + std::to_string(server.port()) + "\n");
  }

  // "Connect to server", the sample chosen with "...", "Add", "Add projects
  // to analysis schedule", then the next poll.
  void analyse_sample(const standin::StandinServer& server) {
    make_form();
    dialogs_.calls.clear();
    button("ConnectBtn")->click();
    ASSERT_TRUE(form_->session().connection().connected()) << ::testing::PrintToString(dialogs_.texts());
    dialogs_.chosen_files.push_back({sample()});
    control<QAbstractButton>("InBtn")->click();
    ASSERT_TRUE(button("AddBtn")->isEnabled());
    button("AddBtn")->click();
    button("ExecuteBtn")->click();
    ASSERT_TRUE(timer_active());
    // The poll comes 5 seconds later: by then the server took the upload.
    ASSERT_TRUE(server.wait_until([&] { return server.finished().size() == 1; }, 5000));
    form_->SyncTimerTimer();
  }

  // The synthetic results in the project, which is marked solved; nothing
  // kept beside it, no message, no note left.
  void expect_analysed() {
    EXPECT_EQ(memo_lines("LogStr"), (Lines{"* Project name * " + sample(), "Successful [Project changed]", ""}));
    EXPECT_TRUE(dialogs_.texts().empty()) << dialogs_.texts().front();
    for (const char* ext : {".Bdsp", ".Bstr", ".log"})
      EXPECT_EQ(read_bytes(sample_folder() + "/cube" + ext),
                read_bytes(root_.file(std::string("standin_results/result") + ext)))
          << ext;
    SysData header{};
    ASSERT_EQ(read_sys_file(sample(), header), 1);
    EXPECT_EQ(header.status[COMP_BDSP], 1);
    EXPECT_EQ(header.status[COMP_BSTR], 1);
    EXPECT_EQ(header.status[COMP_LOG], 1);
    SetData settings{};
    ASSERT_EQ(read_set_file(sample_folder() + "/cube.set", settings), 1);
    EXPECT_EQ(settings.ready_flag, 0);
    // The solver input was written with the density floor, which noted in
    // the settings what it raised after the model was noted.
    EXPECT_EQ(settings.density_floor_done, 1);
    EXPECT_TRUE(qv::test::kept_folders(sample_folder()).empty());
    for (const auto& entry : std::filesystem::directory_iterator(sample_folder()))
      EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    EXPECT_EQ(read_submission_stamps(root_.file("temp_batch/" + std::string(kSubmissionStampsName))),
              std::vector<SubmissionStamp>{});
  }
};

TEST_F(FirstRun, TheSampleIsAnalysedIntoItsProjectAtEveryStart) {
  start_server(server_);
  analyse_sample(server_);
  expect_analysed();

  // The next start: the program closed, the sample laid out afresh, a new
  // stand-in server.
  dialogs_.answers.push_back(kResultYes);
  button("CloseBtn")->click();
  ASSERT_FALSE(form_->isVisible());
  lay_out_sample();
  SysData header{};
  ASSERT_EQ(read_sys_file(sample(), header), 1);
  ASSERT_EQ(header.status[COMP_BDSP], 0);
  standin::StandinServer next_start;
  start_server(next_start);
  analyse_sample(next_start);
  expect_analysed();
}

}  // namespace
}  // namespace qv::relayjob::test
