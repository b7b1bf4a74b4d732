// Submissions with their uploads, and result downloads into the project.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "common/files/project_settle.h"
#include "project/kept/kept_messages.h"
#include "platform/files/file_group.h"
#include "platform/files/files.h"
#include "platform/files/held_files.h"
#include "project/set_file.h"
#include "relayjob/wire_messages.h"
#include "support/file_size_limit.h"
#include "support/kept_folders.h"
#include "support/lookalike_files.h"
#include "support/other_commit.h"
#include "support/rename_fault.h"
#include "support/sync_fault.h"
#include "wire_fixture.h"

namespace qv::relayjob {
namespace {

using qv::test::read_bytes;
using standin::client_frame;
using standin::FinishedEntry;
using standin::frame;
using standin::ScriptedReply;
using test::elapsed_ms;
using test::WireTest;
using Names = std::vector<std::string>;

class Upload : public WireTest {
 protected:
  std::string project() const { return folder_.file("p.sys"); }
  std::string input() const { return folder_.file("EXEC.BINP"); }
};

TEST_F(Upload, LevelsSendTheRestartFilesInOrder) {
  folder_.write("EXEC.BINP", "input");
  folder_.write("p.RST", "restart");  // found whatever its case
  folder_.write("p.sol", "sol");
  folder_.write("p.shl", "shl");
  for (int32_t level : {1, 2, 3}) ASSERT_TRUE(connection_.send_submission({project(), input(), level})) << level;
  ASSERT_TRUE(server_.wait_until([&] { return server_.uploads().size() == 3; }, 2000));
  std::vector<standin::Upload> uploads = server_.uploads();
  EXPECT_EQ(uploads[0].files, (Names{"input"}));
  EXPECT_EQ(uploads[1].files, (Names{"input", "restart"}));
  EXPECT_EQ(uploads[2].files, (Names{"input", "restart", "sol", "shl"}));
  EXPECT_EQ(uploads[2].command, "##$$SVCOMM_ADDSCHE 3");
  EXPECT_EQ(uploads[2].path, project());
  EXPECT_EQ(server_.schedule().size(), 3u);
  EXPECT_EQ(server_.schedule()[0].host, connection_.own_address());
}

TEST_F(Upload, FileThatCannotBeSentIsFoundBeforeTheFirstByte) {
  folder_.write("EXEC.BINP", "input");
  folder_.write("p.sol", "sol");
  std::filesystem::create_directory(folder_.file("p.shl"));  // a folder, not a file
  struct Case {
    int32_t level;
    std::string_view shown;
  };
  for (const Case& c : {Case{2, msg::kReadRst}, Case{3, msg::kReadRst}}) {
    view_.messages.clear();
    EXPECT_FALSE(connection_.send_submission({project(), input(), c.level}));
    EXPECT_EQ(view_.messages, Names{std::string(c.shown)});
  }
  folder_.write("p.rst", "restart");
  view_.messages.clear();
  EXPECT_FALSE(connection_.send_submission({project(), input(), 3}));
  EXPECT_EQ(view_.messages, Names{std::string(msg::kReadShl)});
  EXPECT_FALSE(connection_.send_submission({project(), folder_.file("missing"), 1}));
  EXPECT_EQ(view_.messages.back(), msg::kReadBinp);
  EXPECT_FALSE(connection_.send_submission({std::string(600, 'p'), input(), 1}));
  EXPECT_TRUE(connection_.connected());
  EXPECT_EQ(server_.bytes_received(), 0);
}

TEST_F(Upload, FileSizesAtTheEdges) {
  // 0 bytes: refused, nothing sent. 4096: one whole piece.
  EXPECT_EQ(connection_.command_send_file(folder_.write("zero", "")), 1);
  EXPECT_EQ(server_.bytes_received(), 0);
  std::string piece(4096, 'k');
  EXPECT_EQ(connection_.command_send_file(folder_.write("piece", piece)), 0);
  ASSERT_TRUE(server_.wait_until([&] { return server_.bytes_received() == 4100; }, 2000));
  EXPECT_EQ(server_.transcript(), client_frame(piece));
  // 2 GiB cannot be counted in the int32 of an upload (a sparse file).
  std::string huge = folder_.file("huge");
  std::filesystem::resize_file(folder_.write("huge", ""), int64_t{1} << 31);
  EXPECT_EQ(connection_.command_send_file(huge), 1);
  EXPECT_EQ(connection_.command_send_file(folder_.file("missing")), 1);
  EXPECT_TRUE(connection_.connected());
}

// How a submission fares with peers of each pace: one that stops reading
// fails within its send limit and drops the connection; one that reads
// slowly but steadily after a fast start takes everything, however long its
// send buffer takes to drain.
class PeerPace : public WireTest {
 protected:
  static WireLimits pace_limits() {
    WireLimits limits = test::fast_limits();
    limits.timeouts.send_ms = 200;
    return limits;
  }
  PeerPace() : WireTest(pace_limits()) {}

