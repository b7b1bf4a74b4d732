// Sets of received results: the note a set keeps while its results come,
// what a maker that stops or dies leaves of it, and what the next look
// makes of that: a set whole by its note is made, durable first, and
// found; one cut short is left to the user with every received byte; one
// whose results lack their marks goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "kept_fixture.h"
#include "platform/last_error.h"
#include "project/kept/kept_note.h"
#include "project/magics.h"
#include "support/child_run.h"
#include "support/sync_fault.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::AnalysedProject;
using test::FileBytes;
using test::kept_folders;
using test::kKeptTime;
using test::regular_files_in;

std::string marked(const char* magic, const std::string& body) {
  return std::string(magic) + std::string(8 - std::strlen(magic), '\0') + body;
}

// The results a job brings, as they come.
const FileBytes kCame = {
    {"p.Bdsp", marked(kBdspMagicV2, "displacements")}, {"p.Bstr", marked(kBstrMagicV2, "S")}, {"p.log", "log"}};
const std::string_view kExtensions[] = {kExtBdsp, kExtBstr, kExtLog};

ReceivedResults received_by(const AnalysedProject& p) {
  return {{std::begin(kExtensions), std::end(kExtensions)}, model_stamp(p.sys), {true, -1}};
}

std::string name_of(std::string_view extension) { return "p" + std::string(extension); }

// Receives the result of `extension` into `set` as a download does: its
// size noted, then its first `count` bytes written.
void receive(KeptSetWriter& set, std::string_view extension, std::size_t count = std::string::npos) {
  const std::string& bytes = kCame.at(name_of(extension));
  ASSERT_TRUE(set.note_size(extension, static_cast<int64_t>(bytes.size())));
  std::ofstream(set.file_path(extension), std::ios::binary | std::ios::app) << bytes.substr(0, count);
}

// Begins the files of every result, as a download does before it asks.
void begin_files(KeptSetWriter& set) {
  for (std::string_view extension : kExtensions) std::ofstream(set.file_path(extension), std::ios::binary);
}

std::string hidden_folder_of(KeptSetWriter& set) { return fs::path(set.file_path(kExtLog)).parent_path().string(); }

// The names beside the project that are not its own files.
std::vector<std::string> beside_the_project(const AnalysedProject& p) {
  std::vector<std::string> names;
  for (const std::string& name : p.folder.names())
    if (name.rfind(p.stem + ".", 0) != 0) names.push_back(name);
  return names;
}

// A maker that begins a set of received results for `p`, does `work` with
// it and dies holding it.
void left_by_a_dead_maker(const AnalysedProject& p, const std::function<void(KeptSetWriter&)>& work) {
  const int status = test::run_in_child([&] {
    KeptSetWriter set(p.sys, kKeptTime, received_by(p));
    if (!set.is_open()) return 1;
    begin_files(set);
    work(set);
    ::_exit(0);
  });
  ASSERT_TRUE(test::exited_with(status, 0));
}

TEST(KeptReceived, TheNoteSaysWhatTheRecordWillAndEachSizeBeforeItsBytes) {
  const AnalysedProject p;
  p.folder.write("p.Bdsp", "older D");
  KeptSetWriter set(p.sys, kKeptTime, received_by(p));
  ASSERT_TRUE(set.is_open()) << last_error();
  const std::string note_path = hidden_folder_of(set) + "/" + std::string(kKeptNoteName);
  std::optional<KeptNote> note = read_kept_note(note_path);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->project_name, "p.sys");
  EXPECT_EQ(note->model, model_stamp(p.sys));
  EXPECT_EQ(note->after, (AfterPlacing{true, -1}));
  EXPECT_EQ(note->held, held_results(p.sys));
  EXPECT_EQ(note->files, (std::vector<KeptRecord::File>{{0, -1}, {1, -1}, {5, -1}}));
  {
    // Noted without waiting for the disk.
    const test::SyncFault syncs;
    receive(set, kExtBstr);
    EXPECT_TRUE(syncs.synced().empty());
  }
  note = read_kept_note(note_path);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->files[1].size, static_cast<int64_t>(kCame.at("p.Bstr").size()));
  EXPECT_EQ(note->files[0].size, -1);

  receive(set, kExtBdsp);
  receive(set, kExtLog);
  const std::optional<std::string> kept = set.commit(note->model, note->after);
  ASSERT_TRUE(kept) << last_error();
  // The record says what the note did; the note is gone.
  FileBytes files = regular_files_in(*kept);
  EXPECT_EQ(files.erase(std::string(kKeptRecordName)), 1u);
  EXPECT_EQ(files, kCame);
  EXPECT_EQ(set.record().model, note->model);
}

