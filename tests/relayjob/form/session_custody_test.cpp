// Results in custody from the first byte that came: a client killed at any
// step of a fetch, or at any byte of it, the server having let go of the
// job, and started anew over the same work folder. After its first look
// the results are in the project once, with their marks; or, the download
// cut short, every byte that reached the disk is in a visible folder that
// the look names; never removed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "client_fixture.h"
#include "platform/files/file_group.h"
#include "project/kept/kept_messages.h"
#include "relayjob/client_session.h"
#include "relayjob/result_staging.h"
#include "relayjob/wire_fixture.h"
#include "session_fixture.h"
#include "standin_server/standin_server.h"
#include "support/child_run.h"
#include "support/kept_folders.h"
#include "support/rename_fault.h"

namespace qv::relayjob::test {
namespace {

using qv::test::FileBytes;
using qv::test::kept_folders;
using qv::test::read_bytes;
using qv::test::regular_files_in;
using qv::test::TempFolder;
using Lines = std::vector<std::string>;

// The receive's pieces are this small in a killed fetch, so that the
// results cross their edges.
constexpr std::size_t kPieceBytes = 4096;

// Limits for a fetch that is killed, never timed out, while it waits.
WireLimits patient_limits() {
  WireLimits limits = fast_limits();
  limits.timeouts.receive_ms = 60000;
  limits.transfer_ms = 60000;
  limits.file_piece_bytes = kPieceBytes;
  return limits;
}

// The hidden folder of a set being made beside `dir`'s project; "" when
// there is none.
std::string hidden_set(const TempFolder& dir) {
  for (const std::string& name : dir.names())
    if (name.rfind(".mini_kept_", 0) == 0) return dir.file(name);
  return "";
}

// The results in the hidden set beside `dir`'s project that hold bytes.
FileBytes bytes_that_came(const TempFolder& dir) {
  FileBytes came;
  const std::string set = hidden_set(dir);
  if (set.empty()) return came;
  for (const auto& [name, bytes] : regular_files_in(set))
    if (name.rfind("mini.", 0) == 0 && !bytes.empty()) came[name] = bytes;
  return came;
}

// What the look says of a download cut short.
std::string cut_short_text(const std::string& project, const std::string& folder) {
  return std::string(kDownloadCutShortText) + "\n" + project + "\n" + std::string(kResultsLeftInText) + "\n" + folder +
         "\n" + std::string(kResultsIncompleteText);
}

class FetchKilled : public SessionTest {
 protected:
  // A new project, a new work folder, nothing shown yet.
  void begin_case() {
    restarted_.reset();
    dir_.emplace();
    work_.emplace();
    project_ = write_ready_project(*dir_);
    view_.messages.clear();
  }

  // The fetch of job `id` of result kind `kind` from the server at `port`,
  // as the poll makes it for a job of the project as it is, over the work
  // folder: its result, 3 when it could not begin. `armed` runs once the
  // set is begun, before the server is asked.
  int fetch(int port, int32_t id, int32_t kind, const std::function<void()>& armed = [] {}) const {
    RecordingView view;
    KeptResultsWatch watch(join_path(work_->path(), kKeptWatchListName));
    RelayConnection connection(view, patient_limits());
    connection.set_server("127.0.0.1", port);
    connection.connect_server();
    ResultStaging results(view, watch, project_, kind, model_stamp(project_), {50, [](int) {}},
                          {.mark_solved = true, .partial_result = -1});
    if (!results.ready()) return 3;
    armed();
    return connection.command_send_getstk(id, results) ? 0 : 2;
  }

  // A client started anew over the work folder, and its first look: its
  // log lines.
  Lines start_anew_and_look() {
    restarted_.emplace(view_, fast_limits(), [](int) {});
    restarted_->use_work_folder(work_->path());
    return restarted_->place_watched_results();
  }

  // The project holds no results, and nothing hidden lies beside it.
  void expect_project_without_results() {
    for (const std::string& name : dir_->names()) {
      EXPECT_NE(name.front(), '.') << name;
      EXPECT_EQ(name.find("Bdsp"), std::string::npos) << name;
    }
    EXPECT_FALSE(marked_solved(project_));
  }