  using Pace = std::function<void(standin::StandinServer&)>;

  // A server with a small receive window, keeping no upload contents and
  // paced by `pace`, and a client connected to it.
  struct PacedLink {
    PacedLink(const Pace& pace, const WireLimits& limits) : connection(view, limits) {
      peer.keep_upload_contents(false);
      pace(peer);
      connection.set_server("127.0.0.1", peer.port());
      connection.connect_server();
    }
    standin::StandinServer peer{0, 4096};
    test::RecordingView view;
    RelayConnection connection;
  };

  std::string solver_input(int64_t size) {
    return folder_.write("EXEC.BINP", std::string(static_cast<std::size_t>(size), 'b'));
  }
};

TEST_F(PeerPace, UploadFollowsThePeer) {
  struct Case {
    const char* name;
    Pace pace;
    int64_t size;
    bool sent;
  };
  const Case cases[] = {
      {"stops reading", [](standin::StandinServer& s) { s.stall_after_bytes(1000); }, 32 << 20, false},
      // Its small window lets the client's send buffer fill, and then a third
      // of it takes longer to drain than the send limit.
      {"slow after a fast start", [](standin::StandinServer& s) { s.read_slowly_after_bytes(1 << 20, 16384, 1); },
       6 << 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacedLink link(c.pace, limits_);
    auto& [peer, view, connection] = link;
    ASSERT_TRUE(connection.connected());
    std::string input = solver_input(c.size);
    auto start = std::chrono::steady_clock::now();
    const bool sent = connection.send_submission({folder_.file("p.sys"), input, 1});
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(connection.connected(), c.sent);
    if (sent && c.sent) {
      EXPECT_TRUE(view.messages.empty());
      ASSERT_TRUE(peer.wait_until([&] { return peer.uploads().size() == 1; }, 5000));
      EXPECT_EQ(peer.uploads()[0].sizes, std::vector<int64_t>{c.size});
    } else if (!c.sent) {
      EXPECT_EQ(view.messages, Names{std::string(msg::kSendBinp)});
      EXPECT_LT(elapsed_ms(start), 10 * limits_.timeouts.send_ms + 2000);
    }
  }
}

// The command after a submission waits behind the upload's bytes still in
// the client's send queue. Its exchange and time limits begin once the
// server has taken them: a server that reads slowly answers in time, one
// that stopped reading is given up within the send limit.
TEST_F(PeerPace, TheNextCommandWaitsUntilTheServerTookTheUpload) {
  struct Case {
    const char* name;
    Pace pace;
    bool answered;
  };
  const Case cases[] = {
      {"reads slowly", [](standin::StandinServer& s) { s.read_slowly_after_bytes(1 << 20, 4096, 1); }, true},
      {"stops reading", [](standin::StandinServer& s) { s.stall_after_bytes((6 << 20) - (64 << 10)); }, false},
  };
  WireLimits limits = limits_;
  limits.timeouts.receive_ms = 200;
  limits.list_reply_ms = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacedLink link(c.pace, limits);
    auto& [peer, view, connection] = link;
    ASSERT_TRUE(connection.connected());
    std::string input = solver_input(6 << 20);
    // The submission ends as soon as its last byte is queued, long before
    // the server has read it.
    ASSERT_TRUE(connection.send_submission({folder_.file("p.sys"), input, 1}));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection.command_send_infsche(), c.answered);
    EXPECT_EQ(connection.connected(), c.answered);
    if (c.answered) {
      EXPECT_EQ(view.schedule.lines.size(), 2u);
      EXPECT_GT(elapsed_ms(start), limits.list_reply_ms) << "the upload had drained already";
    } else {
      EXPECT_LT(elapsed_ms(start), 10 * limits.timeouts.send_ms + 2000);
    }
  }
}

// While the command waits for the upload to leave the send queue, the queue
// is looked at often: the command follows the drained upload at once, not
// after some long pause, however far off the stall limit is.
TEST_F(PeerPace, TheNextCommandFollowsTheDrainedUploadPromptly) {
  WireLimits limits = limits_;
  limits.timeouts.send_ms = 10000;
  PacedLink link([](standin::StandinServer& s) { s.read_slowly_after_bytes(1 << 20, 16384, 1); }, limits);
  auto& [peer, view, connection] = link;
  ASSERT_TRUE(connection.connected());
  ASSERT_TRUE(connection.send_submission({folder_.file("p.sys"), solver_input(6 << 20), 1}));
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(connection.command_send_infsche());
  // The upload drains in about a second; a queue looked at only every five
  // seconds would hold the command back that long.
  EXPECT_LT(elapsed_ms(start), 4000);
}

// command_send_addsche: the level comes from the project's settings and its
// restart file.
class Submission : public Upload {
 protected:
  void write_settings(int32_t restart_input, int32_t solver_kind, int32_t flag) {
    SetData data = new_project_set_data();
    data.restart_input = restart_input;
    data.solver_kind = solver_kind;
    data.solver_flags[1] = flag;
    ASSERT_EQ(write_set_file(folder_.file("p.set"), data), 1);
  }
  void write_restart(const char* magic) {
    std::string bytes(4, '\0');
    bytes += magic;
    bytes.resize(16, '\0');
    folder_.write("p.rst", bytes);
  }
};

TEST_F(Submission, LevelFollowsSettingsAndRestartVersion) {
  folder_.write("EXEC.BINP", "input");
  folder_.write("p.sol", "sol");
  folder_.write("p.shl", "shl");
  write_settings(0, 0, 0);
  ASSERT_TRUE(connection_.command_send_addsche(project(), input()));
  write_settings(1, 0, 1);
  write_restart("R1S6.2");
  ASSERT_TRUE(connection_.command_send_addsche(project(), input()));
  write_settings(1, 1, 1);
  write_restart("R2S6.2");
  ASSERT_TRUE(connection_.command_send_addsche(project(), input()));
  write_settings(1, 1, 0);
  ASSERT_TRUE(connection_.command_send_addsche(project(), input()));
  ASSERT_TRUE(server_.wait_until([&] { return server_.uploads().size() == 4; }, 2000));
  std::vector<standin::Upload> uploads = server_.uploads();
  EXPECT_EQ(uploads[0].command, "##$$SVCOMM_ADDSCHE 1");
  EXPECT_EQ(uploads[1].command, "##$$SVCOMM_ADDSCHE 2");
  EXPECT_EQ(uploads[2].command, "##$$SVCOMM_ADDSCHE 3");
  EXPECT_EQ(uploads[3].command, "##$$SVCOMM_ADDSCHE 2");
  EXPECT_TRUE(view_.messages.empty());
}

TEST_F(Submission, RefusalsSendNothing) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string shown;  // "" none
  };
  const Case cases[] = {
      {"no solver input", [] {}, std::string(msg::kReadBinp)},
      {"empty solver input", [&] { folder_.write("EXEC.BINP", ""); }, std::string(msg::kReadBinp)},
      {"no settings", [&] { folder_.write("EXEC.BINP", "in"); }, ""},
      {"restart asked, no file", [&] { write_settings(1, 0, 0); }, ""},
      {"restart unreadable", [&] { folder_.write("p.rst", "short"); }, std::string(msg::kRestartVersionUnknown)},
      {"version 2 for kind 0", [&] { write_restart("R2S6.2"); }, std::string(msg::kRestartVersionMismatch)},
      {"version 1 for kind 1",
       [&] {
         write_settings(1, 1, 0);
         write_restart("R1S6.2");
       },
       std::string(msg::kRestartVersionMismatch)},
  };
  for (const Case& c : cases) {
    view_.messages.clear();
    c.prepare();
    EXPECT_FALSE(connection_.command_send_addsche(project(), input())) << c.name;
    EXPECT_EQ(view_.messages, c.shown.empty() ? Names{} : Names{c.shown}) << c.name;
  }
  EXPECT_EQ(server_.bytes_received(), 0);
  EXPECT_TRUE(connection_.connected());
}

