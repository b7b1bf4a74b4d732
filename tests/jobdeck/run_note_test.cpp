// The run note as the run cycle writes it and reads it back, and as outside
// input: every prefix, every field out of range, a byte left over and a
// link refused whole.
#include "jobdeck/run_note.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_builder.h"
#include "support/rename_fault.h"
#include "support/sync_fault.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace jobdeck::test {
namespace {

using qv::test::FixtureBuilder;
using qv::test::read_bytes;
using qv::test::TempFolder;

// The fields of a note, as a test writes them byte by byte.
struct NoteFields {
  std::string magic = "QVRUN02";
  bool digests = true;  // the layout whose model has the components' digests
  int32_t path_bytes = -1;  // -1: the path's own size
  std::string project = "/projects/p.sys";
  int32_t image_present = 1;  // the stamp's first model file
  int64_t absent_inode = 0;   // the stamp's second model file, absent
  int32_t ended = 1;
  int32_t mark_solved = 1;
  int32_t partial = 1;
  int64_t ended_ns = 1706691900123456789;
};

std::string note_bytes(const NoteFields& n) {
  FixtureBuilder b;
  b.magic(n.magic);                                                           // magic
  b.i32(n.path_bytes < 0 ? static_cast<int32_t>(n.project.size()) : n.path_bytes).bytes(n.project);  // project
  const auto no_digest = [&] {
    if (n.digests) b.i32(0).i64(0);
  };
  b.i32(n.image_present).i64(64769).i64(1234567).i64(5).i64(1706691800000000001);  // model: ".pai"
  no_digest();                                                                // its digest, not taken
  b.i32(0).i64(0).i64(n.absent_inode).i64(0).i64(0);                          // ".ctm", absent
  no_digest();
  for (int i = 2; i < 9; ++i) {  // the other model files, absent
    b.i32(0).i64(0).i64(0).i64(0).i64(0);
    no_digest();
  }
  b.i32(1).i64(0x0123456789abcdef);                                           // header digest
  b.i32(0).i64(0);                                                            // settings digest, absent
  b.i32(n.ended).i32(n.mark_solved).i32(n.partial).i64(n.ended_ns);          // ended, status, time
  return b.str();
}

// The note that NoteFields{} stands for.
RunNote sample_note() {
  RunNote note;
  note.project = "/projects/p.sys";
  note.model.files[0] = qv::FileIdentity{64769, 1234567, 5, 1706691800000000001};
  note.model.header = 0x0123456789abcdef;
  note.ended = true;
  note.after = {true, 1};
  note.ended_ns = 1706691900123456789;
  return note;
}

TEST(RunNote, IsWrittenAsItsLayoutSaysAndReadBack) {
  TempFolder dir;
  RunNote started = sample_note();
  started.ended = false;
  started.after = {};
  started.ended_ns = 0;
  const std::pair<RunNote, NoteFields> notes[] = {
      {sample_note(), NoteFields{}},
      {started, NoteFields{.ended = 0, .mark_solved = 0, .partial = -1, .ended_ns = 0}},
  };
  for (const auto& [note, fields] : notes) {
    ASSERT_TRUE(write_run_note(dir.file("note"), note));
    EXPECT_EQ(read_bytes(dir.file("note")), note_bytes(fields));
    EXPECT_EQ(read_run_note(dir.file("note")), note);
    qv::test::expect_every_prefix_refused(note_bytes(fields), [](const std::string& path) {
      return read_run_note(path) ? 1 : -1;
    });
  }
  EXPECT_FALSE(read_run_note(dir.file("none")));
}

// Every field outside what the run cycle writes refuses the note whole.
TEST(RunNote, AFieldOutOfRangeRefusesTheNote) {
  const std::pair<const char*, NoteFields> cases[] = {
      {"another magic", {.magic = "QVRUN03"}},
      {"the earlier magic with digests", {.magic = "QVRUN01"}},
      {"digests missing after the current magic", {.digests = false}},
      {"a relative path", {.project = "projects/p.sys"}},
      {"no path", {.project = ""}},
      {"a path over the path buffers", {.project = "/" + std::string(511, 'p')}},
      {"a NUL in the path", {.project = std::string("/p\0.sys", 7)}},
      {"a path longer than the note", {.path_bytes = 1000}},
      {"a model file flag of 2", {.image_present = 2}},
      {"an absent model file with an identity", {.absent_inode = 7}},
      {"an ended flag of 2", {.ended = 2}},
      {"a mark-solved flag of 2", {.mark_solved = 2}},
      {"a partial result of 2", {.partial = 2}},
      {"a partial result of -2", {.partial = -2}},
      {"a time before the epoch", {.ended_ns = -1}},
      {"a run not ended marking solved", {.ended = 0, .mark_solved = 1, .partial = -1, .ended_ns = 0}},
      {"a run not ended with a partial result", {.ended = 0, .mark_solved = 0, .partial = 0, .ended_ns = 0}},
      {"a run not ended with a time", {.ended = 0, .mark_solved = 0, .partial = -1}},
  };
  TempFolder dir;
  ASSERT_TRUE(read_run_note(dir.write("note", note_bytes({}))));
  for (const auto& [what, fields] : cases) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(read_run_note(dir.write("note", note_bytes(fields))));
  }
  EXPECT_FALSE(read_run_note(dir.write("note", note_bytes({}) + "x")));
  // A link is not taken for the note it points at.
  std::filesystem::create_symlink(dir.write("good", note_bytes({})), dir.file("link"));
  EXPECT_FALSE(read_run_note(dir.file("link")));
}

// A note of the earlier layout, which a kill of the last release left,
// still reads (its model with no digest of the components); the next write
// is of the current layout.
TEST(RunNote, ANoteOfTheEarlierLayoutStillReads) {
  const NoteFields earlier{.magic = "QVRUN01", .digests = false};
  TempFolder dir;
  EXPECT_EQ(read_run_note(dir.write("note", note_bytes(earlier))), sample_note());
  qv::test::expect_every_prefix_refused(note_bytes(earlier), [](const std::string& path) {
    return read_run_note(path) ? 1 : -1;
  });
  ASSERT_TRUE(write_run_note(dir.file("note"), sample_note()));
  EXPECT_EQ(read_bytes(dir.file("note")), note_bytes({}));
}

// The note is on the disk once written: its file synced before it takes
// the note's name, its folder after; a sync that fails fails the write.
TEST(RunNote, IsSyncedBeforeItTakesItsNameAndItsFolderAfter) {
  TempFolder dir;
  const std::string path = dir.file("jobdeck_run.qvrun");
  std::vector<std::string> synced, synced_at_rename;
  {
    const qv::test::SyncFault watch;
    const qv::test::RenameFault renames([&](int) { synced_at_rename = watch.synced(); });
    ASSERT_TRUE(write_run_note(path, sample_note()));
    synced = watch.synced();
  }
  ASSERT_EQ(synced_at_rename.size(), 1u);
  EXPECT_EQ(std::filesystem::path(synced_at_rename[0]).parent_path(), dir.path());
  ASSERT_EQ(synced.size(), 2u);
  EXPECT_EQ(synced[1], dir.path());
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE("sync " + std::to_string(n) + " fails");
    const qv::test::SyncFault fault(n);
    EXPECT_FALSE(write_run_note(path, sample_note()));
  }
}

}  // namespace
}  // namespace jobdeck::test
