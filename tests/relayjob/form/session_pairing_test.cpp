// Results meet their model through their job: the sample project (its
// density floor on, so that every solver input written notes what the floor
// raised in its settings) submitted twice around a remesh with the server
// finishing the jobs in either order, jobs the server dropped or never took,
// and a client started anew over the notes of an earlier run.
#include <gtest/gtest.h>

#include <filesystem>

#include "relayjob/client_session.h"
#include "sample_project/cube_project.h"
#include "session_fixture.h"
#include "standin_server/standin_server.h"
#include "support/kept_folders.h"
#include "support/temp_folder.h"

namespace qv::relayjob::test {
namespace {

using qv::test::kept_folders;
using qv::test::kept_results_in;
using qv::test::read_bytes;
using qv::test::TempFolder;

// The displacements the stand-in hands back for job `id`.
std::string displacements_of(int32_t id) {
  return standin::marked_result(".Bdsp", "result .Bdsp of job " + std::to_string(id));
}

class SessionPairing : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(sample::write_cube_project(base(), {}));
  }

  std::string base() const { return dir_.file("cube"); }
  std::string project() const { return base() + ".sys"; }
  std::string notes_file() const { return work_.file(kSubmissionStampsName); }

  // A session as the form makes it: over the work folder, connected, the
  // lists read.
  ClientSession& start() {
    ClientSession& session = connect();
    session.use_work_folder(work_.path());
    EXPECT_TRUE(session.read_lists().empty());
    return session;
  }

  // Submits the project with the real solver input; the id the server gave
  // the job.
  int32_t submit() {
    const std::size_t before = server_.uploads().size();
    session_->queue().add(project());
    EXPECT_EQ(session_->submit_queue(work_.file("relayjob_EXEC.BINP")), SubmitOutcome::submitted);
    EXPECT_TRUE(server_.wait_until([&] { return server_.uploads().size() == before + 1; }, 5000));
    int32_t newest = 0;
    for (const standin::ScheduleEntry& entry : server_.schedule()) newest = std::max(newest, entry.id);
    return newest;
  }

  // The project meshed anew: its ".geom" (and the rest) of another mesh.
  void remesh(int cells) { ASSERT_TRUE(sample::write_cube_project(base(), {cells})); }

  bool results_of_job_in_project(int32_t id) const {
    return std::filesystem::exists(dir_.file("cube.Bdsp")) &&
           read_bytes(dir_.file("cube.Bdsp")) == displacements_of(id);
  }

  TempFolder dir_, work_;
};

// Two submissions of the project around a remesh: whichever job the server
// finishes first, the results of the model before the remesh never go into
// the project; those of the remeshed model go in, marked solved, and the
// others are kept beside it, left to the user. Also when a poll paired the
// first job before the second submission.
TEST_F(SessionPairing, TheOlderModelsResultsNeverGoIntoTheRemeshedProject) {
  struct Case {
    const char* name;
    bool poll_between;
    bool newest_first;
  };
  const Case cases[] = {
      {"newest first", false, true},
      {"oldest first", false, false},
      {"newest first, a poll between the submissions", true, true},
      {"oldest first, a poll between the submissions", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sample::write_cube_project(base(), {}));
    view_.messages.clear();
    ClientSession& session = start();
    const int32_t before_remesh = submit();
    if (c.poll_between) {
      EXPECT_TRUE(session.poll().log_lines.empty());
    }
    remesh(3);
    const int32_t after_remesh = submit();
    ASSERT_EQ(session.stamps().stamps().size(), 2u);
    const std::vector<int32_t> finish_order =
        c.newest_first ? std::vector{after_remesh, before_remesh} : std::vector{before_remesh, after_remesh};
    for (const int32_t id : finish_order) ASSERT_TRUE(server_.finish_scheduled(id, 0, 1));

    for (int poll = 0; poll < 2; ++poll) {
      EXPECT_FALSE(session.poll().log_lines.empty());
      EXPECT_FALSE(results_of_job_in_project(before_remesh)) << poll;
    }
    EXPECT_TRUE(results_of_job_in_project(after_remesh));
    EXPECT_TRUE(marked_solved(project()));
    const std::vector<std::string> kept = kept_folders(dir_.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept_results_in(kept[0]).at("cube.Bdsp"), displacements_of(before_remesh));
    EXPECT_EQ(view_.messages.size(), 1u);  // the set left, said once
    EXPECT_TRUE(session.stamps().stamps().empty());
    EXPECT_EQ(read_submission_stamps(notes_file()), std::vector<SubmissionStamp>{});
    std::filesystem::remove_all(kept[0]);
    session.connection().disconnect();
  }
}

