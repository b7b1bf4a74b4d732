// A project's model as noted when a job starts, and the one comparison that
// tells whether the project is still that model: the same bytes are the
// same model whatever their inode and time; a rebuild, a replaced component
// or a new mesh is another; the status marks, the density floor's note and
// the results never change it.
#include "project/kept/model_stamp.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "kept_fixture.h"
#include "platform/files/binary_io.h"
#include "platform/files/file_group.h"
#include "project/kept/content_digest.h"
#include "support/fixture_builder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using Answer = ModelComparison::Answer;
using test::AnalysedProject;

// Where kModelExtensions has the volume.
constexpr std::size_t kVolume = 1;

void rewrite_settings(const AnalysedProject& p, const std::function<void(SetData&)>& change) {
  SetData set = p.settings();
  change(set);
  ASSERT_EQ(write_set_file(p.file(".set"), set), 1);
}

// The project's volume with the byte at `at` changed, in place.
void change_volume_byte(const AnalysedProject& p, std::size_t at) {
  std::string volume = test::volume_bytes();
  volume[at] = static_cast<char>(volume[at] ^ 0x40);
  p.folder.write(p.stem + ".ctm", volume);
}

TEST(ModelStamp, WhatChangesTheModelAndWhatDoesNot) {
  struct Case {
    const char* what;
    std::function<void(const AnalysedProject&)> change;
    Answer answer;
  };
  const Case cases[] = {
      {"the header marked solved", [](const AnalysedProject& p) { ASSERT_EQ(mark_project_solved(p.sys), 1); },
       Answer::same},
      {"the header marked meshed", [](const AnalysedProject& p) { ASSERT_EQ(mark_project_meshed(p.sys), 1); },
       Answer::same},
      {"the partial-result flag set",
       [](const AnalysedProject& p) { ASSERT_TRUE(write_partial_result_flag(p.file(".set"), 1)); }, Answer::same},
      {"the density floor's note of what it raised, written with the solver input",
       [](const AnalysedProject& p) {
         rewrite_settings(p, [](SetData& set) {
           set.density_floor_done = 1;
           set.floor_result_ints[0] = 12;
           set.floor_result_ints[1] = 3;
           for (double* pair : {set.floor_result_a, set.floor_result_b, set.floor_result_c}) {
             pair[0] = 1e-9;
             pair[1] = 2e-6;
           }
         });
       },
       Answer::same},
      {"results and a log written",
       [](const AnalysedProject& p) {
         for (const char* extension : {".Bdsp", ".Bstr", ".log", ".rst", ".sol", ".shl"})
           p.folder.write(p.stem + extension, "result");
       },
       Answer::same},
      {"the volume rewritten with the same bytes",
       [](const AnalysedProject& p) {
         fs::remove(p.file(".ctm"));
         p.folder.write(p.stem + ".ctm", test::volume_bytes());
       },
       Answer::same},
      {"the volume's first byte changed", [](const AnalysedProject& p) { change_volume_byte(p, 0); }, Answer::changed},
      {"the volume's last byte changed, past its first block",
       [](const AnalysedProject& p) { change_volume_byte(p, test::volume_bytes().size() - 1); }, Answer::changed},
      {"the density floor's ratio changed",
       [](const AnalysedProject& p) { rewrite_settings(p, [](SetData& set) { set.density_floor_ratio += 0.25; }); },
       Answer::changed},
      {"the mesh made anew", [](const AnalysedProject& p) { p.folder.write(p.stem + ".geom", "other mesh"); },
       Answer::changed},
      {"a component removed", [](const AnalysedProject& p) { fs::remove(p.file(".prop")); }, Answer::changed},
      {"a setting changed",
       [](const AnalysedProject& p) { rewrite_settings(p, [](SetData& set) { set.keep_restart = 1; }); },
       Answer::changed},
      {"the header's version changed",
       [](const AnalysedProject& p) {
         SysData sys = p.header();
         std::memcpy(sys.magic, "SYS9.0", 6);
         ASSERT_EQ(write_sys_file(p.sys, sys), 1);
       },
       Answer::changed},
      {"the settings gone", [](const AnalysedProject& p) { fs::remove(p.file(".set")); }, Answer::changed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AnalysedProject p;
    const ModelStamp noted = model_stamp(p.sys);
    c.change(p);
    EXPECT_EQ(compare_model(p.sys, noted).answer, c.answer);
  }
  {
    SCOPED_TRACE("a component added");
    const AnalysedProject p;
    fs::remove(p.file(".phan"));
    const ModelStamp noted = model_stamp(p.sys);
    p.folder.write("p.phan", "phantom");
    EXPECT_EQ(compare_model(p.sys, noted).answer, Answer::changed);
  }
}

// A component that is the very file noted is taken as it is, unread; one
// of another identity is read and its digest compared, and a stamp that
// took none cannot tell.
TEST(ModelStamp, OnlyAComponentOfAnotherIdentityIsRead) {
  const AnalysedProject p;
  ModelStamp noted = model_stamp(p.sys);
  ASSERT_TRUE(noted.contents[kVolume]);
  // A digest that no bytes give, for the identity the volume has.
  noted.contents[kVolume] = *noted.contents[kVolume] + 1;
  const ModelComparison unread = compare_model(p.sys, noted);
  EXPECT_EQ(unread.answer, Answer::same);
  EXPECT_EQ(unread.seen, model_identities(p.sys));
  fs::remove(p.file(".ctm"));
  p.folder.write("p.ctm", test::volume_bytes());
  EXPECT_EQ(compare_model(p.sys, noted).answer, Answer::changed);
  noted.contents[kVolume].reset();
  EXPECT_EQ(compare_model(p.sys, noted).answer, Answer::unconfirmed);
  // A change found elsewhere tells more than a file that cannot be told.
  SysData header = p.header();
  header.reserved[1] = 3;
  ASSERT_EQ(write_sys_file(p.sys, header), 1);
  EXPECT_EQ(compare_model(p.sys, noted).answer, Answer::changed);
}

// A component of another identity that cannot be read is named with the
// system's reason: the model can be told once it can be read again.
TEST(ModelStamp, AComponentThatCannotBeReadIsNamed) {
  const AnalysedProject p;
  const ModelStamp noted = model_stamp(p.sys);
  fs::remove(p.file(".ctm"));
  fs::create_symlink("/proc/self/mem", p.file(".ctm"));
  const ModelComparison unreadable = compare_model(p.sys, noted);
  EXPECT_EQ(unreadable.answer, Answer::unreadable);
  EXPECT_EQ(unreadable.where, p.file(".ctm"));
  EXPECT_EQ(unreadable.error_number, EIO);
  fs::remove(p.folder.file("p.mesh"));
  EXPECT_EQ(compare_model(p.sys, noted).answer, Answer::changed);
}

// A stamp noted before the density floor's note was left aside took that
// note with the rest of the settings: while the settings hold that note, it
// is still the model.
TEST(ModelStamp, SettingsNotedWithTheFloorsNoteAreStillTheModel) {
  const AnalysedProject p;
  rewrite_settings(p, [](SetData& set) {
    set.density_floor_done = 1;
    set.floor_result_ints[0] = 12;
  });
  // The ready and partial-result flags alone zeroed.
  constexpr ZeroedRange kFlags[] = {{1672, 8}};
  ModelStamp noted = model_stamp(p.sys);
  noted.settings = masked_digest(p.file(".set"), kFlags);
  ASSERT_TRUE(noted.settings);
  ASSERT_TRUE(write_partial_result_flag(p.file(".set"), 1));
  EXPECT_EQ(compare_model(p.sys, noted).answer, Answer::same);
  rewrite_settings(p, [](SetData& set) { set.floor_result_ints[0] = 13; });
  EXPECT_EQ(compare_model(p.sys, noted).answer, Answer::changed);
}

// Another program may have spelled a component in another case: the stamp
// finds it, through a folder listing as well as without one.
TEST(ModelStamp, ComponentsAreFoundWithoutRegardToCase) {
  const AnalysedProject p;
  const ModelStamp stamp = model_stamp(p.sys);
  fs::rename(p.file(".geom"), p.folder.file("P.GEOM"));
  fs::rename(p.file(".set"), p.folder.file("p.SET"));
  EXPECT_EQ(model_stamp(p.sys), stamp);
  EXPECT_EQ(compare_model(p.sys, stamp).answer, Answer::same);
  const FolderNames listing(p.folder.path());
  EXPECT_EQ(model_stamp(p.sys, &listing), stamp);
  EXPECT_EQ(compare_model(p.sys, stamp, &listing).answer, Answer::same);
}

// The stamp with its digests reads back as written; one of the earlier
// layout, identities alone, reads with no digest of any component; every
// prefix and every field out of range is refused.
TEST(ModelStamp, ReadsBackWhatWasWrittenAndRefusesDamage) {
  const AnalysedProject p;
  fs::remove(p.file(".prop"));
  const ModelStamp stamp = model_stamp(p.sys);
  ASSERT_FALSE(stamp.files[5]);  // ".prop" absent
  test::TempFolder dir;
  ASSERT_TRUE(write_binary_file(dir.file("s"), [&](BinaryWriter& out) { write_model_stamp(out, stamp); }));
  const auto reader = [](StampLayout layout) {
    return [layout](const std::string& path) {
      BinaryReader in(path);
      ModelStamp back;
      return read_model_stamp(in, back, layout) && in.ok() && in.remaining() == 0 ? 1 : -1;
    };
  };
  {
    BinaryReader in(dir.file("s"));
    ModelStamp back;
    ASSERT_TRUE(read_model_stamp(in, back));
    EXPECT_EQ(back, stamp);
  }
  const std::string good = test::read_bytes(dir.file("s"));
  test::expect_every_prefix_refused(good, reader(StampLayout::contents));
  // A model file: its identity (36 bytes), then its digest (12).
  constexpr std::size_t kFileBytes = 48;
  const std::size_t absent_prop = 5 * kFileBytes;
  const std::pair<std::size_t, char> damages[] = {
      {0, 2},                    // a presence flag of 2
      {absent_prop + 4, 1},      // an absent file with an identity
      {absent_prop + 36, 1},     // an absent file with a digest
      {absent_prop + 40, 1},     // a digest absent, not 0
      {kFileBytes + 36, 2},      // a digest's presence flag of 2
      {9 * kFileBytes, 2},       // the header's presence flag of 2
  };
  for (const auto& [at, value] : damages) {
    std::string damaged = good;
    damaged[at] = value;
    EXPECT_EQ(reader(StampLayout::contents)(dir.write("s", damaged)), -1) << at;
  }

  // The earlier layout: the volume present, everything else absent.
  test::FixtureBuilder earlier;
  earlier.i32(0).i64(0).i64(0).i64(0).i64(0);            // ".pai", absent
  earlier.i32(1).i64(64769).i64(1111).i64(300).i64(17);  // ".ctm"
  for (int i = 2; i < 9; ++i) earlier.i32(0).i64(0).i64(0).i64(0).i64(0);
  earlier.i32(1).i64(0x0123456789abcdef);  // header digest
  earlier.i32(0).i64(0);                   // settings digest, absent
  BinaryReader in(dir.write("s", earlier.str()));
  ModelStamp back;
  back.contents[0] = 5;
  ASSERT_TRUE(read_model_stamp(in, back, StampLayout::identities));
  EXPECT_EQ(in.remaining(), 0);
  ModelStamp expected;
  expected.files[kVolume] = FileIdentity{64769, 1111, 300, 17};
  expected.header = 0x0123456789abcdef;
  EXPECT_EQ(back, expected);
  test::expect_every_prefix_refused(earlier.str(), reader(StampLayout::identities));
}

}  // namespace
}  // namespace qv
