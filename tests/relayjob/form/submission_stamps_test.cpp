// The models of the projects submitted, kept in the work folder: oldest
// first for each project, the file read as outside input.
#include "relayjob/submission_stamps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "support/sync_fault.h"
#include "support/temp_folder.h"

namespace qv::relayjob {
namespace {

using qv::test::read_bytes;
using qv::test::TempFolder;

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

class Stamps : public ::testing::Test {
 protected:
  std::string file() const { return work_.file(kSubmissionStampsName); }
  const std::string a_ = "/projects/a/a.sys";
  const std::string b_ = "/projects/b/b.sys";
  TempFolder work_;
};

// Each project's submissions are answered oldest first, whatever other
// projects were submitted between them; a submission that never reached
// the server takes its own stamp back. A client started anew finds them
// as they were.
TEST_F(Stamps, EachProjectsSubmissionsAreAnsweredOldestFirstAcrossARestart) {
  {
    SubmissionStamps stamps(file());
    EXPECT_FALSE(stamps.oldest(a_));
    ASSERT_TRUE(stamps.note(a_, stamp(1)));
    ASSERT_TRUE(stamps.note(b_, stamp(2)));
    ASSERT_TRUE(stamps.note(a_, stamp(3)));
    ASSERT_TRUE(stamps.note(a_, stamp(4)));
    stamps.withdraw_newest(a_);
  }
  SubmissionStamps restarted(file());
  EXPECT_EQ(restarted.stamps(), (std::vector<SubmissionStamp>{{a_, stamp(1)}, {b_, stamp(2)}, {a_, stamp(3)}}));
  EXPECT_EQ(restarted.oldest(a_), stamp(1));
  restarted.take_oldest(a_);
  EXPECT_EQ(SubmissionStamps(file()).oldest(a_), stamp(3));
  EXPECT_EQ(restarted.oldest(b_), stamp(2));
  restarted.take_oldest(a_);
  restarted.take_oldest(a_);  // none left: nothing happens
  EXPECT_FALSE(restarted.oldest(a_));
  EXPECT_EQ(SubmissionStamps(file()).stamps(), (std::vector<SubmissionStamp>{{b_, stamp(2)}}));
}

// A note is on the disk before it is used: the file replaced whole and
// synced, then its folder. A file that cannot be written keeps its old
// stamps; the new one is kept for this run alone.
TEST_F(Stamps, ANoteIsSyncedOrKeptForThisRunAlone) {
  {
    const qv::test::SyncFault syncs;
    SubmissionStamps stamps(file());
    ASSERT_TRUE(stamps.note(a_, stamp(1)));
    ASSERT_EQ(syncs.synced().size(), 2u);
    EXPECT_EQ(syncs.synced().back(), work_.path());
  }
  const std::string written = read_bytes(file());
  {
    const qv::test::SyncFault failing(1);  // the new file's own sync
    SubmissionStamps stamps(file());
    EXPECT_TRUE(stamps.note(b_, stamp(2)));
    EXPECT_EQ(stamps.oldest(b_), stamp(2));
  }
  EXPECT_EQ(read_bytes(file()), written);
  SubmissionStamps nowhere(work_.file("gone/" + std::string(kSubmissionStampsName)));
  EXPECT_TRUE(nowhere.note(a_, stamp(1)));
  EXPECT_EQ(nowhere.oldest(a_), stamp(1));
}

// A full file takes no further stamp: dropping an earlier one would hand
// its job a later model.
TEST_F(Stamps, AFullFileTakesNoMore) {
  const std::vector<SubmissionStamp> full(kMostSubmissionStamps, SubmissionStamp{a_, stamp(1)});
  ASSERT_TRUE(write_submission_stamps(file(), full));
  const std::string before = read_bytes(file());
  SubmissionStamps stamps(file());
  EXPECT_FALSE(stamps.note(b_, stamp(2)));
  EXPECT_FALSE(stamps.oldest(b_));
  EXPECT_EQ(read_bytes(file()), before);
  stamps.take_oldest(a_);
  EXPECT_TRUE(stamps.note(b_, stamp(2)));
}

// The file's layout: magic, count, then each stamp's path and model.
constexpr std::size_t kMagicBytes = 8;
constexpr std::size_t kCountAt = kMagicBytes;
constexpr std::size_t kFirstPathAt = kCountAt + 4;
constexpr std::size_t kFirstModelAt = kFirstPathAt + 4 + 17;  // "/projects/a/a.sys"
// A model file: its identity (int32 presence flag, then four int64) and its
// digest (int32 presence flag, int64).
constexpr std::size_t kIdentityBytes = 4 + 4 * 8;
constexpr std::size_t kModelFileBytes = kIdentityBytes + 4 + 8;

void put_i32(std::string& bytes, std::size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }

// The file is read as outside input: whole and well formed, or not at all.
TEST_F(Stamps, AFileNotWholeOrNotWellFormedIsRefusedWhole) {
  ASSERT_TRUE(write_submission_stamps(file(), {{a_, stamp(1)}, {b_, stamp(2)}}));
  const std::string good = read_bytes(file());
  ASSERT_EQ(read_submission_stamps(file()),
            (std::vector<SubmissionStamp>{{a_, stamp(1)}, {b_, stamp(2)}}));
  for (std::size_t size = 0; size < good.size(); ++size) {
    work_.write(kSubmissionStampsName, good.substr(0, size));
    EXPECT_FALSE(read_submission_stamps(file())) << size;
  }
  // stamp(1) has the identity of its first file present, of its third absent.
  const std::size_t present_identity = kFirstModelAt;
  const std::size_t absent_identity = kFirstModelAt + 2 * kModelFileBytes;
  struct Case {
    const char* name;
    std::function<void(std::string&)> spoil;
  };
  const Case cases[] = {
      {"a byte left over", [](std::string& b) { b += '\0'; }},
      {"another magic", [](std::string& b) { b[7] = 'X'; }},
      {"a negative count", [](std::string& b) { put_i32(b, kCountAt, -1); }},
      {"a count over the most", [](std::string& b) { put_i32(b, kCountAt, kMostSubmissionStamps + 1); }},
      {"a count over the stamps there", [](std::string& b) { put_i32(b, kCountAt, 3); }},
      {"a count under the stamps there", [](std::string& b) { put_i32(b, kCountAt, 1); }},
      {"an empty path", [](std::string& b) { put_i32(b, kFirstPathAt, 0); }},
      {"a path longer than the file", [](std::string& b) { put_i32(b, kFirstPathAt, 1 << 30); }},
      {"a relative path", [](std::string& b) { b[kFirstPathAt + 4] = 'p'; }},
      {"a NUL in the path", [](std::string& b) { b[kFirstPathAt + 4 + 3] = '\0'; }},
      {"a presence flag of 2", [=](std::string& b) { put_i32(b, present_identity, 2); }},
      {"an absent file with an identity", [=](std::string& b) { b[absent_identity + 4] = 1; }},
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
  EXPECT_EQ(read_submission_stamps(work_.file("missing")), std::vector<SubmissionStamp>{});
}

}  // namespace
}  // namespace qv::relayjob