// A maker that stops before its set is made never takes a received byte
// with it: given up without a word (its writer destroyed), what came stays
// hidden for the next look; left to the user, only what holds no received
// byte goes; dropped, as no results, everything goes.
TEST(KeptReceived, AMakerThatStopsLeavesEveryReceivedByte) {
  struct Case {
    const char* what;
    std::function<void(KeptSetWriter&)> receive;
    std::function<std::optional<std::string>(KeptSetWriter&)> stop;
    bool hidden_stays;
    FileBytes left;  // in a visible folder
  };
  const auto give_up = [](KeptSetWriter&) { return std::optional<std::string>(); };
  const auto leave = [](KeptSetWriter& set) { return set.leave_received(); };
  const auto some_came = [](KeptSetWriter& set) {
    receive(set, kExtBdsp);
    receive(set, kExtBstr, 3);
  };
  const Case cases[] = {
      {"nothing came, given up", [](KeptSetWriter&) {}, give_up, false, {}},
      {"some came, given up", some_came, give_up, true, {}},
      {"nothing came, left", [](KeptSetWriter&) {}, leave, false, {}},
      {"some came, left", some_came, leave, false,
       {{"p.Bdsp", kCame.at("p.Bdsp")}, {"p.Bstr", kCame.at("p.Bstr").substr(0, 3)}}},
      {"some came, dropped", some_came,
       [](KeptSetWriter& set) {
         set.drop();
         return std::optional<std::string>();
       },
       false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AnalysedProject p;
    std::optional<std::string> left;
    std::string hidden;
    {
      KeptSetWriter set(p.sys, kKeptTime, received_by(p));
      ASSERT_TRUE(set.is_open());
      begin_files(set);
      hidden = hidden_folder_of(set);
      c.receive(set);
      left = c.stop(set);
    }
    const std::vector<std::string> visible = kept_folders(p.folder.path());
    ASSERT_EQ(visible.size(), c.left.empty() ? 0u : 1u);
    EXPECT_EQ(left.value_or(""), c.left.empty() ? "" : visible[0]);
    if (!c.left.empty()) {
      EXPECT_EQ(regular_files_in(visible[0]), c.left);
    }
    EXPECT_EQ(fs::exists(hidden), c.hidden_stays);
    if (c.hidden_stays) {
      EXPECT_TRUE(read_kept_note(hidden + "/" + std::string(kKeptNoteName)));
    }
    EXPECT_EQ(beside_the_project(p).size(), visible.size() + (c.hidden_stays ? 1u : 0u));
  }
}

// What a maker that died left hidden: whole by its note, the set is made
// and found; cut short (or of a note that cannot be trusted), what came is
// left to the user by a look that can say so, and stays as it is for one
// that cannot; nothing came, or no results of their kind, it goes.
TEST(KeptReceived, ALookMakesASetADeadMakerLeftWholeAndLeavesTheRestToTheUser) {
  enum class End { made, cut_short, gone };
  struct Case {
    const char* what;
    std::function<void(KeptSetWriter&)> work;
    End end;
    FileBytes left = {};  // cut short: what is left to the user
  };
  const auto receive_all = [](KeptSetWriter& set) {
    for (std::string_view extension : kExtensions) receive(set, extension);
  };
  const auto note_of = [](KeptSetWriter& set) { return hidden_folder_of(set) + "/" + std::string(kKeptNoteName); };
  const FileBytes all_but_the_log = {{"p.Bdsp", kCame.at("p.Bdsp")}, {"p.Bstr", kCame.at("p.Bstr")}};
  const Case cases[] = {
      {"every result whole", receive_all, End::made},
      {"the last byte missing",
       [](KeptSetWriter& set) {
         receive(set, kExtBdsp);
         receive(set, kExtBstr);
         receive(set, kExtLog, 2);
       },
       End::cut_short, {{"p.Bdsp", kCame.at("p.Bdsp")}, {"p.Bstr", kCame.at("p.Bstr")}, {"p.log", "lo"}}},
      {"the log not begun",
       [](KeptSetWriter& set) {
         receive(set, kExtBdsp);
         receive(set, kExtBstr);
       },
       End::cut_short, all_but_the_log},
      {"the note lost",
       [&](KeptSetWriter& set) {
         receive_all(set);
         fs::remove(note_of(set));
       },
       End::cut_short, kCame},
      {"a note of another project",
       [&](KeptSetWriter& set) {
         receive_all(set);
         KeptNote note = *read_kept_note(note_of(set));
         note.project_name = "q.sys";
         ASSERT_TRUE(write_kept_note(note_of(set), note));
       },
       End::cut_short, kCame},
      {"a result with bytes the note does not name",
       [&](KeptSetWriter& set) {
         receive_all(set);
         std::ofstream(hidden_folder_of(set) + "/p.rst", std::ios::binary) << "R";
       },
       End::cut_short, [] {
         FileBytes all = kCame;
         all["p.rst"] = "R";
         return all;
       }()},
      {"nothing came", [](KeptSetWriter&) {}, End::gone},
      {"results without their mark",
       [](KeptSetWriter& set) {
         receive(set, kExtBstr);
         receive(set, kExtLog);
         ASSERT_TRUE(set.note_size(kExtBdsp, 5));
         std::ofstream(set.file_path(kExtBdsp), std::ios::binary) << "stray";
       },
       End::gone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AnalysedProject p;
    left_by_a_dead_maker(p, c.work);
    const std::vector<std::string> hidden = beside_the_project(p);
    ASSERT_EQ(hidden.size(), 1u);
    const FileBytes hidden_files = regular_files_in(p.folder.file(hidden[0]));

    // A look that cannot tell the user leaves a set cut short as it is.
    UnmadeSets unmade;
    if (c.end == End::cut_short) {
      EXPECT_TRUE(find_kept_results(p.sys, FolderNames(p.folder.path())).empty());
      EXPECT_EQ(regular_files_in(p.folder.file(hidden[0])), hidden_files);
    }
    const std::vector<KeptResults> sets = find_kept_results(p.sys, FolderNames(p.folder.path()), &unmade);
    EXPECT_TRUE(unmade.unfinished.empty());
    const std::vector<std::string> visible = kept_folders(p.folder.path());
    EXPECT_EQ(beside_the_project(p).size(), visible.size());
    switch (c.end) {
      case End::made: {
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(visible, std::vector<std::string>{p.folder.file("p_kept_20240131_090500")});
        EXPECT_EQ(test::kept_results_in(visible[0]), kCame);
        EXPECT_EQ(sets[0].record, *read_kept_record(visible[0] + "/" + std::string(kKeptRecordName)));
        EXPECT_EQ(sets[0].record.model, model_stamp(p.sys));
        EXPECT_EQ(sets[0].record.after, (AfterPlacing{true, -1}));
        EXPECT_TRUE(unmade.cut_short.empty());
        EXPECT_EQ(p.place(sets[0]).placing, Placing::placed);
        EXPECT_EQ(test::read_bytes(p.file(".Bdsp")), kCame.at("p.Bdsp"));
        break;
      }
      case End::cut_short:
        EXPECT_TRUE(sets.empty());
        ASSERT_EQ(visible.size(), 1u);
        EXPECT_EQ(unmade.cut_short, visible);
        EXPECT_EQ(regular_files_in(visible[0]), c.left);
        // The user's now: no later look touches it or says more.
        unmade = {};
        EXPECT_TRUE(find_kept_results(p.sys, FolderNames(p.folder.path()), &unmade).empty());
        EXPECT_TRUE(unmade.cut_short.empty());
        EXPECT_EQ(regular_files_in(visible[0]), c.left);
        break;
      case End::gone:
        EXPECT_TRUE(sets.empty());
        EXPECT_TRUE(unmade.cut_short.empty());
        EXPECT_TRUE(visible.empty());
        break;
    }
  }
}

// A set whose maker died once every byte was there is made durable before
// it takes its visible name: each result, the record and the folder
// synced, in that order. A sync that fails leaves it hidden and whole, the
// file or folder named, until a look can make it.
TEST(KeptReceived, ASetMadeByALookIsDurableBeforeItIsShown) {
  std::vector<std::string> durable;  // what a look syncs, in order
  {
    const AnalysedProject p;
    left_by_a_dead_maker(p, [](KeptSetWriter& set) {
      for (std::string_view extension : kExtensions) receive(set, extension);
    });
    const std::string hidden = fs::canonical(p.folder.file(beside_the_project(p)[0])).string();
    const test::SyncFault syncs;
    ASSERT_EQ(p.sets().size(), 1u);
    durable = syncs.synced();
    ASSERT_EQ(durable.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(durable[i], hidden + "/" + name_of(kExtensions[i]));
    // The record's temporary file, the set's folder, then the project's
    // once the set has its name.
    EXPECT_EQ(durable[3].rfind(hidden + "/." + std::string(kKeptRecordName) + ".qv~", 0), 0u) << durable[3];
    EXPECT_EQ(durable[4], hidden);
    EXPECT_EQ(durable[5], fs::canonical(p.folder.path()).string());
  }
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const AnalysedProject p;
    left_by_a_dead_maker(p, [](KeptSetWriter& set) {
      for (std::string_view extension : kExtensions) receive(set, extension);
    });
    const std::string hidden = p.folder.file(beside_the_project(p)[0]);
    UnmadeSets unmade;
    {
      const test::SyncFault fault(n);
      EXPECT_TRUE(find_kept_results(p.sys, FolderNames(p.folder.path()), &unmade).empty());
    }
    ASSERT_EQ(unmade.unfinished.size(), 1u);
    EXPECT_EQ(unmade.unfinished[0].folder, hidden);
    const std::string& where = unmade.unfinished[0].where;
    EXPECT_EQ(where, n <= 3 ? hidden + "/" + name_of(kExtensions[n - 1])
                     : n == 4 ? hidden + "/" + std::string(kKeptRecordName)
                              : hidden);
    EXPECT_EQ(unmade.unfinished[0].error_number, EIO);
    EXPECT_TRUE(kept_folders(p.folder.path()).empty());
    EXPECT_EQ(test::kept_results_in(hidden).count("p.Bdsp"), 1u);
    // The next look makes it.
    EXPECT_EQ(p.sets().size(), 1u);
    EXPECT_EQ(test::kept_results_in(kept_folders(p.folder.path()).at(0)), kCame);
  }
}

}  // namespace
}  // namespace qv