// Result files as a server sends them: displacements, stresses and restart
// with their format's mark.
std::string bdsp(const std::string& body) { return standin::marked_result(".Bdsp", body); }
std::string bstr(const std::string& body) { return standin::marked_result(".Bstr", body); }
std::string rst(const std::string& body) { return standin::marked_result(".rst", body); }

class Download : public WireTest {
 protected:
  void SetUp() override {
    WireTest::SetUp();
    folder_.write("p.sys", "header");
  }
  FinishedEntry job(int32_t id, int32_t kind) {
    return {"127.0.0.1",
            id,
            0,
            kind,
            "p.sys",
            {{".Bdsp", bdsp("D")}, {".Bstr", bstr("S")}, {".rst", rst("R")}, {".sol", "O"}, {".shl", "H"},
             {".log", "log text"}},
            {}};
  }
  std::string project() const { return folder_.file("p.sys"); }
  void put_old_results() {
    folder_.write("p.Bdsp", "old D");
    folder_.write("p.Bstr", "old S");
    folder_.write("p.log", "old log");
  }
  void expect_old_results() {
    EXPECT_EQ(folder_.names(), (Names{"p.Bdsp", "p.Bstr", "p.log", "p.sys"}));
    EXPECT_EQ(read_bytes(folder_.file("p.Bdsp")), "old D");
    EXPECT_EQ(read_bytes(folder_.file("p.Bstr")), "old S");
    EXPECT_EQ(read_bytes(folder_.file("p.log")), "old log");
  }
  // The text of results kept in `folder` because of `reason`, that go in
  // as `when` says.
  static std::string kept_text(const std::string& folder, const std::string& reason,
                               std::string_view when = kKeptPlacedAtNextLookText) {
    return std::string(kResultsKeptText) + "\n" + folder + "\n" + reason + "\n" + std::string(when);
  }
  // The text of results that could not even be kept, left in `folder`,
  // the project's folder refusing with `reason`.
  // The lines that say what came was left, incomplete, in `folder`.
  static std::string left_in(const std::string& folder) {
    return "\n" + std::string(kResultsLeftInText) + "\n" + folder + "\n" + std::string(kResultsIncompleteText);
  }
  // The text of results left in `folder` because `reason` (where and why).
  static std::string left_text(const std::string& folder, const std::string& reason) {
    return std::string(kResultsNotKeptText) + "\n" + reason + "\n" + std::string(kResultsLeftInText) + "\n" +
           folder + "\n" + std::string(kKeptFolderIsYoursText);
  }
  // The one folder beside the project that holds the job's results as the
  // server gave them, kept or left; it goes, and its path is returned.
  std::string take_kept_results() {
    const std::vector<std::string> kept = qv::test::kept_folders(folder_.path());
    if (kept.size() != 1) {
      ADD_FAILURE() << kept.size() << " kept folders";
      return "";
    }
    EXPECT_EQ(qv::test::kept_results_in(kept[0]),
              (qv::test::FileBytes{{"p.Bdsp", bdsp("D")}, {"p.Bstr", bstr("S")}, {"p.log", "log text"}}));
    std::filesystem::remove_all(kept[0]);
    return kept[0];
  }
  // True when the server was asked for results (of job `id` when given).
  bool results_asked(std::optional<int32_t> id = std::nullopt) const {
    const std::string command = "##$$SVCOMM_GETSTK" + (id ? "  " + std::to_string(*id) : "");
    for (const std::string& message : server_.messages())
      if (id ? message == command : message.rfind(command, 0) == 0) return true;
    return false;
  }
};

