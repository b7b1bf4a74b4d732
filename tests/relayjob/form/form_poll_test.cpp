// The poll, the stop buttons and the close.
#include <QCheckBox>

#include <chrono>
#include <filesystem>
#include <thread>

#include "form_fixture.h"
#include "project/sys_file.h"
#include "support/kept_folders.h"
#include "support/rename_fault.h"

namespace qv::relayjob::test {
namespace {

using qv::test::read_bytes;
using qv::test::TempFolder;

constexpr char kOwn[] = "127.0.0.1";  // the client's address on loopback
// All six extensions are offered in every finished entry, so each poll row shows which of them the
// client actually writes into the project.
constexpr const char* kResultExtensions[] = {".Bdsp", ".Bstr", ".rst", ".sol", ".shl", ".log"};

// The result file `ext` of job `id`: its extension and the job id, after
// the mark of its format.
std::string result_bytes(const std::string& ext, int32_t id) {
  // The bytes differ by extension and by job, so a file taken from another job or another
  // extension fails the byte comparison.
  return standin::marked_result(ext, "result" + ext + " " + std::to_string(id));
}

// A finished job whose result files hold their extension and the job id.
standin::FinishedEntry finished(const std::string& host, int32_t id, int32_t code, int32_t kind,
                                const std::string& path) {
  standin::FinishedEntry entry{host, id, code, kind, path, {}, {}};
  for (const char* ext : kResultExtensions) entry.results[ext] = result_bytes(ext, id);
  return entry;
}

// True when the project's header lists results (marked solved).
bool marked_solved(const std::string& project) {
  SysData header{};
  // Only the BDSP and BSTR marks are checked; a header that cannot be read counts as not solved.
  return read_sys_file(project, header) == 1 && header.status[COMP_BDSP] == 1 && header.status[COMP_BSTR] == 1;
}

// Waits until the server received a message beginning with `head`.
bool server_received(const standin::StandinServer& server, const std::string& head) {
  // 200 rounds of 10 ms give the server about two seconds; rfind at position 0 is a prefix match.
  for (int i = 0; i < 200; ++i) {
    for (const std::string& message : server.messages())
      if (message.rfind(head, 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Each row runs one poll for one own finished job. The end code and kind decide which files
// arrive, whether the project is marked and what the log says. Ids start at 11 and rise per row,
// so the bytes show which job they came from.
TEST_F(RelayFormTest, PollFetchesOwnFinishedJobsByEndCodeAndKind) {
  struct Row {
    int32_t code;
    int32_t kind;
    std::vector<std::string> files;  // the result files that arrive
    bool marked;
    std::string outcome;  // the log's second line; "" when none is written
    bool fetched = true;  // the fetch was asked for (the server let the job go)
    std::string broken_result = "";  // this result comes as an empty message
    std::vector<std::string> shown = {};
  };
  // Kind 0 brings only the log, kind 1 adds BDSP and BSTR, kind 2 adds the restart file and kind 3
  // all six. The mark depends on the code as well: -9001 with kind 1 brings results yet leaves the
  // project unchanged.
  const Row rows[] = {
      {0, 1, {".Bdsp", ".Bstr", ".log"}, true, "Successful [Project changed]"},
      {-9001, 0, {".log"}, false, "Failed(code:6 Failed to calculate in first step) [Project not changed]"},
      {-9001, 1, {".Bdsp", ".Bstr", ".log"}, false,
       "Failed(code:6 Failed to calculate in first step) [Project not changed]"},
      {-100, 2, {".Bdsp", ".Bstr", ".rst", ".log"}, true,
       "Failed(code:100 Forced termination by stop button) [Project changed]"},
      {-3, 1, {".Bdsp", ".Bstr", ".log"}, true, "Successful(code:3) [Project changed]"},
      {-4, 0, {".log"}, false, "Failed(code:4 Constraint condition is unstable) [Project not changed]"},
      {-9500, 3, {".Bdsp", ".Bstr", ".rst", ".sol", ".shl", ".log"}, false,
       "Running(Recalculate because of failed to calculate on early step of fracture beginning) [Project not changed]"},
      {-9000, 1, {".Bdsp", ".Bstr", ".log"}, false,
       "Failed(code:6 Failed to calculate in first step) [Project not changed]"},
      // A broken download leaves what came to the user and drops the
      // connection.
      {0, 1, {}, false, "", true, ".Bstr", {"Failed to receive data(BSTR)"}},
      // Last: never fetched, it would hold back every own job behind it.
      {0, 0, {}, false, "", false},
  };
  make_form();
  connect_form();
  int32_t id = 10;
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "S=" << row.code << " K=" << row.kind);
    TempFolder dir;
    const std::string project = write_ready_project(dir);
    standin::FinishedEntry entry = finished(kOwn, ++id, row.code, row.kind, project);
    // An empty message for BSTR breaks the download partway, after BDSP has already come.
    if (!row.broken_result.empty()) entry.results[row.broken_result] = "";
    // The session is told of the submission before the server lists the job finished, as after a
    // real upload.
    note_submission(form_->session(), project);
    server_.add_finished(entry);
    // The log and dialog records are cleared so each row's checks see only its own poll.
    control<QPlainTextEdit>("LogStr")->clear();
    dialogs_.calls.clear();
    // The broken-download row drops the connection, so the row after it reconnects first.
    if (!form_->session().connection().connected()) connect_form();
    form_->SyncTimerTimer();
    for (const char* ext : kResultExtensions) {
      // A file must exist exactly when the row lists its extension, and then hold this job's
      // bytes.
      const bool expected = std::find(row.files.begin(), row.files.end(), ext) != row.files.end();
      const std::string path = dir.file(std::string("mini") + ext);
      EXPECT_EQ(std::filesystem::exists(path), expected) << ext;
      if (expected) {
        EXPECT_EQ(read_bytes(path), result_bytes(ext, id)) << ext;
      }
    }
    EXPECT_EQ(marked_solved(project), row.marked);
    if (row.outcome.empty())
      EXPECT_EQ(control<QPlainTextEdit>("LogStr")->toPlainText(), "");
    else
      EXPECT_EQ(memo_lines("LogStr"), (std::vector<std::string>{"* Project name * " + project, row.outcome, ""}));
    // A job not fetched stays listed.
    EXPECT_EQ(server_.finished().size(), row.fetched ? 0u : 1u);
    std::vector<std::string> shown = row.shown;
    // The dialog names the kept folder, so its text is completed from the one folder kept_folders
    // finds, which holds only mini.Bdsp.
    if (!row.broken_result.empty()) {
      const std::vector<std::string> left = qv::test::kept_folders(dir.path());
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(qv::test::regular_files_in(left[0]), (qv::test::FileBytes{{"mini.Bdsp", result_bytes(".Bdsp", id)}}));
      shown[0] += "\nThe results received were left as they are in this folder:\n" + left[0] +
                  "\nThe results in this folder are incomplete and cannot go into the project: delete the folder "
                  "once you no longer need it.";
    }
    EXPECT_EQ(dialogs_.texts(), shown);
    // A dialog means the connection was dropped and the timer stopped; with none, both stay on.
    EXPECT_EQ(timer_active(), row.shown.empty());
    EXPECT_EQ(form_->session().connection().connected(), row.shown.empty());
    EXPECT_FALSE(form_->busy());
    const std::vector<std::string> names = dir.names();
    // No dot-named file is left in the project folder after the poll.
    EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& n) { return n.front() == '.'; }));
  }
}

// The solved marks go in with the results, in one commit: a project whose
// settings cannot be replaced takes neither. The results are kept beside
// it, the log and the message name the folder, and the next poll puts them
// in with their marks.
TEST_F(RelayFormTest, ResultsGoInOnlyWithTheirStatus) {
  TempFolder dir;
  const std::string project = write_ready_project(dir);
  make_form();
  connect_form();
  note_submission(form_->session(), project);
  server_.add_finished(finished(kOwn, 1, 0, 1, project));
  {
    // While the RenameFault is in scope, replacing the .set file fails with the input/output error
    // the dialog shows; it ends at the closing brace, before the second poll.
    const qv::test::RenameFault settings_refused(".set");
    form_->SyncTimerTimer();
  }
  const std::vector<std::string> kept = qv::test::kept_folders(dir.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(memo_lines("LogStr"), (std::vector<std::string>{"* Project name * " + project,
                                                             "Successful [Project not changed; results kept in] " + kept[0],
                                                             ""}));
  EXPECT_EQ(dialogs_.texts(),
            std::vector<std::string>{"The results could not be put into the project and were kept in this folder:\n" +
                                     kept[0] + "\n" + dir.file("mini.set") +
                                     ": Input/output error\nThey are put into the project the next time the program "
                                     "looks at it (its regular look while it runs, or its next start)."});
  // Neither the marks nor the BDSP file reached the project, and the timer keeps running so the
  // next poll can retry.
  EXPECT_FALSE(marked_solved(project));
  EXPECT_FALSE(std::filesystem::exists(dir.file("mini.Bdsp")));
  EXPECT_TRUE(timer_active());

  control<QPlainTextEdit>("LogStr")->clear();
  // With renames working again, this poll commits the kept folder, and the folder is gone after.
  form_->SyncTimerTimer();
  EXPECT_EQ(memo_lines("LogStr"), (std::vector<std::string>{"* Project name * " + project,
                                                             "The kept results were put into the project. [Project changed]",
                                                             ""}));
  EXPECT_TRUE(marked_solved(project));
  EXPECT_EQ(read_bytes(dir.file("mini.Bdsp")), result_bytes(".Bdsp", 1));
  EXPECT_TRUE(qv::test::kept_folders(dir.path()).empty());
}

TEST_F(RelayFormTest, PollFetchesOneOwnJobATickAndAnUnfetchableOneHoldsBackTheRest) {
  TempFolder a, b, c;
  const std::string pa = write_ready_project(a), pb = write_ready_project(b), pc = write_ready_project(c);
  make_form();
  connect_form();
  for (const std::string* project : {&pb, &pc}) note_submission(form_->session(), *project);
  server_.add_finished(finished("10.2.2.2", 1, 0, 1, pa));  // another client's: never fetched
  server_.add_finished(finished(kOwn, 2, 0, 1, pb));
  server_.add_finished(finished(kOwn, 3, 0, 1, pc));
  form_->SyncTimerTimer();
  EXPECT_TRUE(marked_solved(pb));
  EXPECT_FALSE(marked_solved(pc));
  form_->SyncTimerTimer();
  EXPECT_TRUE(marked_solved(pc));
  EXPECT_FALSE(marked_solved(pa));
  EXPECT_FALSE(std::filesystem::exists(a.file("mini.Bdsp")));
  ASSERT_EQ(server_.finished().size(), 1u);
  EXPECT_EQ(server_.finished()[0].id, 1);

  TempFolder d;
  const std::string pd = write_ready_project(d);
  note_submission(form_->session(), pd);
  // Code 0 with kind 0 is never fetched, as in the last poll row. As the first own job it holds
  // job 5 back over two polls, so jobs 1, 4 and 5 stay listed.
  server_.add_finished(finished(kOwn, 4, 0, 0, pa));  // ended well, no results
  server_.add_finished(finished(kOwn, 5, 0, 1, pd));
  form_->SyncTimerTimer();
  form_->SyncTimerTimer();
  EXPECT_FALSE(marked_solved(pd));
  EXPECT_EQ(server_.finished().size(), 3u);
}

// Four paths the client must not write to: one that climbs out with .. and back in, one in a
// folder with no project, a relative one and one holding a newline. Jobs 21 to 24 are each refused
// with one log line, and the good job 30 after them is still fetched.
TEST_F(RelayFormTest, HostileResultPathsAreRefusedAndNothingIsWrittenOutsideProjects) {
  TempFolder target, stranger, good;
  const std::string pg = write_ready_project(good);
  const std::string hostile[] = {
      target.path() + "/../" + std::filesystem::path(target.path()).filename().string() + "/evil.sys",
      stranger.file("evil.sys"),  // no project there
      "relative/evil.sys",
      target.path() + "/ev\nil.sys",
  };
  make_form();
  connect_form();
  note_submission(form_->session(), pg);
  int32_t id = 20;
  for (const std::string& path : hostile) server_.add_finished(finished(kOwn, ++id, 0, 1, path));
  server_.add_finished(finished(kOwn, 30, 0, 1, pg));
  form_->SyncTimerTimer();
  form_->SyncTimerTimer();  // a refusal is logged once per job
  std::vector<std::string> log = memo_lines("LogStr");
  const std::string refused = "Results are not received: the project path is not acceptable.";
  // Seven lines: four refusals, then the good project's name, its outcome and the trailing empty
  // line; a repeated refusal would make it longer.
  ASSERT_EQ(log.size(), 7u) << ::testing::PrintToString(log);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(log[i], refused + " (No." + std::to_string(21 + i) + ")");
  EXPECT_EQ(log[4], "* Project name * " + pg);
  EXPECT_TRUE(marked_solved(pg));
  EXPECT_TRUE(target.names().empty());
  EXPECT_TRUE(stranger.names().empty());
  EXPECT_FALSE(std::filesystem::exists("relative"));
  // The four refused jobs stay listed on the server; only job 30 was taken.
  EXPECT_EQ(server_.finished().size(), 4u);
}

// Each row has the server answer the command with a frame and then close. The client shows the
// failed command once and falls back to Not connected, with the timer stopped and Connect usable
// again.
TEST_F(RelayFormTest, AListThatBreaksOffDropsTheConnection) {
  struct Row {
    bool at_connect;  // else during a poll
    const char* command;
    const char* shown;
  };
  const Row rows[] = {
      {false, "##$$SVCOMM_NOWSCHE", "Command transmission failed(command_send_nowsche)"},
      {false, "##$$SVCOMM_INFSCHE", "Command transmission failed(command_send_infsche)"},
      {false, "##$$SVCOMM_INFSTK", "Command transmission failed(command_send_infstk)"},
      {true, "##$$SVCOMM_INFSCHE", "Command transmission failed(command_send_infsche)"},
      {true, "##$$SVCOMM_INFSTK", "Command transmission failed(command_send_infstk)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.command) + (row.at_connect ? " at connect" : " in a poll"));
    make_form();
    dialogs_.calls.clear();
    if (!row.at_connect) connect_form();
    // The script is set after connect_form, so in poll rows the connect itself is served normally.
    server_.script({row.command, standin::frame("##KT_SOLV 10.0.0.1"), 0, 0, standin::ScriptedReply::Then::close});
    if (row.at_connect) {
      control<QLineEdit>("ServerStr")->setText("127.0.0.1");
      control<QLineEdit>("PortStr")->setText(QString::number(server_.port()));
      button("ConnectBtn")->click();
    } else {
      form_->SyncTimerTimer();
    }
    EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{row.shown});
    EXPECT_FALSE(form_->session().connection().connected());
    EXPECT_EQ(text("ConnectStr"), "Status : Not connected");
    EXPECT_TRUE(button("ConnectBtn")->isEnabled());
    EXPECT_FALSE(timer_active());
    EXPECT_FALSE(form_->busy());
  }
}

// Three scheduled jobs give six list lines, two per job, so job 7, second in order, is rows 2 and
// 3.
TEST_F(RelayFormTest, StopAllAndStopSelected) {
  server_.add_schedule({"10.1.1.1", 4, "/other/a.sys"});
  server_.add_schedule({kOwn, 7, "/own/b.sys"});
  server_.add_schedule({kOwn, 8, "/own/c.sys"});
  make_form();
  connect_form();
  QListWidget* schedule = control<QListWidget>("SolvScheduleList");
  ASSERT_EQ(schedule->count(), 6);

  form_->InteruptProjBtnClick();  // nothing selected: nothing sent
  click_row("SolvScheduleList", 0);
  EXPECT_TRUE(button("InteruptProjBtn")->isEnabled());
  button("InteruptProjBtn")->click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Projects of other clients can not be canceled."});

  click_row("SolvScheduleList", 3);  // the path line of job 7
  button("InteruptProjBtn")->click();
  ASSERT_TRUE(server_received(server_, "##$$SVCOMM_DELPROJ"));
  std::vector<std::string> sent = server_.messages();
  // Exactly one DELPROJ went out, carrying job 7's id, and only job 7 left the schedule.
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& m) { return m.rfind("##$$SVCOMM_DELPROJ", 0) == 0; }), 1);
  EXPECT_NE(std::find(sent.begin(), sent.end(), "##$$SVCOMM_DELPROJ 7"), sent.end());
  ASSERT_EQ(server_.schedule().size(), 2u);
  EXPECT_EQ(server_.schedule()[1].id, 8);
  EXPECT_TRUE(timer_active());

  button("InteruptBtn")->click();
  ASSERT_TRUE(server_received(server_, "##$$SVCOMM_DELSCHE"));
  ASSERT_EQ(server_.schedule().size(), 1u);
  EXPECT_EQ(server_.schedule()[0].host, "10.1.1.1");
  EXPECT_TRUE(timer_active());
  EXPECT_EQ(dialogs_.texts().size(), 1u);
}

