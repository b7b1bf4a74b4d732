// Results fetched whole, the server having let go of the job: put into
// the project only while it is the model submitted, kept beside it when it
// cannot take them now and put in place at a later poll once it is free,
// also by a client started anew; never over newer results nor into another
// model.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "client_fixture.h"
#include "common/files/paths.h"
#include "common/files/project_settle.h"
#include "form_fixture.h"
#include "platform/files/file_group.h"
#include "project/set_file.h"
#include "relayjob/client_messages.h"
#include "relayjob/client_session.h"
#include "relayjob/result_staging.h"
#include "relayjob/wire_fixture.h"
#include "session_fixture.h"
#include "standin_server/standin_server.h"
#include "support/kept_folders.h"
#include "support/other_commit.h"
#include "support/rename_fault.h"
#include "support/sync_fault.h"

namespace qv::relayjob::test {
namespace {

using qv::test::FileBytes;
using qv::test::kept_folders;
using qv::test::kept_results_in;
using qv::test::read_bytes;
using qv::test::regular_files_in;
using qv::test::TempFolder;
using Lines = std::vector<std::string>;

// The results of `entry` as kept for "mini.sys".
FileBytes kept_as(const standin::FinishedEntry& entry) {
  return {{"mini.Bdsp", entry.results.at(".Bdsp")},
          {"mini.Bstr", entry.results.at(".Bstr")},
          {"mini.log", entry.results.at(".log")}};
}

// The results of `entry` lie in the project in `dir`.
void expect_results_in_project(const TempFolder& dir, const standin::FinishedEntry& entry) {
  for (const auto& [name, bytes] : kept_as(entry)) EXPECT_EQ(read_bytes(dir.file(name)), bytes) << name;
}

std::string placed_line() { return std::string(kKeptResultsPlacedText) + " " + std::string(msg::kProjectChanged); }

// A set left to the user: why, where, and that the folder is theirs.
std::string left_text(std::string_view why, const std::string& folder) {
  return std::string(why) + "\n" + folder + "\n" + std::string(kKeptFolderIsYoursText);
}

class SessionKept : public SessionTest {
 protected:
  // A project whose finished job the server lists, noted as submitted, and
  // a connected session.
  void start() {
    project_ = write_ready_project(*dir_);
    job_ = finished_job(1, project_);
    server_.add_finished(job_);
    connect();
    note_submission(*session_, project_);
  }

  // One poll during which another program begins writing the project once
  // the fetch has settled it (at the set's first rename, its note's) and
  // writes on past the wait. The poll's log lines.
  Lines poll_meeting(qv::test::OtherCommit& other) {
    const qv::test::RenameFault meanwhile(1, [&] { other.begin(); });
    return session_->poll().log_lines;
  }

  // A new project whose job `id` the server lists, noted as submitted, and
  // a new connected session; nothing shown yet.
  void start_anew(int32_t id) {
    dir_.emplace();
    project_ = write_ready_project(*dir_);
    job_ = finished_job(id, project_);
    server_.add_finished(job_);
    connect();
    note_submission(*session_, project_);
    view_.messages.clear();
  }

  // The paths a poll that places a job's results syncs, in order.
  std::vector<std::string> syncs_of_a_poll() {
    start_anew(100);
    const qv::test::SyncFault syncs;
    EXPECT_EQ(session_->poll().log_lines.at(1), "正常終了 " + std::string(msg::kProjectChanged));
    return syncs.synced();
  }

  // The poll put the job's results in, with the marks.
  void expect_placed(const Lines& lines) {
    EXPECT_EQ(lines, (Lines{std::string(msg::kProjectNameHead) + " " + project_, placed_line(), ""}));
    expect_results_in_project(*dir_, job_);
    EXPECT_TRUE(marked_solved(project_));
    EXPECT_TRUE(kept_folders(dir_->path()).empty());
  }