TEST_F(Download, EachKindWritesItsFilesBesideTheProject) {
  const Names expected[] = {
      {"p.log", "p.sys"},
      {"p.Bdsp", "p.Bstr", "p.log", "p.sys"},
      {"p.Bdsp", "p.Bstr", "p.log", "p.rst", "p.sys"},
      {"p.Bdsp", "p.Bstr", "p.log", "p.rst", "p.shl", "p.sol", "p.sys"},
  };
  for (int32_t kind = 0; kind <= 3; ++kind) {
    qv::test::TempFolder folder;
    folder.write("p.sys", "header");
    server_.add_finished(job(kind + 10, kind));
    ASSERT_TRUE(fetch(kind + 10, folder.file("p.sys"), kind)) << kind;
    EXPECT_EQ(folder.names(), expected[kind]) << kind;
    EXPECT_EQ(read_bytes(folder.file("p.log")), "log text");
  }
  EXPECT_TRUE(connection_.connected());
}

// A result is replaced under the spelling it has on disk; every other
// spelling of it goes with the old one, all or nothing (the new results then
// kept beside them).
TEST_F(Download, OtherSpellingsOfAResultGoWithTheOldOne) {
  struct Case {
    const char* name;
    Names old_names;
    // The journal's, one aside for each old file, one in for each new.
    int renames;
    Names new_names;
  };
  const Case cases[] = {
      {"one other spelling", {"p.BDSP"}, 5, {"p.BDSP", "p.Bstr", "p.log", "p.sys"}},
      {"two other spellings", {"p.BDSP", "p.LOG", "p.Log", "p.bdsp"}, 8, {"p.Bdsp", "p.Bstr", "p.log", "p.sys"}},
      {"the name and others", {"p.BSTR", "p.Bdsp", "p.bdsp", "p.bstr", "p.log"}, 9,
       {"p.Bdsp", "p.Bstr", "p.log", "p.sys"}},
  };
  // Before the commit the set's note takes its name as the set begins and
  // as each of the three files does, then the record and the folder; after
  // it the set goes.
  constexpr int kSetRenames = 6;
  int32_t id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : folder_.names())
      if (name != "p.sys") std::filesystem::remove(folder_.file(name));
    for (const std::string& name : c.old_names) folder_.write(name, "old " + name);
    // The last new file failing to move in puts every old spelling back.
    server_.add_finished(job(++id, 1));
    {
      const qv::test::RenameFault fault(kSetRenames + c.renames, qv::test::RenameFault::Effect::fail);
      EXPECT_FALSE(fetch(id, project(), 1));
    }
    take_kept_results();
    Names old_names = c.old_names;
    old_names.push_back("p.sys");
    EXPECT_EQ(folder_.names(), old_names);
    for (const std::string& name : c.old_names) EXPECT_EQ(read_bytes(folder_.file(name)), "old " + name);
    server_.add_finished(job(++id, 1));
    const qv::test::RenameFault counter(0, qv::test::RenameFault::Effect::fail);
    ASSERT_TRUE(fetch(id, project(), 1));
    EXPECT_EQ(counter.renames(), kSetRenames + c.renames + 1);
    EXPECT_EQ(folder_.names(), c.new_names);
    EXPECT_EQ(read_bytes(folder_.file(c.new_names[0])), bdsp("D"));
  }
}