  // The look left what came, `came`, in one visible folder and said so
  // once.
  void expect_left_to_the_user(const FileBytes& came) {
    const Lines left = kept_folders(dir_->path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(regular_files_in(left[0]), came);
    EXPECT_EQ(view_.messages, Lines{cut_short_text(project_, left[0])});
    expect_project_without_results();
    EXPECT_TRUE(restarted_->place_watched_results().empty());
    EXPECT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(kept_folders(dir_->path()), left);
  }

  std::optional<TempFolder> dir_, work_;
  std::string project_;
  std::optional<ClientSession> restarted_;
};

// Killed in each rename of the fetch or just before it, from the note of
// the first result's size to the set's removal: before the first byte is
// on the disk nothing is left; while the results come, what came is left
// to the user; from the last byte on the results go in, placed before the
// kill or by the first look.
TEST_F(FetchKilled, AtAnyStepTheResultsGoInOnceOrWhatCameIsLeftToTheUser) {
  using Effect = qv::test::RenameFault::Effect;
  enum class End { nothing, cut_short, placed };
  // The renames of the note as each of the three results begins, then the
  // record's, from which on the set is whole.
  const auto end_at = [](int rename) { return rename == 1 ? End::nothing : rename <= 3 ? End::cut_short : End::placed; };
  int32_t id = 0;
  for (const Effect effect : {Effect::kill_before, Effect::kill}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(::testing::Message() << (effect == Effect::kill ? "killed after" : "killed before") << " rename "
                                        << n);
      begin_case();
      const standin::FinishedEntry job = finished_job(++id, project_);
      server_.add_finished(job);
      const int status = qv::test::run_in_child([&] {
        std::optional<qv::test::RenameFault> fault;
        return fetch(server_.port(), job.id, job.kind, [&] { fault.emplace(n, effect); });
      });
      const bool killed = qv::test::killed_by(status, SIGKILL);
      ASSERT_TRUE(killed || qv::test::exited_with(status, 0)) << status;
      // Nothing else holds the results.
      EXPECT_TRUE(server_.finished().empty());
      const FileBytes came = bytes_that_came(*dir_);

      const Lines lines = start_anew_and_look();
      switch (killed ? end_at(n) : End::placed) {
        case End::nothing:
          EXPECT_TRUE(came.empty());
          EXPECT_TRUE(lines.empty());
          EXPECT_TRUE(view_.messages.empty());
          EXPECT_TRUE(kept_folders(dir_->path()).empty());
          expect_project_without_results();
          break;
        case End::cut_short:
          EXPECT_FALSE(came.empty());
          EXPECT_TRUE(lines.empty());
          expect_left_to_the_user(came);
          break;
        case End::placed:
          for (const char* ext : {".Bdsp", ".Bstr", ".log"})
            EXPECT_EQ(read_bytes(dir_->file(std::string("mini") + ext)), job.results.at(ext)) << ext;
          EXPECT_TRUE(marked_solved(project_));
          EXPECT_TRUE(kept_folders(dir_->path()).empty());
          EXPECT_TRUE(view_.messages.empty()) << view_.messages.front();
          // A commit's reserved name that the kill left goes at the
          // project's next settle, as at any step that writes the project.
          EXPECT_EQ(tidy_file_group(project_), 1);
          for (const std::string& name : dir_->names()) EXPECT_NE(name.front(), '.') << name;
          break;
      }
      if (!killed) break;
    }
  }
}

// The results of a job, larger than the receive's pieces.
struct Download {
  std::vector<std::pair<std::string, std::string>> files;  // by name, in the order sent
  std::string stream;                                      // as the server sends them

  Download() {
    std::string displacements, stresses;
    for (int i = 0; i < 10000; ++i) displacements += standin::pattern_byte(i);
    for (int i = 0; i < 5000; ++i) stresses += standin::pattern_byte(3 * i);
    files = {{"mini.Bdsp", standin::marked_result(".Bdsp", displacements)},
             {"mini.Bstr", standin::marked_result(".Bstr", stresses)},
             {"mini.log", "log of the job"}};
    for (const auto& [name, bytes] : files) stream += standin::frame(bytes);
  }

  // What of each file the first `sent` bytes of the stream bring.
  FileBytes came_by(std::size_t sent) const {
    FileBytes came;
    std::size_t at = 0;
    for (const auto& [name, bytes] : files) {
      if (sent > at + 8) came[name] = bytes.substr(0, std::min(bytes.size(), sent - at - 8));
      at += 8 + bytes.size();
    }
    return came;
  }

  // The byte counts of the stream to cut it at: inside each file's length
  // prefix, right after it, at its first and last byte, and on each side
  // of the receive's pieces inside it. The whole stream is no cut.
  std::vector<std::size_t> cuts() const {
    std::vector<std::size_t> at_bytes;
    std::size_t at = 0;
    for (const auto& [name, bytes] : files) {
      const std::size_t size = bytes.size();
      std::vector<std::size_t> inside = {4, 8, 9, 8 + size - 1, 8 + size};
      for (std::size_t piece = kPieceBytes; piece < size; piece += kPieceBytes)
        for (const std::size_t edge : {piece - 1, piece, piece + 1}) inside.push_back(8 + edge);
      for (const std::size_t offset : inside)
        if (offset <= 8 + size && at + offset < stream.size()) at_bytes.push_back(at + offset);
      at += 8 + size;
    }
    std::sort(at_bytes.begin(), at_bytes.end());
    at_bytes.erase(std::unique(at_bytes.begin(), at_bytes.end()), at_bytes.end());
    return at_bytes;
  }
};

// Killed once the server has sent a part of the results and every byte of
// it is on the disk: the first look leaves it all to the user, each file
// as far as it came, and says so; nothing came, nothing is left.
TEST_F(FetchKilled, AtAnyByteWhatCameIsLeftToTheUser) {
  const Download download;
  for (const std::size_t cut : download.cuts()) {
    SCOPED_TRACE(cut);
    begin_case();
    const FileBytes came = download.came_by(cut);
    // The child is made before the server's thread, which may hold a lock
    // the child would need; it learns the port through a pipe.
    int port_pipe[2];
    ASSERT_EQ(::pipe(port_pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      int port = 0;
      ::close(port_pipe[1]);
      ::_exit(::read(port_pipe[0], &port, sizeof port) == sizeof port ? fetch(port, 1, 1) : 4);
    }
    ::close(port_pipe[0]);
    // The job is the server's only for the fetch: nothing else holds it.
    standin::StandinServer server;
    ASSERT_TRUE(server.is_listening());
    server.script({"##$$SVCOMM_GETSTK", download.stream.substr(0, cut), 0, 0, standin::ScriptedReply::Then::stall});
    const int port = server.port();
    ASSERT_EQ(::write(port_pipe[1], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    ::close(port_pipe[1]);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (bytes_that_came(*dir_) != came && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(qv::test::killed_by(status, SIGKILL)) << status;
    ASSERT_EQ(bytes_that_came(*dir_), came);

    EXPECT_TRUE(start_anew_and_look().empty());
    if (came.empty()) {
      EXPECT_TRUE(view_.messages.empty());
      EXPECT_TRUE(kept_folders(dir_->path()).empty());
      expect_project_without_results();
    } else {
      expect_left_to_the_user(came);
    }
  }
}

}  // namespace
}  // namespace qv::relayjob::test