// The server holds its first poll reply for 500 ms while a Delete click is already posted. The
// checks below require a wait cursor during the exchange, a queue still of two, and no override
// cursor afterwards.
TEST_F(RelayFormTest, ASlowExchangeKeepsTheWindowAndDropsInput) {
  connect_with_queue(2);
  click_row("ProjectList", 1);
  // The server takes its time with the first reply of the poll.
  server_.script({"##$$SVCOMM_NOWSCHE", standin::frame("##$$SVCOMM_SEND"), 0, 500, standin::ScriptedReply::Then::serve});
  // A Delete clicked meanwhile would remove the selected entry.
  qv::test::post_click(button("DelBtn"));
  const qv::test::StepWatch watch = qv::test::watch_step(300, [&] { form_->SyncTimerTimer(); });
  EXPECT_TRUE(form_->session().connection().connected());
  EXPECT_TRUE(watch.fired_during);
  EXPECT_EQ(watch.pointer, Qt::WaitCursor);
  EXPECT_EQ(form_->session().queue().count(), 2);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The selection and the stop button survive a re-read only while the line count stays the same.
TEST_F(RelayFormTest, TheStopSelectedButtonFollowsTheScheduleSelection) {
  server_.add_schedule({kOwn, 7, "/own/b.sys"});
  make_form();
  connect_form();
  QListWidget* schedule = control<QListWidget>("SolvScheduleList");
  click_row("SolvScheduleList", 0);
  ASSERT_TRUE(button("InteruptProjBtn")->isEnabled());
  // A re-read with as many lines keeps the first line selected, and its button.
  form_->SyncTimerTimer();
  EXPECT_EQ(schedule->currentRow(), 0);
  EXPECT_TRUE(button("InteruptProjBtn")->isEnabled());
  // A changed count clears both; a key selects again.
  server_.add_schedule({kOwn, 8, "/own/c.sys"});
  form_->SyncTimerTimer();
  EXPECT_EQ(schedule->currentRow(), -1);
  EXPECT_FALSE(button("InteruptProjBtn")->isEnabled());
  schedule->setFocus();
  QTest::keyClick(schedule, Qt::Key_Down);  // with nothing current, the first line
  EXPECT_EQ(schedule->currentRow(), 0);
  EXPECT_TRUE(button("InteruptProjBtn")->isEnabled());
  // End selects row 3, the second line of job 8 among two jobs' four lines, so the click sends
  // DELPROJ 8.
  QTest::keyClick(schedule, Qt::Key_End);
  EXPECT_EQ(schedule->currentRow(), 3);
  EXPECT_TRUE(button("InteruptProjBtn")->isEnabled());
  button("InteruptProjBtn")->click();
  ASSERT_TRUE(server_received(server_, "##$$SVCOMM_DELPROJ 8"));
}

// SetBtn is clicked before closing, and the final close writes relayjob.ini with the address the
// form connected to.
TEST_F(RelayFormTest, CloseWhileConnectedAsksThenSaysFarewellAndKeepsTheSettings) {
  server_.add_schedule({"10.1.1.1", 4, "/other/a.sys"});
  make_form();
  connect_form();
  control<QCheckBox>("SetBtn")->click();

  // Answering No keeps the form, the connection and the timer as they were.
  dialogs_.answers.push_back(kResultNo);
  button("CloseBtn")->click();
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(dialogs_.calls.back().text, "Current analysis schedule is discarded. Do you kill it?");
  EXPECT_EQ(dialogs_.calls.back().kind, DialogKind::Information);
  EXPECT_EQ(dialogs_.calls.back().default_button, DialogButton::No);
  EXPECT_TRUE(form_->session().connection().connected());
  EXPECT_TRUE(timer_active());

  // Answering Yes sends DELSCHE then END as the last two messages before disconnecting.
  dialogs_.answers.push_back(kResultYes);
  button("CloseBtn")->click();
  EXPECT_FALSE(form_->isVisible());
  ASSERT_TRUE(server_received(server_, "##$$SVCOMM_END"));
  std::vector<std::string> sent = server_.messages();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[sent.size() - 2], "##$$SVCOMM_DELSCHE");
  EXPECT_EQ(sent.back(), "##$$SVCOMM_END");
  EXPECT_FALSE(form_->session().connection().connected());
  EXPECT_FALSE(timer_active());
  EXPECT_EQ(read_bytes(root_.file("temp/relayjob.ini")),
            "#\n# Remote-Host setting\n#\nHOSTNAME  127.0.0.1\nPORTNO    " + std::to_string(server_.port()) + "\n");
}

// When not connected, the question differs and has no default button. With SetBtn never clicked no
// relayjob.ini is written, and the server saw no connection.
TEST_F(RelayFormTest, CloseWhileNotConnectedAsksAndWritesNothingUnasked) {
  make_form();
  dialogs_.answers.push_back(kResultYes);
  button("CloseBtn")->click();
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Do you finish this program?"});
  EXPECT_EQ(dialogs_.calls.back().default_button, std::nullopt);  // nothing is lost
  EXPECT_FALSE(std::filesystem::exists(root_.file("temp/relayjob.ini")));
  EXPECT_EQ(server_.connections(), 0);
}

}  // namespace
}  // namespace qv::relayjob::test