// Hidden files the user or another program made beside the project,
// shaped like the fetch's own but without the suite's mark, keep their
// bytes.
TEST_F(Download, HiddenFilesWithoutTheSuitesMarkKeepTheirBytes) {
  const qv::test::FileBytes others = qv::test::lookalike_files("p.sys");
  for (const auto& [name, bytes] : others) folder_.write(name, bytes);
  qv::test::FileBytes expected = qv::test::regular_files_in(folder_.path());
  server_.add_finished(job(1, 1));
  ASSERT_TRUE(fetch(1, project(), 1));
  expected.insert({{"p.Bdsp", bdsp("D")}, {"p.Bstr", bstr("S")}, {"p.log", "log text"}});
  EXPECT_EQ(qv::test::regular_files_in(folder_.path()), expected);
}

TEST_F(Download, EmptyLogIsAnEmptyFileButAnEmptyResultFails) {
  FinishedEntry empty_log = job(1, 0);
  empty_log.results[".log"] = "";
  server_.add_finished(empty_log);
  ASSERT_TRUE(fetch(1, project(), 0));
  EXPECT_EQ(read_bytes(folder_.file("p.log")), "");

  folder_.write("p.log", "kept");
  FinishedEntry empty_bdsp = job(2, 1);
  empty_bdsp.results[".Bdsp"] = "";
  server_.add_finished(empty_bdsp);
  EXPECT_FALSE(fetch(2, project(), 1));
  EXPECT_EQ(view_.messages, Names{std::string(msg::kReceiveBdsp)});
  EXPECT_EQ(folder_.names(), (Names{"p.log", "p.sys"}));
  EXPECT_EQ(read_bytes(folder_.file("p.log")), "kept");
  EXPECT_FALSE(connection_.connected());
}

// A download that breaks off at any byte leaves the earlier results as they
// were, and what came of the new ones, each file as far as it got, in a
// folder of its own that the message names: the server may have let go of
// the job. Nothing is left when no byte of a result came.
TEST_F(Download, ADownloadBrokenOffAnywhereLeavesTheEarlierResultsAndWhatCame) {
  const std::pair<std::string, std::string> results[] = {
      {"p.Bdsp", bdsp("D")}, {"p.Bstr", bstr("S")}, {"p.rst", rst("R")}, {"p.log", "log"}};
  const std::string_view shown[] = {msg::kReceiveBdsp, msg::kReceiveBstr, msg::kReceiveRst, msg::kReceiveLog};
  std::string whole;
  for (const auto& [name, bytes] : results) whole += frame(bytes);
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    // What came of each file, and the file the stream broke off in.
    qv::test::FileBytes came;
    std::size_t stage = 0;
    for (std::size_t at = 0; stage < std::size(results); ++stage) {
      const auto& [name, bytes] = results[stage];
      if (cut < at + 8 + bytes.size()) {
        if (cut > at + 8) came[name] = bytes.substr(0, cut - at - 8);
        break;
      }
      came[name] = bytes;
      at += 8 + bytes.size();
    }
    put_old_results();
    view_.messages.clear();
    reply_with("##$$SVCOMM_GETSTK", whole.substr(0, cut), ScriptedReply::Then::close);
    EXPECT_FALSE(fetch(3, project(), 2));
    const std::vector<std::string> left = qv::test::kept_folders(folder_.path());
    ASSERT_EQ(left.size(), came.empty() ? 0u : 1u);
    EXPECT_EQ(view_.messages, Names{std::string(shown[stage]) + (came.empty() ? "" : left_in(left[0]))});
    if (!came.empty()) {
      EXPECT_EQ(qv::test::regular_files_in(left[0]), came);
      std::filesystem::remove_all(left[0]);
    }
    expect_old_results();
    EXPECT_FALSE(connection_.connected());
    connect();
  }
}

TEST_F(Download, BytesBeyondTheLastFileFailTheFetch) {
  reply_with("##$$SVCOMM_GETSTK", frame("log") + frame("extra"));
  EXPECT_FALSE(fetch(3, project(), 0));
  EXPECT_EQ(view_.messages, Names{std::string(msg::kReceiveLog)});
  EXPECT_EQ(folder_.names(), Names{"p.sys"});
  EXPECT_FALSE(connection_.connected());
}

