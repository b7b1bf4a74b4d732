// The poll's fetch when a project cannot take its results now: the job stays
// on the server, its reason shows once, and the poll goes on to the next
// own job; and a stray server message never becomes a result.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "client_fixture.h"
#include "common/files/project_settle.h"
#include "platform/files/file_group.h"
#include "platform/files/files.h"
#include "platform/files/held_files.h"
#include "project/sys_file.h"
#include "relayjob/client_messages.h"
#include "relayjob/client_session.h"
#include "relayjob/wire_fixture.h"
#include "session_fixture.h"
#include "standin_server/standin_server.h"
#include "support/child_run.h"
#include "support/nested_project_write.h"

namespace qv::relayjob::test {
namespace {

using qv::test::read_bytes;
using qv::test::TempFolder;
using Lines = std::vector<std::string>;

// The user an ordinary user's test runs as when the tests run as root.
constexpr uid_t kOrdinaryUser = 65534;

// The project's folder holds nothing but the project itself.
bool only_the_project(const TempFolder& folder) {
  for (const std::string& name : folder.names())
    if (name.find("Bdsp") != std::string::npos || name.front() == '.') return false;
  return true;
}

// What the fetch shows for a project the client could not prepare.
std::string not_prepared(std::string_view head, const std::string& where, const std::string& reason) {
  return std::string(head) + "\n" + where + (reason.empty() ? "" : ": " + reason) + "\n" +
         std::string(msg::kResultsStayOnServer);
}

class SessionFetch : public SessionTest {
 protected:
  bool results_asked(int32_t id) const {
    const std::string command = "##$$SVCOMM_GETSTK  " + std::to_string(id);
    for (const std::string& message : server_.messages())
      if (message == command) return true;
    return false;
  }
};

// Writes one line after another into a pipe, for a child to report what its
// session showed.
void report(int fd, const Lines& lines) {
  for (const std::string& line : lines) {
    const std::string framed = std::to_string(line.size()) + ":" + line;
    if (::write(fd, framed.data(), framed.size()) != static_cast<ssize_t>(framed.size())) ::_exit(4);
  }
}

Lines read_report(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
  Lines lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t colon = bytes.find(':', at);
    const std::size_t size = std::stoul(bytes.substr(at, colon - at));
    lines.push_back(bytes.substr(colon + 1, size));
    at = colon + 1 + size;
  }
  return lines;
}

// An ordinary user whose project folder is read-only gets the reason once,
// not at every poll; the job stays on the server, and the next own job, for
// a folder that user may write, is fetched in the same poll. Run by a child
// that drops its rights: root writes into any folder.
TEST_F(SessionFetch, AFolderThatCannotBeWrittenHoldsBackOnlyItsOwnJob) {
  TempFolder locked, open;
  const std::string locked_project = write_ready_project(locked);
  const std::string open_project = write_ready_project(open);
  const bool root = ::geteuid() == 0;
  ASSERT_EQ(::chmod(locked.path().c_str(), 0555), 0);
  ASSERT_EQ(::chmod(open.path().c_str(), 0755), 0);
  if (root) {
    for (const std::string& name : open.names()) ASSERT_EQ(::chown(open.file(name).c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    ASSERT_EQ(::chown(open.path().c_str(), kOrdinaryUser, kOrdinaryUser), 0);
  }
  server_.add_finished(finished_job(1, locked_project));
  server_.add_finished(finished_job(2, open_project));

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const int status = qv::test::run_in_child([&] {
    ::close(pipe_fds[0]);
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0))
      return 2;
    if (::access(locked.path().c_str(), W_OK) == 0) return 3;  // the folder is writable after all
    RecordingView view;
    ClientSession session(view, fast_limits(), [](int) {});
    note_submission(session, open_project);
    session.connection().set_server("127.0.0.1", server_.port());
    session.connection().connect_server();
    Lines shown;
    for (int poll = 0; poll < 3; ++poll) {
      const PollResult result = session.poll();
      shown.insert(shown.end(), result.log_lines.begin(), result.log_lines.end());
    }
    shown.push_back("--");
    shown.insert(shown.end(), view.messages.begin(), view.messages.end());
    report(pipe_fds[1], shown);
    return 0;
  });
  ::close(pipe_fds[1]);
  const Lines shown = read_report(pipe_fds[0]);
  ::close(pipe_fds[0]);
  ::chmod(locked.path().c_str(), 0700);
  ASSERT_TRUE(qv::test::exited_with(status, 0)) << status;

  const Lines expected = {
      std::string(msg::kProjectNameHead) + " " + open_project, "正常終了 [プロジェクト変更されました]", "", "--",
      not_prepared(msg::kReceiveBdsp, locked.path(), "アクセスが拒否されました")};
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(marked_solved(open_project));
  EXPECT_TRUE(only_the_project(locked));
  EXPECT_FALSE(results_asked(1));
  ASSERT_EQ(server_.finished().size(), 1u);
  EXPECT_EQ(server_.finished()[0].id, 1);
}

// A project whose earlier write cannot be settled, or that another process
// is writing now, keeps its job on the server with the reason shown once;
// the next own job is fetched meanwhile, and the held one once the project
// is free again.
TEST_F(SessionFetch, AProjectThatCannotBeSettledKeepsItsJobUntilItCan) {
  struct Case {
    const char* name;
    bool held;  // a running commit holds the journal
  };
  int32_t id = 0;
  for (const Case& c : {Case{"an unreadable journal", false}, Case{"a commit running", true}}) {
    SCOPED_TRACE(c.name);
    const int32_t waiting_id = ++id;
    TempFolder waiting, other;
    const std::string waiting_project = write_ready_project(waiting);
    const std::string other_project = write_ready_project(other);
    const std::string journal = file_group_journal(waiting_project);
    waiting.write(split_path(journal).second, "");
    std::optional<HeldFile> committer;
    if (c.held) committer.emplace(HeldFile::take(journal));
    server_.add_finished(finished_job(waiting_id, waiting_project));
    server_.add_finished(finished_job(++id, other_project));
    view_.messages.clear();
    ClientSession& session = connect();
    note_submission(session, waiting_project);
    note_submission(session, other_project);

    const PollResult first = session.poll();
    EXPECT_EQ(first.log_lines.at(0), std::string(msg::kProjectNameHead) + " " + other_project);
    EXPECT_TRUE(session.poll().log_lines.empty());
    ASSERT_EQ(view_.messages.size(), 1u);
    const std::string& shown = view_.messages[0];
    const std::string head = c.held ? std::string(kProjectWrittenNowText) + "\n" + waiting_project
                                    : std::string(kProjectWriteUnsettledText) + "\n" + journal;
    EXPECT_EQ(shown.substr(0, head.size()), head);
    EXPECT_EQ(shown.substr(shown.size() - msg::kResultsStayOnServer.size()), msg::kResultsStayOnServer);
    EXPECT_FALSE(results_asked(waiting_id));
    EXPECT_FALSE(marked_solved(waiting_project));

    committer.reset();
    std::filesystem::remove(journal);
    const PollResult freed = session.poll();
    EXPECT_EQ(freed.log_lines.at(0), std::string(msg::kProjectNameHead) + " " + waiting_project);
    EXPECT_TRUE(marked_solved(waiting_project));
    EXPECT_EQ(view_.messages.size(), 1u);
    EXPECT_TRUE(server_.finished().empty());
    session.connection().disconnect();
  }
}

// A project named after this one's header, "." and the suite's mark with
// six letters ("mini.sys.qv~backup.sys"), whose write, killed or paused
// once its old files are all aside, left its journal and hidden files
// beside this project, all named after ".mini.sys.qv~backup" too: the fetch
// leaves them alone and never waits for that write. The other project's
// settle then undoes the killed write; the paused one completes.
TEST_F(SessionFetch, ANestedProjectsWriteIsLeftAloneAndNeverWaitedFor) {
  int32_t id = 0;
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "paused");
    TempFolder dir;
    const std::string project = write_ready_project(dir);
    qv::test::NestedProjectWrite other(project);
    ASSERT_TRUE(killed ? other.kill_midway() : other.pause_midway());
    server_.add_finished(finished_job(++id, project));
    int pauses = 0;
    ClientSession& session = connect([&](int) { ++pauses; });
    note_submission(session, project);

