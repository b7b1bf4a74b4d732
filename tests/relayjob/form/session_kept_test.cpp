// Results fetched whole that cannot be put into the project, the server
// having let go of the job: kept beside the project with the folder named,
// put in place at a later poll once the project is free, also by a client
// started anew when the project is chosen; never over newer results.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <optional>

#include "client_fixture.h"
#include "common/files/project_settle.h"
#include "form_fixture.h"
#include "relayjob/client_messages.h"
#include "relayjob/client_session.h"
#include "relayjob/wire_fixture.h"
#include "session_fixture.h"
#include "standin_server/standin_server.h"
#include "support/kept_folders.h"
#include "support/other_commit.h"
#include "support/rename_fault.h"

namespace qv::relayjob::test {
namespace {

using qv::test::FileBytes;
using qv::test::kept_folders;
using qv::test::kept_results_in;
using qv::test::read_bytes;
using qv::test::TempFolder;
using Lines = std::vector<std::string>;

// The results of `entry` as kept for "mini.sys".
FileBytes kept_as(const standin::FinishedEntry& entry) {
  return {{"mini.Bdsp", entry.results.at(".Bdsp")},
          {"mini.Bstr", entry.results.at(".Bstr")},
          {"mini.log", entry.results.at(".log")}};
}

std::string placed_line() { return std::string(kKeptResultsPlacedText) + " " + std::string(msg::kProjectChanged); }

class SessionKept : public SessionTest {
 protected:
  // A project whose finished job the server lists, and a connected session.
  void start() {
    project_ = write_ready_project(dir_);
    job_ = finished_job(1, project_);
    server_.add_finished(job_);
    connect();
  }

  // One poll during which another program begins writing the project once
  // its results are staged (at the commit's first rename) and writes on
  // past the wait. The poll's log lines.
  Lines poll_meeting(qv::test::OtherCommit& other) {
    const qv::test::RenameFault meanwhile(1, [&] { other.begin(); });
    return session_->poll().log_lines;
  }

  TempFolder dir_;
  std::string project_;
  standin::FinishedEntry job_;
};

TEST_F(SessionKept, ResultsMeetingALongWriteAreKeptAndGoInAtAPollOnceItEnds) {
  start();
  qv::test::OtherCommit other(project_);

  const Lines fetched = poll_meeting(other);
  ASSERT_TRUE(other.running());
  const Lines kept = kept_folders(dir_.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].rfind(dir_.path() + "/mini_kept_", 0), 0u) << kept[0];
  EXPECT_EQ(kept_results_in(kept[0]), kept_as(job_));
  EXPECT_EQ(fetched, (Lines{std::string(msg::kProjectNameHead) + " " + project_,
                            "正常終了 " + std::string(msg::kResultsKeptNote) + " " + kept[0], ""}));
  EXPECT_EQ(view_.messages, Lines{std::string(kResultsKeptText) + "\n" + kept[0] + "\n" +
                                  std::string(kProjectWrittenNowText) + "\n" + std::string(kKeptPlacedLaterText)});
  EXPECT_TRUE(server_.finished().empty());
  EXPECT_FALSE(marked_solved(project_));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("mini.Bdsp")));

  // The other program still writes: the poll says nothing more.
  EXPECT_TRUE(session_->poll().log_lines.empty());
  EXPECT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(kept_folders(dir_.path()), kept);

  other.end();
  EXPECT_EQ(session_->poll().log_lines,
            (Lines{std::string(msg::kProjectNameHead) + " " + project_, placed_line(), ""}));
  EXPECT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(read_bytes(dir_.file("mini.Bdsp")), job_.results.at(".Bdsp"));
  EXPECT_EQ(read_bytes(dir_.file("mini.Bstr")), job_.results.at(".Bstr"));
  EXPECT_EQ(read_bytes(dir_.file("mini.log")), job_.results.at(".log"));
  EXPECT_TRUE(marked_solved(project_));
  EXPECT_TRUE(kept_folders(dir_.path()).empty());
  EXPECT_TRUE(session_->poll().log_lines.empty());
}

// Results another program put into the project after the set was kept are
// newer: the kept set stays where it is, said once.
TEST_F(SessionKept, KeptResultsOlderThanTheProjectsAreLeftAndSaidOnce) {
  start();
  {
    qv::test::OtherCommit other(project_);
    poll_meeting(other);
  }
  const Lines kept = kept_folders(dir_.path());
  ASSERT_EQ(kept.size(), 1u);
  dir_.write("mini.Bdsp", "newer results");
  view_.messages.clear();

  EXPECT_TRUE(session_->poll().log_lines.empty());
  EXPECT_EQ(view_.messages, Lines{std::string(kKeptResultsOlderText) + "\n" + kept[0]});
  EXPECT_TRUE(session_->poll().log_lines.empty());
  EXPECT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(read_bytes(dir_.file("mini.Bdsp")), "newer results");
  EXPECT_EQ(kept_results_in(kept[0]), kept_as(job_));
  EXPECT_FALSE(marked_solved(project_));
}

class FormKept : public RelayFormTest {};

// A client started anew puts the kept results in when their project is
// chosen: the result log says so, and the project, analysed now, cannot be
// added.
TEST_F(FormKept, AClientStartedAnewPutsKeptResultsInWhenTheProjectIsChosen) {
  const std::string project = new_project();
  const standin::FinishedEntry job = finished_job(1, project);
  server_.add_finished(job);
  {
    RecordingView view;
    ClientSession before(view, fast_limits(), [](int) {}, 50);
    before.connection().set_server("127.0.0.1", server_.port());
    before.connection().connect_server();
    qv::test::OtherCommit other(project);
    const qv::test::RenameFault meanwhile(1, [&] { other.begin(); });
    before.poll();
    before.connection().disconnect();
  }
  ASSERT_EQ(kept_folders(project_folder(0).path()).size(), 1u);

  make_form();
  connect_form();
  dialogs_.chosen_files.push_back({project});
  control<QAbstractButton>("InBtn")->click();
  EXPECT_EQ(memo_lines("LogStr"), (Lines{"* Project name * " + project,
                                         "The kept results were put into the project. [Project changed]", ""}));
  EXPECT_TRUE(dialogs_.texts().empty()) << dialogs_.texts().front();
  EXPECT_EQ(read_bytes(project_folder(0).file("mini.Bdsp")), job.results.at(".Bdsp"));
  EXPECT_TRUE(marked_solved(project));
  EXPECT_TRUE(kept_folders(project_folder(0).path()).empty());
  EXPECT_FALSE(button("AddBtn")->isEnabled());
}

}  // namespace
}  // namespace qv::relayjob::test