// A ".Bdsp", ".Bstr" or ".rst" must begin with one of its kind's magics, as
// their readers check: a message that is no such file (a stray one of the
// server's, a late end-of-list, the files out of order) shifts nothing into
// the project. The fetch fails with the file's text and drops the
// connection, so the next command starts on a clean stream.
TEST_F(Download, ResultsWithoutTheirMarkAreRefused) {
  struct Case {
    const char* name;
    int32_t kind;
    std::string reply;
    std::string_view shown;
  };
  const std::string old_magics =
      frame(std::string("BDO6.2\0\0D", 9)) + frame(std::string("BSO6.2\0\0S", 9)) +
      frame(std::string("\1\0\0\0R1S6.2\0\0", 12)) + frame("log");
  const Case cases[] = {
      {"a stray message first", 1, frame("stray message") + frame(bdsp("D")) + frame(bstr("S")), msg::kReceiveBdsp},
      {"a late end-of-list first", 1, frame("##$$SVCOMM_SEND") + frame(bdsp("D")) + frame(bstr("S")),
       msg::kReceiveBdsp},
      {"stresses without their mark", 1, frame(bdsp("D")) + frame("S") + frame("log"), msg::kReceiveBstr},
      {"the two results swapped", 1, frame(bstr("S")) + frame(bdsp("D")) + frame("log"), msg::kReceiveBdsp},
      {"a magic cut short", 1, frame("BDS8.0") + frame(bstr("S")) + frame("log"), msg::kReceiveBdsp},
      {"a restart without its mark", 2, frame(bdsp("D")) + frame(bstr("S")) + frame("R") + frame("log"),
       msg::kReceiveRst},
      {"the first versions' magics", 2, old_magics, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_old_results();
    view_.messages.clear();
    reply_with("##$$SVCOMM_GETSTK", c.reply);
    const bool placed = fetch(1, project(), c.kind);
    if (c.shown.empty()) {
      EXPECT_TRUE(placed);
      EXPECT_EQ(read_bytes(folder_.file("p.Bdsp")), std::string("BDO6.2\0\0D", 9));
      EXPECT_TRUE(connection_.connected());
      continue;
    }
    EXPECT_FALSE(placed);
    EXPECT_EQ(view_.messages, Names{std::string(c.shown)});
    expect_old_results();
    EXPECT_FALSE(connection_.connected());
    connect();
  }
}

// A result that cannot be written (a full disk) ends the fetch with every
// earlier result as it was. What came is never removed: it is left as it
// is in a folder of its own, each file holding every byte the disk took,
// and the message names the file and the folder. Every byte is written as
// it comes, so the write fails while the results come, in the last piece
// or before it, and the connection is dropped: the rest is not read.
TEST_F(Download, AFileThatCannotBeWrittenLeavesEveryEarlierResultAndWhatCame) {
  struct Case {
    const char* name;
    std::string log;  // the log the server sends
  };
  // The small files fit under the limit.
  const Case cases[] = {
      {"in the last piece", std::string(3000, 'L')},
      {"on its way", std::string(20000, 'L')},
  };
  constexpr int kLimit = 2000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_old_results();
    view_.messages.clear();
    if (!connection_.connected()) connect();
    reply_with("##$$SVCOMM_GETSTK", frame(bdsp("D")) + frame(bstr("S")) + frame(c.log));
    {
      qv::test::FileSizeLimit limit(kLimit);
      EXPECT_FALSE(fetch(3, project(), 1));
    }
    const std::vector<std::string> left = qv::test::kept_folders(folder_.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(view_.messages, Names{std::string(msg::kReceiveLog) + "\n" + left[0] +
                                    "/p.log: ファイルサイズが大きすぎます" + left_in(left[0])});
    EXPECT_EQ(qv::test::regular_files_in(left[0]),
              (qv::test::FileBytes{{"p.Bdsp", bdsp("D")}, {"p.Bstr", bstr("S")}, {"p.log", c.log.substr(0, kLimit)}}));
    EXPECT_FALSE(connection_.connected());
    std::filesystem::remove_all(left[0]);
    expect_old_results();
  }
}

// The results came whole and the server has let go of the job: a rename
// failing at any step from the set's note to the set's removal loses none
// of them and leaves every old result as it was until the new ones are in.
// A set whose note cannot be begun asks the server for nothing; a note
// that cannot be rewritten as the files come only weakens what a kill
// would leave. A set that could not be made leaves the results in a folder
// of their own; a set made whose commit failed stays kept, the message
// naming the folder, the journal or the file the system refused and that
// they go in at the next look; a set that could not go once in the project
// goes at the next look.
TEST_F(Download, ARenameFailingAtAnyStepLosesNothing) {
  enum class End { not_asked, placed, left, kept, placed_set_stays };
  struct Step {
    const char* what;
    End end;
    std::string failing;  // the file or folder named, relative to the project's folder ("@" the kept folder)
  };
  const Step steps[] = {
      {"the note as the set begins", End::not_asked, ""},
      {"the note at the displacements", End::placed, ""},
      {"the note at the stresses", End::placed, ""},
      {"the note at the log", End::placed, ""},
      {"the record", End::left, "@/" + std::string(kKeptRecordName)},
      {"the set's folder", End::kept, "@"},
      {"the journal", End::kept, ".p.sys.qv~journal"},
      {"the old displacements aside", End::kept, "p.Bdsp"},
      {"the old stresses aside", End::kept, "p.Bstr"},
      {"the old log aside", End::kept, "p.log"},
      {"the new displacements in", End::kept, "p.Bdsp"},
      {"the new stresses in", End::kept, "p.Bstr"},
      {"the new log in", End::kept, "p.log"},
      {"the set's removal", End::placed_set_stays, ""},
  };
  const std::string reason = "入出力エラーが発生しました";
  int32_t id = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    put_old_results();
    view_.messages.clear();
    server_.add_finished(job(++id, 1));
    bool placed = false;
    {
      const qv::test::RenameFault fault(id, qv::test::RenameFault::Effect::fail);
      placed = fetch(id, project(), 1);
    }
    EXPECT_TRUE(connection_.connected());  // the exchange itself ended well
    EXPECT_EQ(placed, step.end == End::placed || step.end == End::placed_set_stays);
    EXPECT_EQ(results_asked(id), step.end != End::not_asked);
    switch (step.end) {
      case End::not_asked:
        ASSERT_EQ(view_.messages.size(), 1u);
        EXPECT_EQ(view_.messages[0].rfind(std::string(msg::kReceiveBdsp) + "\n" + folder_.path() + ": " + reason, 0),
                  0u);
        expect_old_results();
        break;
      case End::placed:
      case End::placed_set_stays:
        EXPECT_TRUE(view_.messages.empty());
        EXPECT_EQ(qv::test::kept_folders(folder_.path()).size(), step.end == End::placed ? 0u : 1u);
        EXPECT_EQ(read_bytes(folder_.file("p.Bdsp")), bdsp("D"));
        kept_.place(project(), view_.language);
        EXPECT_EQ(folder_.names(), (Names{"p.Bdsp", "p.Bstr", "p.log", "p.sys"}));
        break;
      case End::left:
      case End::kept: {
        const std::string kept = take_kept_results();
        std::string failing = step.failing;
        if (failing.front() == '@') failing.replace(0, 1, kept);
        else failing = folder_.file(failing);
        EXPECT_EQ(view_.messages, Names{step.end == End::left ? left_text(kept, failing + ": " + reason)
                                                              : kept_text(kept, failing + ": " + reason)});
        expect_old_results();
        break;
      }
    }
  }
  // With no fault the same fetch replaces all three.
  put_old_results();
  server_.add_finished(job(++id, 1));
  const qv::test::RenameFault counter(0, qv::test::RenameFault::Effect::fail);
  ASSERT_TRUE(fetch(id, project(), 1));
  EXPECT_EQ(counter.renames(), static_cast<int>(std::size(steps)));
  EXPECT_EQ(read_bytes(folder_.file("p.Bstr")), bstr("S"));
}

