// The models of the projects submitted, kept in the work folder: each paired
// with its job once the server's lists show it, gone with the job, and the
// file read as outside input.
#include "relayjob/submission_stamps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "support/fixture_builder.h"
#include "support/sync_fault.h"
#include "support/temp_folder.h"

namespace qv::relayjob {
namespace {

using qv::test::read_bytes;
using qv::test::TempFolder;
using Notes = std::vector<SubmissionStamp>;
using Jobs = std::vector<ListedJob>;

// A stamp that differs from the others by `n`: one file of each kind
// present or absent, the header's digest known, the settings' not.
ModelStamp stamp(int n) {
  ModelStamp model;
  for (std::size_t i = 0; i < model.files.size(); ++i)
    if ((n + static_cast<int>(i)) % 3 != 0)
      model.files[i] = FileIdentity{static_cast<uint64_t>(n), 100 + i, static_cast<int64_t>(n * 7 + i), n * 1000 + 3};
  model.header = 0xABCDEF00u + static_cast<uint64_t>(n);
  return model;
}

const std::string a = "/projects/a/a.sys";
const std::string b = "/projects/b/b.sys";

class Stamps : public ::testing::Test {
 protected:
  std::string file() const { return work_.file(kSubmissionStampsName); }
  // The notes the file holds now.
  Notes on_disk() const { return read_submission_stamps(file()).value_or(Notes{{"/unreadable", {}}}); }
  TempFolder work_;
};

// A note learns its job's id from the lists, is found by it, and goes with
// it; a client started anew finds the notes as they were, paired or not.
// The ids a connection's lists showed bound the jobs of the notes made on
// it; a new connection starts without.
TEST_F(Stamps, ANoteIsPairedWithItsJobAndEndsWithIt) {
  {
    SubmissionStamps stamps(file());
    ASSERT_TRUE(stamps.note(a, stamp(1)));
    ASSERT_TRUE(stamps.note(b, stamp(2)));
    stamps.pair({{4, a}, {5, b}, {3, "/projects/c/c.sys"}});
    ASSERT_TRUE(stamps.note(a, stamp(3)));
    ASSERT_TRUE(stamps.note(b, stamp(4)));
    stamps.withdraw_newest(b);  // it never went out
  }
  SubmissionStamps restarted(file());
  const Notes expected = {
      {a, stamp(1), 4, std::nullopt}, {b, stamp(2), 5, std::nullopt}, {a, stamp(3), std::nullopt, 5}};
  EXPECT_EQ(restarted.stamps(), expected);
  EXPECT_EQ(restarted.model_of({4, a}), stamp(1));
  EXPECT_FALSE(restarted.model_of({4, b}));  // the id under another path is another job
  EXPECT_FALSE(restarted.model_of({6, a}));  // not paired yet

  restarted.pair({{4, a}, {5, b}, {6, a}});
  EXPECT_EQ(restarted.model_of({6, a}), stamp(3));
  restarted.end(4);
  restarted.end(4);  // gone already: nothing happens
  EXPECT_EQ(on_disk(), (Notes{{b, stamp(2), 5, std::nullopt}, {a, stamp(3), 6, 5}}));

  // On this connection the lists showed up to 6: a job of 2 is older than a
  // note made now. On a new one they showed nothing yet.
  ASSERT_TRUE(restarted.note(b, stamp(5)));
  restarted.pair({{5, b}, {6, a}, {2, b}});
  EXPECT_EQ(on_disk(), (Notes{{b, stamp(2), 5, std::nullopt}, {a, stamp(3), 6, 5}}));
  restarted.begin_connection();
  ASSERT_TRUE(restarted.note(b, stamp(5)));
  restarted.pair({{5, b}, {6, a}, {2, b}});
  EXPECT_EQ(on_disk(), (Notes{{b, stamp(2), 5, std::nullopt}, {a, stamp(3), 6, 5}, {b, stamp(5), 2, std::nullopt}}));
}

// The unpaired notes of a path take the new ids of that path, oldest first,
// only when they match one to one; otherwise which job is whose cannot be
// told, and they go. Paired notes stay while their job shows under their
// path.
TEST_F(Stamps, NotesArePairedOnlyWhereTheirJobsAreCertain) {
  struct Case {
    const char* name;
    Notes notes;
    Jobs listed;
    Notes after;
  };
  const std::nullopt_t none = std::nullopt;
  const Case cases[] = {
      {"one note, its job", {{a, stamp(1), none, none}}, {{5, a}}, {{a, stamp(1), 5, none}}},
      {"two notes of a path take its ids in order",
       {{a, stamp(1), none, none}, {b, stamp(2), none, none}, {a, stamp(3), none, none}},
       {{9, a}, {8, b}, {7, a}},
       {{a, stamp(1), 7, none}, {b, stamp(2), 8, none}, {a, stamp(3), 9, none}}},
      {"the same job in both lists", {{a, stamp(1), none, none}}, {{5, a}, {5, a}}, {{a, stamp(1), 5, none}}},
      {"a job missing: either note's", {{a, stamp(1), none, none}, {a, stamp(2), none, none}}, {{6, a}}, {}},
      {"a job more than noted", {{a, stamp(1), none, none}}, {{5, a}, {6, a}}, {}},
      {"a job older than the notes is none of theirs",
       {{a, stamp(1), none, 5}, {a, stamp(2), none, 5}},
       {{4, a}, {5, a}, {6, a}, {7, a}},
       {{a, stamp(1), 6, 5}, {a, stamp(2), 7, 5}}},
      {"an id not newer than its own note's bound",
       {{a, stamp(1), none, 2}, {a, stamp(2), none, 8}},
       {{3, a}, {7, a}},
       {}},
      {"an id under two paths", {{a, stamp(1), none, none}, {b, stamp(2), none, none}}, {{4, a}, {4, b}}, {}},
      {"a paired note's job gone", {{a, stamp(1), 3, none}}, {}, {}},
      {"a paired note's id under another path", {{a, stamp(1), 3, none}}, {{3, b}}, {}},
      {"a paired note stays, a new one takes the next id",
       {{a, stamp(1), 3, none}, {a, stamp(2), none, 3}},
       {{3, a}, {4, a}},
       {{a, stamp(1), 3, none}, {a, stamp(2), 4, 3}}},
      {"a paired id is taken by no other note",
       {{a, stamp(1), 3, none}, {a, stamp(2), none, none}},
       {{3, a}},
       {{a, stamp(1), 3, none}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(write_submission_stamps(file(), c.notes)) << c.name;
    SubmissionStamps stamps(file());
    stamps.pair(c.listed);
    EXPECT_EQ(stamps.stamps(), c.after) << c.name;
    EXPECT_EQ(on_disk(), c.after) << c.name;
  }
}

// Stopping ends what the server drops: one job's note, or every note but
// those of the jobs it finished (the unpaired among them).
TEST_F(Stamps, StopsEndTheNotesOfTheJobsDropped) {
  const Notes notes = {{a, stamp(1), 3, std::nullopt}, {b, stamp(2), 4, std::nullopt}, {a, stamp(3), 5, 4},
                       {b, stamp(4), std::nullopt, 5}};
  ASSERT_TRUE(write_submission_stamps(file(), notes));
  SubmissionStamps stamps(file());
  stamps.end(4);
  EXPECT_EQ(on_disk(), (Notes{notes[0], notes[2], notes[3]}));
  stamps.end_all_but({3, 9});
  EXPECT_EQ(on_disk(), Notes{notes[0]});
}

// A note is on the disk before it is used: the file replaced whole and
// synced, then its folder. A file that cannot be written keeps its old
// notes; the new one is kept for this run alone.
TEST_F(Stamps, ANoteIsSyncedOrKeptForThisRunAlone) {
  {
    const qv::test::SyncFault syncs;
    SubmissionStamps stamps(file());
    ASSERT_TRUE(stamps.note(a, stamp(1)));
    ASSERT_EQ(syncs.synced().size(), 2u);
    EXPECT_EQ(syncs.synced().back(), work_.path());
  }
  const std::string written = read_bytes(file());
  {
    const qv::test::SyncFault failing(1);  // the new file's own sync
    SubmissionStamps stamps(file());
    EXPECT_TRUE(stamps.note(b, stamp(2)));
    EXPECT_EQ(read_bytes(file()), written);
    stamps.pair({{1, a}, {2, b}});
    EXPECT_EQ(stamps.model_of({2, b}), stamp(2));
  }
  SubmissionStamps nowhere(work_.file("gone/" + std::string(kSubmissionStampsName)));
  EXPECT_TRUE(nowhere.note(a, stamp(1)));
  nowhere.pair({{1, a}});
  EXPECT_EQ(nowhere.model_of({1, a}), stamp(1));
}

// A full file takes no further note: dropping an earlier one would leave
// its job without its model.
TEST_F(Stamps, AFullFileTakesNoMore) {
  Notes full;
  for (int32_t id = 1; id <= kMostSubmissionStamps; ++id) full.push_back({a, stamp(1), id, std::nullopt});
  ASSERT_TRUE(write_submission_stamps(file(), full));
  const std::string before = read_bytes(file());
  SubmissionStamps stamps(file());
  EXPECT_FALSE(stamps.note(b, stamp(2)));
  EXPECT_EQ(read_bytes(file()), before);
  stamps.end(1);
  EXPECT_TRUE(stamps.note(b, stamp(2)));
}

// The file's layout: magic, count, then each note's path, model and ids.
constexpr std::size_t kCountAt = 8;
constexpr std::size_t kFirstPathAt = kCountAt + 4;
constexpr std::size_t kFirstModelAt = kFirstPathAt + 4 + 17;  // "/projects/a/a.sys"
// A model file: its identity (int32 presence flag, then four int64) and its
// digest (int32 presence flag, int64).
constexpr std::size_t kIdentityBytes = 4 + 4 * 8;
constexpr std::size_t kModelFileBytes = kIdentityBytes + 4 + 8;
// A model stamp: the model files, then two digests, each an int32 presence
// flag and an int64.
constexpr std::size_t kModelBytes = kModelExtensions.size() * kModelFileBytes + 2 * (4 + 8);
constexpr std::size_t kFirstJobAt = kFirstModelAt + kModelBytes;
constexpr std::size_t kFirstBoundAt = kFirstJobAt + 8;
constexpr std::size_t kNoteBytes = kFirstBoundAt + 8 - kFirstPathAt;

void put_i32(std::string& bytes, std::size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }

// The file is read as outside input: whole and well formed, or not at all.
TEST_F(Stamps, AFileNotWholeOrNotWellFormedIsRefusedWhole) {
  // Paths of one length: the second note begins kNoteBytes after the first.
  const Notes good_notes = {{a, stamp(1), 7, 3}, {"/projects/b/c.sys", stamp(2), std::nullopt, 5}};
  ASSERT_TRUE(write_submission_stamps(file(), good_notes));
  const std::string good = read_bytes(file());
  ASSERT_EQ(good.size(), kFirstPathAt + 2 * kNoteBytes);
  ASSERT_EQ(read_submission_stamps(file()), good_notes);
  for (std::size_t size = 0; size < good.size(); ++size) {
    work_.write(kSubmissionStampsName, good.substr(0, size));
    EXPECT_FALSE(read_submission_stamps(file())) << size;
  }
  // stamp(1) has the identity of its first file present, of its third absent.
  const std::size_t present_identity = kFirstModelAt;
  const std::size_t absent_identity = kFirstModelAt + 2 * kModelFileBytes;
  const std::size_t second_job = kFirstJobAt + kNoteBytes;
  struct Case {
    const char* name;
    std::function<void(std::string&)> spoil;
  };
  const Case cases[] = {
      {"a byte left over", [](std::string& b) { b += '\0'; }},
      {"another magic", [](std::string& b) { b[7] = 'X'; }},
      {"a negative count", [](std::string& b) { put_i32(b, kCountAt, -1); }},
      {"a count over the most", [](std::string& b) { put_i32(b, kCountAt, kMostSubmissionStamps + 1); }},
      {"a count over the bytes left", [](std::string& b) { put_i32(b, kCountAt, kMostSubmissionStamps); }},
      {"a count over the notes there", [](std::string& b) { put_i32(b, kCountAt, 3); }},
      {"a count under the notes there", [](std::string& b) { put_i32(b, kCountAt, 1); }},
      {"an empty path", [](std::string& b) { put_i32(b, kFirstPathAt, 0); }},
      {"a path longer than the file", [](std::string& b) { put_i32(b, kFirstPathAt, 1 << 30); }},
      {"a relative path", [](std::string& b) { b[kFirstPathAt + 4] = 'p'; }},
      {"a NUL in the path", [](std::string& b) { b[kFirstPathAt + 4 + 3] = '\0'; }},
      {"a presence flag of 2", [=](std::string& b) { put_i32(b, present_identity, 2); }},
      {"an absent file with an identity", [=](std::string& b) { b[absent_identity + 4] = 1; }},
      {"a job flag of 2", [](std::string& b) { put_i32(b, kFirstJobAt, 2); }},
      {"an absent job with an id", [=](std::string& b) { put_i32(b, second_job + 4, 7); }},
      {"an absent bound with an id", [](std::string& b) {
         put_i32(b, kFirstBoundAt, 0);
         put_i32(b, kFirstBoundAt + 4, 3);
       }},
      {"two notes of one job", [=](std::string& b) {
         put_i32(b, second_job, 1);
         put_i32(b, second_job + 4, 7);
       }},
      {"a job not newer than its bound", [](std::string& b) { put_i32(b, kFirstJobAt + 4, 3); }},
  };
  for (const Case& c : cases) {
    std::string spoilt = good;
    c.spoil(spoilt);
    work_.write(kSubmissionStampsName, spoilt);
    EXPECT_FALSE(read_submission_stamps(file())) << c.name;
    // The client starts with none then, and the next note replaces it.
    SubmissionStamps stamps(file());
    EXPECT_TRUE(stamps.stamps().empty()) << c.name;
  }
  EXPECT_EQ(read_submission_stamps(work_.file("missing")), Notes{});
}

// A file of the earlier layout, written before notes knew their jobs, still
// reads: its notes are unpaired, and pair as the lists show their jobs. The
// next write is of the current layout.
TEST_F(Stamps, AFileOfTheEarlierLayoutStillReads) {
  qv::test::FixtureBuilder old;
  old.magic("QVSTAMP1");  // magic
  old.i32(2);             // count
  for (const std::string& project : {a, a}) {
    old.i32(static_cast<int32_t>(project.size())).bytes(project);  // path
    for (std::size_t i = 0; i < kModelExtensions.size(); ++i) {
      old.i32(1);                                // identity present
      old.i64(8).i64(100 + static_cast<int64_t>(i)).i64(4096).i64(77);  // device, inode, size, time
    }
    old.i32(1).i64(0x1234);  // header digest
    old.i32(0).i64(0);       // settings digest: absent
  }
  work_.write(kSubmissionStampsName, old.str());
  ModelStamp model;
  for (std::size_t i = 0; i < model.files.size(); ++i) model.files[i] = FileIdentity{8, 100 + i, 4096, 77};
  model.header = 0x1234;
  ASSERT_EQ(read_submission_stamps(file()), (Notes{{a, model, std::nullopt, std::nullopt},
                                                  {a, model, std::nullopt, std::nullopt}}));
  // As every reader of it: whole, or not at all.
  for (std::size_t size : {old.size() - 1, std::size_t{12}}) {
    work_.write(kSubmissionStampsName, old.str().substr(0, size));
    EXPECT_FALSE(read_submission_stamps(file())) << size;
  }
  work_.write(kSubmissionStampsName, old.str());

  SubmissionStamps stamps(file());
  stamps.pair({{12, a}, {11, a}});
  EXPECT_EQ(stamps.model_of({11, a}), model);
  EXPECT_EQ(on_disk(), (Notes{{a, model, 11, std::nullopt}, {a, model, 12, std::nullopt}}));
  EXPECT_EQ(read_bytes(file()).substr(0, 8), "QVSTAMP2");
}

}  // namespace
}  // namespace qv::relayjob