    EXPECT_EQ(session.poll().log_lines.at(0), std::string(msg::kProjectNameHead) + " " + project);
    EXPECT_EQ(pauses, 0);
    EXPECT_TRUE(marked_solved(project));
    EXPECT_EQ(read_bytes(dir.file("mini.Bdsp")),
              standin::marked_result(".Bdsp", "result of job " + std::to_string(id)));
    if (killed) {
      EXPECT_EQ(tidy_file_group(other.header()), 1);
    } else {
      EXPECT_TRUE(other.resume());
    }
    EXPECT_EQ(other.files(), killed ? other.old_files() : other.new_files());
    for (const std::string& name : dir.names()) EXPECT_NE(name.front(), '.') << name;
    session.connection().disconnect();
  }
}

// A framed message that arrives a moment after the finished list's end, while
// the server delays its reply to the fetch, is never taken for a result: the
// old results stay, nothing is logged as changed and the connection is
// dropped, whichever way the race between them goes.
TEST_F(SessionFetch, AStrayMessageAfterTheListNeverBecomesAResult) {
  TempFolder dir;
  const std::string project = write_ready_project(dir);
  dir.write("mini.Bdsp", "old D");
  dir.write("mini.Bstr", "old S");
  const std::string list = standin::frame(std::string("##KT_AFTER ") + kOwnAddress + " 1 0 1") +
                           standin::frame(project) + standin::frame("##$$SVCOMM_SEND");
  server_.script({"##$$SVCOMM_INFSTK", list + standin::frame("stray message"), list.size(), 50,
                  standin::ScriptedReply::Then::serve});
  const std::string results = standin::frame(standin::marked_result(".Bdsp", "D")) +
                              standin::frame(standin::marked_result(".Bstr", "S")) + standin::frame("log");
  server_.script({"##$$SVCOMM_GETSTK", results, 0, 200, standin::ScriptedReply::Then::serve});
  ClientSession& session = connect();
  const PollResult poll = session.poll();
  EXPECT_TRUE(poll.log_lines.empty()) << ::testing::PrintToString(poll.log_lines);
  EXPECT_FALSE(session.connection().connected());
  EXPECT_EQ(read_bytes(dir.file("mini.Bdsp")), "old D");
  EXPECT_EQ(read_bytes(dir.file("mini.Bstr")), "old S");
  EXPECT_FALSE(std::filesystem::exists(dir.file("mini.log")));
  EXPECT_FALSE(marked_solved(project));
}

}  // namespace
}  // namespace qv::relayjob::test