// A disk that refuses a sync at any step of the keep, or of the placing
// after it: nothing is deleted, and the results that came are in one place
// only, whole: in the project, in a set that goes in at a later look, or
// left in a folder of their own.
TEST_F(Download, ASyncFailingAtAnyStepLosesNothing) {
  std::size_t syncs = 0;
  {
    server_.add_finished(job(1, 1));
    const qv::test::SyncFault counter;
    ASSERT_TRUE(fetch(1, project(), 1));
    syncs = counter.synced().size();
  }
  ASSERT_GT(syncs, 5u);
  for (std::size_t n = 1; n <= syncs; ++n) {
    SCOPED_TRACE(n);
    put_old_results();
    view_.messages.clear();
    server_.add_finished(job(static_cast<int32_t>(n) + 1, 1));
    bool placed = false;
    {
      const qv::test::SyncFault fault(static_cast<int>(n));
      placed = fetch(static_cast<int32_t>(n) + 1, project(), 1);
    }
    // A set made is put in by the next look, the folder synced or not.
    kept_.place(project(), view_.language);
    if (placed || qv::test::kept_folders(folder_.path()).empty()) {
      EXPECT_EQ(folder_.names(), (Names{"p.Bdsp", "p.Bstr", "p.log", "p.sys"}));
      EXPECT_EQ(read_bytes(folder_.file("p.Bdsp")), bdsp("D"));
      EXPECT_EQ(read_bytes(folder_.file("p.Bstr")), bstr("S"));
      EXPECT_EQ(read_bytes(folder_.file("p.log")), "log text");
      continue;
    }
    EXPECT_EQ(view_.messages.size(), 1u);
    take_kept_results();
    expect_old_results();
  }
}

