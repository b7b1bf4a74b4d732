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
#include "project/sys_file.h"
#include "relayjob/client_messages.h"
#include "relayjob/client_session.h"
#include "relayjob/wire_fixture.h"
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

constexpr char kOwn[] = "127.0.0.1";

standin::FinishedEntry finished(int32_t id, const std::string& path) {
  standin::FinishedEntry entry{kOwn, id, 0, 1, path, {}, {}};
  for (const char* ext : {".Bdsp", ".Bstr", ".log"})
    entry.results[ext] = standin::marked_result(ext, "result of job " + std::to_string(id));
  return entry;
}

// The results of `entry` as kept for "mini.sys".
FileBytes kept_as(const standin::FinishedEntry& entry) {
  return {{"mini.Bdsp", entry.results.at(".Bdsp")},
          {"mini.Bstr", entry.results.at(".Bstr")},
          {"mini.log", entry.results.at(".log")}};
}

bool marked_solved(const std::string& project) {
  SysData header{};
  return read_sys_file(project, header) == 1 && header.status[COMP_BDSP] == 1;
}

std::string placed_line() { return std::string(kKeptResultsPlacedText) + " " + std::string(msg::kProjectChanged); }

class SessionKept : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.is_listening()); }

  ClientSession& connect() {
    session_.emplace(view_, fast_limits(), [](int) {}, 50);
    session_->connection().set_server("127.0.0.1", server_.port());
    session_->connection().connect_server();
    EXPECT_TRUE(session_->connection().connected());
    return *session_;
  }

  // One poll during which another program begins writing `project` once
  // its results are staged (at the commit's first rename) and writes on
  // past the wait. The poll's log lines.
  Lines poll_meeting(qv::test::OtherCommit& other) {
    const qv::test::RenameFault meanwhile(1, [&] { other.begin(); });
    return session_->poll().log_lines;
  }

  standin::StandinServer server_;
  RecordingView view_;
  std::optional<ClientSession> session_;
};

TEST_F(SessionKept, ResultsMeetingALongWriteAreKeptAndGoInAtAPollOnceItEnds) {
  TempFolder dir;
  const std::string project = write_ready_project(dir);
  const standin::FinishedEntry job = finished(1, project);
  server_.add_finished(job);
  ClientSession& session = connect();
  qv::test::OtherCommit other(project);

  const Lines fetched = poll_meeting(other);
  ASSERT_TRUE(other.running());
  const Lines kept = kept_folders(dir.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].rfind(dir.path() + "/mini_kept_", 0), 0u) << kept[0];
  EXPECT_EQ(kept_results_in(kept[0]), kept_as(job));
  EXPECT_EQ(fetched, (Lines{std::string(msg::kProjectNameHead) + " " + project,
                            "正常終了 " + std::string(msg::kResultsKeptNote) + " " + kept[0], ""}));
  EXPECT_EQ(view_.messages, Lines{std::string(kResultsKeptText) + "\n" + kept[0] + "\n" +
                                  std::string(kProjectWrittenNowText) + "\n" + std::string(kKeptPlacedLaterText)});
  EXPECT_TRUE(server_.finished().empty());
  EXPECT_FALSE(marked_solved(project));
  EXPECT_FALSE(std::filesystem::exists(dir.file("mini.Bdsp")));

  // The other program still writes: the poll says nothing more.
  EXPECT_TRUE(session.poll().log_lines.empty());
  EXPECT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(kept_folders(dir.path()), kept);

  other.end();
  EXPECT_EQ(session.poll().log_lines, (Lines{std::string(msg::kProjectNameHead) + " " + project, placed_line(), ""}));
  EXPECT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(read_bytes(dir.file("mini.Bdsp")), job.results.at(".Bdsp"));
  EXPECT_EQ(read_bytes(dir.file("mini.Bstr")), job.results.at(".Bstr"));
  EXPECT_EQ(read_bytes(dir.file("mini.log")), job.results.at(".log"));
  EXPECT_TRUE(marked_solved(project));
  EXPECT_TRUE(kept_folders(dir.path()).empty());
  EXPECT_TRUE(session.poll().log_lines.empty());
}

// Results another program put into the project after the set was kept are
// newer: the kept set stays where it is, said once.
TEST_F(SessionKept, KeptResultsOlderThanTheProjectsAreLeftAndSaidOnce) {
  TempFolder dir;
  const std::string project = write_ready_project(dir);
  const standin::FinishedEntry job = finished(1, project);
  server_.add_finished(job);
  ClientSession& session = connect();
  {
    qv::test::OtherCommit other(project);
    poll_meeting(other);
  }
  const Lines kept = kept_folders(dir.path());
  ASSERT_EQ(kept.size(), 1u);
  dir.write("mini.Bdsp", "newer results");
  view_.messages.clear();

  EXPECT_TRUE(session.poll().log_lines.empty());
  EXPECT_EQ(view_.messages, Lines{std::string(kKeptResultsOlderText) + "\n" + kept[0]});
  EXPECT_TRUE(session.poll().log_lines.empty());
  EXPECT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(read_bytes(dir.file("mini.Bdsp")), "newer results");
  EXPECT_EQ(kept_results_in(kept[0]), kept_as(job));
  EXPECT_FALSE(marked_solved(project));
}

class FormKept : public RelayFormTest {};

// A client started anew puts the kept results in when their project is
// chosen: the result log says so, and the project, analysed now, cannot be
// added.
TEST_F(FormKept, AClientStartedAnewPutsKeptResultsInWhenTheProjectIsChosen) {
  const std::string project = new_project();
  const standin::FinishedEntry job = finished(1, project);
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
