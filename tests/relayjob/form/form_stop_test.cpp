// What ends a job from the form (stop all, stop the selected job, the close
// while connected) ends its submission's note, and a later submission of the
// remeshed project gets its own results.
#include <filesystem>

#include "form_fixture.h"
#include "project/sys_file.h"
#include "support/kept_folders.h"

namespace qv::relayjob::test {
namespace {

using qv::test::read_bytes;

// The job the server lists for this client's one submission.
int32_t scheduled_job(const standin::StandinServer& server) {
  EXPECT_TRUE(server.wait_until([&] { return server.schedule().size() == 1; }, 5000));
  return server.schedule().empty() ? 0 : server.schedule()[0].id;
}

TEST_F(RelayFormTest, AStoppedJobsNoteGoesAndTheNextSubmissionsResultsGoIn) {
  enum class Stop { all, selected, close, close_before_a_poll };
  struct Case {
    const char* name;
    Stop stop;
  };
  const Case cases[] = {{"stop all", Stop::all},
                        {"stop the selected job", Stop::selected},
                        {"close while connected", Stop::close},
                        {"close while connected, before a poll showed the job", Stop::close_before_a_poll}};
  const std::string notes_file = root_.file("temp_batch/" + std::string(kSubmissionStampsName));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_form();
    connect_form();
    const std::string project = new_sample();
    add_project(project);
    button("ExecuteBtn")->click();
    scheduled_job(server_);
    if (c.stop != Stop::close_before_a_poll) form_->SyncTimerTimer();  // the schedule shows the job
    switch (c.stop) {
      case Stop::all:
        button("InteruptBtn")->click();
        break;
      case Stop::selected:
        click_row("SolvScheduleList", 0);
        button("InteruptProjBtn")->click();
        break;
      case Stop::close:
      case Stop::close_before_a_poll:
        dialogs_.answers.push_back(kResultYes);
        button("CloseBtn")->click();
        ASSERT_FALSE(form_->isVisible());
        break;
    }
    EXPECT_TRUE(server_.wait_until([&] { return server_.schedule().empty(); }, 5000));
    EXPECT_EQ(read_submission_stamps(notes_file), std::vector<SubmissionStamp>{});
    if (c.stop == Stop::close || c.stop == Stop::close_before_a_poll) {
      make_form();
      connect_form();
    }

    // A remesh: the project made anew with another mesh.
    ASSERT_TRUE(sample::write_cube_project(std::filesystem::path(project).replace_extension().string(), {3}));
    dialogs_.calls.clear();
    add_project(project);
    button("ExecuteBtn")->click();
    const int32_t next = scheduled_job(server_);
    ASSERT_TRUE(server_.finish_scheduled(next, 0, 1));
    form_->SyncTimerTimer();
    const std::string folder = std::filesystem::path(project).parent_path().string();
    EXPECT_EQ(read_bytes(folder + "/cube.Bdsp"),
              standin::marked_result(".Bdsp", "result .Bdsp of job " + std::to_string(next)));
    SysData header{};
    ASSERT_EQ(read_sys_file(project, header), 1);
    EXPECT_EQ(header.status[COMP_BDSP], 1);
    EXPECT_TRUE(qv::test::kept_folders(folder).empty());
    EXPECT_TRUE(dialogs_.texts().empty()) << dialogs_.texts().front();
    EXPECT_EQ(read_submission_stamps(notes_file), std::vector<SubmissionStamp>{});
  }
}

}  // namespace
}  // namespace qv::relayjob::test