// The project's files are settled before the server is asked for results.
// When that cannot be done (a journal that cannot be read, or one that a
// running commit holds), the fetch stops with a text naming the cause, asks
// the server for nothing and keeps the connection: the job stays there.
TEST_F(Download, AProjectThatCannotBeSettledIsNotFetched) {
  const std::string journal = file_group_journal(project());
  const std::string stays = "\n" + std::string(msg::kResultsStayOnServer);
  struct Case {
    const char* name;
    bool held;  // a running commit holds the journal
    std::string head;
  };
  const Case cases[] = {
      {"an unreadable journal", false, std::string(kProjectWriteUnsettledText) + "\n" + journal},
      {"a commit running", true, std::string(kProjectWrittenNowText) + "\n" + project()},
  };
  server_.add_finished(job(1, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_old_results();
    folder_.write(split_path(journal).second, "");
    std::optional<HeldFile> committer;
    if (c.held) committer.emplace(HeldFile::take(journal));
    view_.messages.clear();
    EXPECT_FALSE(fetch(1, project(), 1, {50, sleep_ms}));
    ASSERT_EQ(view_.messages.size(), 1u);
    const std::string& shown = view_.messages[0];
    EXPECT_EQ(shown.substr(0, c.head.size()), c.head);
    EXPECT_EQ(shown.substr(shown.size() - stays.size()), stays);
    EXPECT_FALSE(results_asked());
    EXPECT_EQ(server_.finished().size(), 1u);
    EXPECT_TRUE(connection_.connected());
    std::filesystem::remove(journal);
    expect_old_results();
  }
}

// Another program writing the project when the fetch settles it is waited
// for before the server is asked; one that begins after the settle and holds
// the project while the results come in, before they are put in place. Once
// its write ends, the results go in. One that outlasts the wait at the end
// leaves the earlier results whole, and the new ones are kept beside them
// with that write named as the reason, never the system's "busy".
TEST_F(Download, AnotherProgramsWriteMetByTheFetchIsWaitedFor) {
  int32_t id = 0;
  for (const qv::test::OtherCommitCase& c : qv::test::kOtherCommitCases) {
    SCOPED_TRACE(c.what);
    const bool ends = c.ends();
    put_old_results();
    view_.messages.clear();
    server_.add_finished(job(++id, 1));
    qv::test::OtherCommit other(project());
    const auto begin_other = [&] { ASSERT_TRUE(other.begin()); };
    if (c.before_settle) begin_other();
    {
      ResultStaging results(view_, kept_, project(), 1, model_stamp(project()), other.wait(c.limit_ms(), c.ends_at));
      ASSERT_TRUE(results.ready());
      if (!c.before_settle) begin_other();
      EXPECT_EQ(connection_.command_send_getstk(id, results), ends);
    }
    EXPECT_GT(other.pauses(), 0);
    EXPECT_TRUE(connection_.connected());
    if (ends) {
      EXPECT_TRUE(view_.messages.empty());
      EXPECT_EQ(read_bytes(folder_.file("p.Bdsp")), bdsp("D"));
      EXPECT_EQ(read_bytes(folder_.file("p.log")), "log text");
    } else {
      EXPECT_TRUE(other.running());
      other.end();
      const std::string kept = take_kept_results();
      EXPECT_EQ(view_.messages, Names{kept_text(kept, std::string(kProjectWrittenNowText), kKeptPlacedLaterText)});
      expect_old_results();
    }
  }
}

TEST_F(Download, LargeResultArrivesWhole) {
  FinishedEntry big = job(4, 1);
  big.generated_results[".log"] = (10 << 20) + 3;
  server_.add_finished(big);
  ASSERT_TRUE(fetch(4, project(), 1));
  std::string bytes = read_bytes(folder_.file("p.log"));
  ASSERT_EQ(bytes.size(), (10u << 20) + 3);
  for (std::size_t i = 0; i < bytes.size(); i += 4099) ASSERT_EQ(bytes[i], standin::pattern_byte(i)) << i;
  EXPECT_EQ(bytes.back(), standin::pattern_byte(static_cast<int64_t>(bytes.size()) - 1));
}

TEST_F(Download, ResultLargerThanTheCapIsRefused) {
  WireLimits limits = test::fast_limits();
  limits.max_file_message = 1000;
  test::RecordingView view;
  RelayConnection capped(view, limits);
  connection_.disconnect();
  capped.set_server("127.0.0.1", server_.port());
  capped.connect_server();
  ASSERT_TRUE(capped.connected());
  reply_with("##$$SVCOMM_GETSTK", frame(std::string(1001, 'x')) + frame(bstr("S")) + frame("log"));
  EXPECT_FALSE(test::fetch_results(capped, view, kept_, 5, project(), 1));
  EXPECT_EQ(view.messages, Names{std::string(msg::kReceiveBdsp)});
  EXPECT_EQ(folder_.names(), Names{"p.sys"});
}

TEST_F(Download, UploadedFilesRoundTrip) {
  std::string content(3 << 20, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 2654435761u >> 13);
  std::string input = folder_.write("EXEC.BINP", content);
  server_.auto_finish(0, 1);
  ASSERT_TRUE(connection_.send_submission({project(), input, 1}));
  ASSERT_TRUE(server_.wait_until([&] { return server_.finished().size() == 1; }, 2000));
  ASSERT_EQ(server_.uploads()[0].files[0], content);
  ASSERT_TRUE(connection_.command_send_infstk());
  EXPECT_EQ(view_.finished[0], "No.1 --- from 127.0.0.1 1 0 1");
  EXPECT_EQ(view_.finished[1], project());
  ASSERT_TRUE(fetch(1, project(), 1));
  EXPECT_EQ(read_bytes(folder_.file("p.Bdsp")), bdsp("result .Bdsp of job 1"));
}

}  // namespace
}  // namespace qv::relayjob