// A client started anew (killed, or closed without a connection) pairs the
// notes of its earlier run as the lists show their jobs: the results from
// before the remesh are kept, those of the remeshed model go in.
TEST_F(SessionPairing, AClientStartedAnewPairsTheNotesOfItsEarlierRun) {
  start();
  const int32_t before_remesh = submit();
  remesh(3);
  const int32_t after_remesh = submit();
  session_->connection().disconnect();
  ASSERT_TRUE(server_.finish_scheduled(before_remesh, 0, 1));
  ASSERT_TRUE(server_.finish_scheduled(after_remesh, 0, 1));

  ClientSession& restarted = start();
  ASSERT_EQ(restarted.stamps().stamps().size(), 2u);
  restarted.poll();
  EXPECT_EQ(kept_folders(dir_.path()).size(), 1u);
  EXPECT_FALSE(marked_solved(project()));
  restarted.poll();
  EXPECT_TRUE(results_of_job_in_project(after_remesh));
  EXPECT_TRUE(marked_solved(project()));
  EXPECT_TRUE(restarted.stamps().stamps().empty());
}

// A job the server drops of its own accord can no longer bring results: its
// note goes at the next read of the lists, whether a poll had paired it or
// not, and never meets the results of a later submission.
TEST_F(SessionPairing, AJobTheServerDroppedLosesItsNoteAtTheNextPoll) {
  for (const bool paired_first : {true, false}) {
    SCOPED_TRACE(paired_first ? "paired, then dropped" : "dropped before a poll");
    ASSERT_TRUE(sample::write_cube_project(base(), {}));
    ClientSession& session = start();
    const int32_t dropped = submit();
    if (paired_first) {
      session.poll();
      ASSERT_EQ(session.stamps().stamps().size(), 1u);
      EXPECT_EQ(read_submission_stamps(notes_file()).value().at(0).job, dropped);
    }
    ASSERT_TRUE(server_.drop_job(dropped));
    EXPECT_TRUE(session.poll().log_lines.empty());
    EXPECT_TRUE(session.stamps().stamps().empty());
    EXPECT_EQ(read_submission_stamps(notes_file()), std::vector<SubmissionStamp>{});

    remesh(3);
    const int32_t next = submit();
    ASSERT_TRUE(server_.finish_scheduled(next, 0, 1));
    session.poll();
    EXPECT_TRUE(results_of_job_in_project(next));
    EXPECT_TRUE(marked_solved(project()));
    EXPECT_TRUE(kept_folders(dir_.path()).empty());
    EXPECT_TRUE(view_.messages.empty()) << view_.messages.front();
    session.connection().disconnect();
  }
}

// A submission the server never took (it closed the connection on it): the
// lists read at the next connect do not show its job, so its note goes
// there, and the submission after a remesh gets its own results.
TEST_F(SessionPairing, ASubmissionTheServerNeverTookLeavesNoNote) {
  server_.script({"##$$SVCOMM_ADDSCHE", "", 0, 0, standin::ScriptedReply::Then::close});
  ClientSession& session = start();
  session.queue().add(project());
  session.submit_queue(work_.file("relayjob_EXEC.BINP"));
  session.poll();
  ASSERT_FALSE(session.connection().connected());
  ASSERT_TRUE(server_.schedule().empty());
  view_.messages.clear();  // the send may or may not have seen the close

  ClientSession& reconnected = start();
  EXPECT_TRUE(reconnected.stamps().stamps().empty());
  remesh(3);
  const int32_t taken = submit();
  ASSERT_TRUE(server_.finish_scheduled(taken, 0, 1));
  reconnected.poll();
  EXPECT_TRUE(results_of_job_in_project(taken));
  EXPECT_TRUE(kept_folders(dir_.path()).empty());
  EXPECT_TRUE(view_.messages.empty()) << view_.messages.front();
}

}  // namespace
}  // namespace qv::relayjob::test