  std::optional<TempFolder> dir_{std::in_place};
  std::string project_;
  standin::FinishedEntry job_;
};

// The index, counted from 1, of the first of `paths` whose file name
// `matches`; 0 for none.
int nth(const std::vector<std::string>& paths, const std::function<bool(const std::string& name)>& matches) {
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (matches(std::filesystem::path(paths[i]).filename().string())) return static_cast<int>(i) + 1;
  return 0;
}

// A disk that refuses a sync of the commit that puts the fetched results
// in, its journal's or its folder's: the results are kept, the message
// names the journal's temporary file or the folder with the system's
// reason and says they go in at the next look, never that another program
// holds the project; the next poll puts them in.
TEST_F(SessionKept, ACommitSyncRefusedNamesTheJournalOrTheFolderAndTheNextPollPlaces) {
  const std::vector<std::string> synced = syncs_of_a_poll();
  // The journal's temporary file, then the folder before and after the
  // files move.
  const int journal = nth(synced, [](const std::string& name) {
    return name.rfind(".mini.sys.qv~", 0) == 0 && name.size() == std::strlen(".mini.sys.qv~Ab12Cd");
  });
  ASSERT_GT(journal, 0);
  int32_t id = 0;
  for (const int n : {journal, journal + 1, journal + 2}) {
    SCOPED_TRACE(n - journal);
    start_anew(++id);
    Lines lines;
    std::string failed;
    {
      const qv::test::SyncFault fault(n);
      lines = session_->poll().log_lines;
      failed = fault.synced().back();
    }
    const std::string where = n == journal ? failed : dir_->path();
    if (n > journal) {
      EXPECT_EQ(failed, std::filesystem::canonical(dir_->path()).string());
    }
    const Lines kept = kept_folders(dir_->path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(lines, (Lines{std::string(msg::kProjectNameHead) + " " + project_,
                            "正常終了 " + std::string(msg::kResultsKeptNote) + " " + kept[0], ""}));
    EXPECT_EQ(view_.messages, Lines{std::string(kResultsKeptText) + "\n" + kept[0] + "\n" + where +
                                    ": 入出力エラーが発生しました\n" + std::string(kKeptPlacedAtNextLookText)});
    EXPECT_FALSE(marked_solved(project_));
    expect_placed(session_->poll().log_lines);
    EXPECT_EQ(view_.messages.size(), 1u);
  }
}

// A set whose making fails once every byte came is revealed for the user,
// never removed: one whose record could not be written is the user's
// folder, said once and left alone; one whose folder's sync failed has its
// whole record, and the next poll puts it in.
TEST_F(SessionKept, ASetWhoseMakingFailsIsRevealedForTheUser) {
  const int set_folder = nth(syncs_of_a_poll(), [](const std::string& name) {
    return name.rfind(".mini_kept_", 0) == 0;
  });
  ASSERT_GT(set_folder, 0);
  const std::string reason = ": 入出力エラーが発生しました";
  {
    SCOPED_TRACE("the record refused");
    start_anew(1);
    Lines lines;
    {
      const qv::test::RenameFault record_refused{std::string(kKeptRecordName)};
      lines = session_->poll().log_lines;
    }
    const Lines left = kept_folders(dir_->path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(kept_results_in(left[0]), kept_as(job_));
    EXPECT_EQ(regular_files_in(left[0]).size(), 3u);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(view_.messages, Lines{std::string(kResultsNotKeptText) + "\n" + left[0] + "/" +
                                    std::string(kKeptRecordName) + reason + "\n" + left_text(kResultsLeftInText, left[0])});
    EXPECT_TRUE(server_.finished().empty());
    EXPECT_TRUE(session_->poll().log_lines.empty());
    EXPECT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(kept_folders(dir_->path()), left);
    EXPECT_EQ(kept_results_in(left[0]), kept_as(job_));
    EXPECT_FALSE(marked_solved(project_));
  }
  {
    SCOPED_TRACE("the set's folder refused");
    start_anew(2);
    Lines lines;
    {
      const qv::test::SyncFault fault(set_folder);
      lines = session_->poll().log_lines;
    }
    const Lines kept = kept_folders(dir_->path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(lines, (Lines{std::string(msg::kProjectNameHead) + " " + project_,
                            "正常終了 " + std::string(msg::kResultsKeptNote) + " " + kept[0], ""}));
    EXPECT_EQ(view_.messages, Lines{std::string(kResultsKeptText) + "\n" + kept[0] + "\n" + kept[0] + reason +
                                    "\n" + std::string(kKeptPlacedAtNextLookText)});
    expect_placed(session_->poll().log_lines);
  }
}

TEST_F(SessionKept, ResultsMeetingALongWriteAreKeptAndGoInAtAPollOnceItEnds) {
  start();
  qv::test::OtherCommit other(project_);

  const Lines fetched = poll_meeting(other);
  ASSERT_TRUE(other.running());
  const Lines kept = kept_folders(dir_->path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].rfind(dir_->path() + "/mini_kept_", 0), 0u) << kept[0];
  EXPECT_EQ(kept_results_in(kept[0]), kept_as(job_));
  EXPECT_EQ(fetched, (Lines{std::string(msg::kProjectNameHead) + " " + project_,
                            "正常終了 " + std::string(msg::kResultsKeptNote) + " " + kept[0], ""}));
  EXPECT_EQ(view_.messages, Lines{std::string(kResultsKeptText) + "\n" + kept[0] + "\n" +
                                  std::string(kProjectWrittenNowText) + "\n" + std::string(kKeptPlacedLaterText)});
  EXPECT_TRUE(server_.finished().empty());
  EXPECT_FALSE(marked_solved(project_));
  EXPECT_FALSE(std::filesystem::exists(dir_->file("mini.Bdsp")));

  // The other program still writes: the poll says nothing more.
  EXPECT_TRUE(session_->poll().log_lines.empty());
  EXPECT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(kept_folders(dir_->path()), kept);

  other.end();
  EXPECT_EQ(session_->poll().log_lines,
            (Lines{std::string(msg::kProjectNameHead) + " " + project_, placed_line(), ""}));
  EXPECT_EQ(view_.messages.size(), 1u);
  expect_results_in_project(*dir_, job_);
  EXPECT_TRUE(marked_solved(project_));
  EXPECT_TRUE(kept_folders(dir_->path()).empty());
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
  const Lines kept = kept_folders(dir_->path());
  ASSERT_EQ(kept.size(), 1u);
  dir_->write("mini.Bdsp", "newer results");
  view_.messages.clear();

  EXPECT_TRUE(session_->poll().log_lines.empty());
  EXPECT_EQ(view_.messages, Lines{left_text(kKeptResultsOlderText, kept[0])});
  EXPECT_TRUE(session_->poll().log_lines.empty());
  EXPECT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(read_bytes(dir_->file("mini.Bdsp")), "newer results");
  EXPECT_EQ(kept_results_in(kept[0]), kept_as(job_));
  EXPECT_FALSE(marked_solved(project_));
}

// A job whose submission has no model noted (made by an earlier version of
// the client, or the note lost) cannot be told to fit the project: its
// results are kept and left to the user, said once.
TEST_F(SessionKept, ResultsOfAnUnknownModelAreKeptAndLeft) {
  project_ = write_ready_project(*dir_);
  job_ = finished_job(1, project_);
  server_.add_finished(job_);
  connect();

  const Lines fetched = session_->poll().log_lines;
  const Lines kept = kept_folders(dir_->path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept_results_in(kept[0]), kept_as(job_));
  EXPECT_EQ(fetched, (Lines{std::string(msg::kProjectNameHead) + " " + project_,
                            "正常終了 " + std::string(msg::kResultsKeptNote) + " " + kept[0], ""}));
  EXPECT_EQ(view_.messages, Lines{left_text(kKeptModelUnknownText, kept[0])});
  EXPECT_FALSE(std::filesystem::exists(dir_->file("mini.Bdsp")));
  EXPECT_FALSE(marked_solved(project_));
  EXPECT_TRUE(session_->poll().log_lines.empty());
  EXPECT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(kept_folders(dir_->path()), kept);
}

// What a rebuild of the project between its submission and the fetch does
// to it.
struct Rebuild {
  const char* name;
  std::function<void(const TempFolder& dir, const std::string& project)> make;
  bool changes_the_model;
};

const Rebuild kRebuilds[] = {
    {"none", [](const TempFolder&, const std::string&) {}, false},
    {"the same model files anew in one commit",
     [](const TempFolder& dir, const std::string& project) {
       FileGroup group(project);
       ASSERT_TRUE(group.is_open());
       for (const char* name : {"mini.geom", "mini.prop"})
         std::filesystem::copy_file(dir.file(name), group.stage(dir.file(name), name + 4));
       ASSERT_EQ(group.commit(), -1);
     },
     false},
    {"loads written over", [](const TempFolder& dir, const std::string&) { dir.write("mini.forc", "other loads"); },
     true},
    {"settings edited",
     [](const TempFolder& dir, const std::string&) {
       SetData set{};
       ASSERT_EQ(read_set_file(dir.file("mini.set"), set), 1);
       ++set.processor_count;
       ASSERT_EQ(write_set_file(dir.file("mini.set"), set), 1);
     },
     true},
};

class SessionSubmitted : public SessionTest {
 protected:
  // A session over the work folder, connected.
  ClientSession& start_session() {
    ClientSession& session = connect();
    session.use_work_folder(work_.path());
    return session;
  }

  // Submits `project` through a session of its own, which ends then.
  void submit(const std::string& project) {
    ClientSession& session = start_session();
    session.queue().add(project);
    ASSERT_EQ(session.submit_queue(work_.file("input")), SubmitOutcome::submitted);
    session.connection().disconnect();
  }

  TempFolder work_;
};

// The model a project is submitted with is kept in the work folder: a
// client started anew fetches the job and puts the results in only while
// the project is still that model. One rebuilt, replaced or edited
// meanwhile gets nothing: the results are kept beside it, the message
// saying that the project changed after it was submitted and where they
// are, said once.
TEST_F(SessionSubmitted, AProjectChangedSinceItsSubmissionGetsNothing) {
  server_.auto_finish(0, 1);
  for (const Rebuild& rebuild : kRebuilds) {
    SCOPED_TRACE(rebuild.name);
    TempFolder dir;
    const std::string project = write_ready_project(dir);
    submit(project);
    ASSERT_TRUE(server_.wait_until([&] { return server_.finished().size() == 1; }, 5000));
    rebuild.make(dir, project);
    view_.messages.clear();

    ClientSession& session = start_session();
    ASSERT_EQ(session.stamps().stamps().size(), 1u);
    const Lines lines = session.poll().log_lines;
    EXPECT_TRUE(session.stamps().stamps().empty());
    EXPECT_TRUE(server_.finished().empty());
    const Lines kept = kept_folders(dir.path());
    if (!rebuild.changes_the_model) {
      EXPECT_EQ(lines, (Lines{std::string(msg::kProjectNameHead) + " " + project,
                              "正常終了 " + std::string(msg::kProjectChanged), ""}));
      EXPECT_TRUE(kept.empty());
      EXPECT_TRUE(marked_solved(project));
      EXPECT_TRUE(view_.messages.empty());
      session.connection().disconnect();
      continue;
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(lines, (Lines{std::string(msg::kProjectNameHead) + " " + project,
                            "正常終了 " + std::string(msg::kResultsKeptNote) + " " + kept[0], ""}));
    EXPECT_EQ(view_.messages, Lines{left_text(kChangedAfterSubmissionText, kept[0])});
    EXPECT_EQ(kept_results_in(kept[0]).size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("mini.Bdsp")));
    EXPECT_FALSE(marked_solved(project));
    EXPECT_TRUE(session.poll().log_lines.empty());
    EXPECT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(kept_folders(dir.path()), kept);
    session.connection().disconnect();
  }
}

// Each submission of a project notes its own model, in order; the server
// finishes them in that order, and each fetch takes the oldest: the
// results of the submission made before a rebuild are kept, those of the
// one after it go in.
TEST_F(SessionSubmitted, EachSubmissionAnswersWithItsOwnModelInOrder) {
  TempFolder dir;
  const std::string project = write_ready_project(dir);
  submit(project);
  kRebuilds[3].make(dir, project);
  submit(project);
  ClientSession& session = start_session();
  const std::vector<SubmissionStamp> stamps = session.stamps().stamps();
  ASSERT_EQ(stamps.size(), 2u);
  EXPECT_EQ(stamps[0].project, project);
  EXPECT_EQ(stamps[1].project, project);
  EXPECT_NE(stamps[0].model, stamps[1].model);
  EXPECT_EQ(stamps[1].model, model_stamp(project));
  // The two jobs as the server lists them once finished, oldest first.
  ASSERT_TRUE(server_.wait_until([&] { return server_.schedule().size() == 2; }, 5000));
  for (const standin::ScheduleEntry& entry : server_.schedule())
    server_.add_finished(finished_job(entry.id, entry.path));
  ASSERT_EQ(server_.finished().size(), 2u);

  session.poll();
  ASSERT_EQ(kept_folders(dir.path()).size(), 1u);
  EXPECT_FALSE(marked_solved(project));
  EXPECT_EQ(session.stamps().stamps(), (std::vector<SubmissionStamp>{{project, stamps[1].model, 2, std::nullopt}}));
  session.poll();
  EXPECT_TRUE(marked_solved(project));
  EXPECT_EQ(read_bytes(dir.file("mini.Bdsp")), finished_job(2, project).results.at(".Bdsp"));
  EXPECT_TRUE(session.stamps().stamps().empty());
  EXPECT_EQ(kept_folders(dir.path()).size(), 1u);
  EXPECT_EQ(view_.messages.size(), 1u);
}

class FormKept : public RelayFormTest {
 protected:
  // A run before this form's, with its files in `work_folder` ("": none),
  // fetched the results of a new project's job while another program wrote
  // the project: they are kept beside it.
  void keep_in_an_earlier_run(const std::string& work_folder) {
    project_ = new_project();
    job_ = finished_job(1, project_);
    server_.add_finished(job_);
    RecordingView view;
    ClientSession before(view, fast_limits(), [](int) {}, 50);
    if (!work_folder.empty()) before.use_work_folder(work_folder);
    note_submission(before, project_);
    before.connection().set_server("127.0.0.1", server_.port());
    before.connection().connect_server();
    ASSERT_TRUE(before.read_lists().empty());  // the note learns its job, as after every connect
    qv::test::OtherCommit other(project_);
    const qv::test::RenameFault meanwhile(1, [&] { other.begin(); });
    before.poll();
    before.connection().disconnect();
    ASSERT_EQ(kept_folders(project_folder(0).path()).size(), 1u);
  }

  // The form put the kept results in, with their marks, and said so.
  void expect_placed() {
    EXPECT_EQ(memo_lines("LogStr"), (Lines{"* Project name * " + project_,
                                           "The kept results were put into the project. [Project changed]", ""}));
    EXPECT_TRUE(dialogs_.texts().empty()) << dialogs_.texts().front();
    EXPECT_EQ(read_bytes(project_folder(0).file("mini.Bdsp")), job_.results.at(".Bdsp"));
    EXPECT_TRUE(marked_solved(project_));
    EXPECT_TRUE(kept_folders(project_folder(0).path()).empty());
  }

  std::string project_;
  standin::FinishedEntry job_;
};

// A client started anew puts the kept results in when their project is
// chosen: the result log says so, and the project, analysed now, cannot be
// added.
TEST_F(FormKept, AClientStartedAnewPutsKeptResultsInWhenTheProjectIsChosen) {
  keep_in_an_earlier_run("");
  make_form();
  connect_form();
  dialogs_.chosen_files.push_back({project_});
  control<QAbstractButton>("InBtn")->click();
  expect_placed();
  EXPECT_FALSE(button("AddBtn")->isEnabled());
}

// The projects with kept results are named in the work folder: the form
// looks at each as it starts, before any connection, and puts their
// results in.
TEST_F(FormKept, TheFormPutsInWhatAnEarlierRunKeptAsItStarts) {
  keep_in_an_earlier_run(root_.file("temp_batch"));
  make_form();
  EXPECT_FALSE(form_->session().connection().connected());
  expect_placed();
}

}  // namespace
}  // namespace qv::relayjob::test
