/*
 * Tests reading and writing the 88-byte project header, and the calls that rebuild or update its
 * component statuses. The header is 8 magic bytes, 18 int32 statuses and 2 reserved int32s.
 * read_sys_file turns the magic into a version and returns 1; it returns 0 for a missing file and
 * -1 for a foreign magic or a short file. The Project fixture lays out a folder with a header and,
 * when asked, settings with the ready flag set. The update tests then check that each
 * mark_project_ call changes just its own statuses and clears the ready flag. On failure, the
 * header must be left byte for byte.
 */
#include "project/sys_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "project/set_file.h"
#include "support/fixture_builder.h"
#include "support/geom_fixture.h"
#include "support/rename_fault.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

using test::FixtureBuilder;
using test::read_bytes;
using test::TempFolder;

// An 88-byte header with the given magic bytes and status values 100+i.
std::string sys_file(std::string_view magic8) {
  // 8 + 18×4 + 2×4 = 88 bytes. The distinct values 100..117, -5 and 77 make any misplaced field
  // show.
  FixtureBuilder b;
  b.bytes(magic8);                                // magic (8 bytes)
  for (int i = 0; i < 18; ++i) b.i32(100 + i);    // status[18]
  b.i32s({-5, 77});                               // reserved[2]
  return b.str();
}

const std::string kGoodHeader = sys_file(std::string("SYS100\0\0", 8));

TEST(SysFile, VersionTable) {
  struct Case {
    std::string magic;
    int major, minor;
  } cases[] = {
      {"SYS100", 10, 0}, {"SYS9.0", 9, 0}, {"SYS8.0", 8, 0}, {"SYS7.0", 7, 0}, {"SYS6.2", 6, 2},
      {"SYS6.1", 6, 1},  {"SYS6.0", 6, 0}, {"SYS5.2", 5, 2}, {"SYS5.0", 5, 0}, {"SYS3.5", 3, 5},
      {"SYS3.4", 3, 4},  {"SYS3.3", 3, 3}, {"SYS3.2", 3, 2}, {"SYS3.1", 3, 1}, {"SYS3.0", 3, 0},
      {"SYS2.0", 2, 0},
      {"SYS100xy", 10, 0},  // seventh and eighth bytes never compared
      {"SYS4.0", 0, 0},     // begins with "SYS", no version
      {"SYSabc", 0, 0},
  };
  for (const Case& c : cases) {
    std::string magic = c.magic;
    // Pads the shorter magics with zeros to the eight bytes the header holds.
    magic.resize(8, '\0');
    TempFolder dir;
    SysData data{};
    // Starting at -1 shows the reader writes the version even when it is 0.0. It is 0.0 for the
    // unlisted "SYS4.0" and "SYSabc", which still read successfully.
    data.version_major = data.version_minor = -1;
    ASSERT_EQ(read_sys_file(dir.write("p.sys", sys_file(magic)), data), 1) << c.magic;
    EXPECT_EQ(data.version_major, c.major) << c.magic;
    EXPECT_EQ(data.version_minor, c.minor) << c.magic;
    // The last status and both reserved values come through whatever the magic is.
    EXPECT_EQ(data.status[17], 117);
    EXPECT_EQ(data.reserved[0], -5);
    EXPECT_EQ(data.reserved[1], 77);
  }
}

TEST(SysFile, RefusesOtherMagicAndShortFiles) {
  TempFolder dir;
  SysData data{};
  EXPECT_EQ(read_sys_file(dir.write("a.sys", sys_file(std::string("SET100\0\0", 8))), data), -1);
  // One byte short of 88 is refused; bytes past the 88 are ignored, and a missing file gives 0.
  EXPECT_EQ(read_sys_file(dir.write("b.sys", kGoodHeader.substr(0, 87)), data), -1);
  EXPECT_EQ(read_sys_file(dir.write("c.sys", kGoodHeader + "more"), data), 1);
  EXPECT_EQ(read_sys_file(dir.file("none.sys"), data), 0);
  // The helper is given a reader that returns read_sys_file's result for whatever path it passes.
  test::expect_every_prefix_refused(kGoodHeader, [](const std::string& path) {
    SysData d{};
    return read_sys_file(path, d);
  });
}

TEST(SysFile, WritesTheRecordAsItWasRead) {
  TempFolder dir;
  SysData data{};
  // The byte after the magic's terminator, 'z', is written back as read, so the magic is copied as
  // eight raw bytes.
  ASSERT_EQ(read_sys_file(dir.write("in.sys", sys_file(std::string("SYS5.2\0z", 8))), data), 1);
  ASSERT_EQ(write_sys_file(dir.file("out.sys"), data), 1);
  EXPECT_EQ(read_bytes(dir.file("out.sys")), sys_file(std::string("SYS5.2\0z", 8)));

  FixtureBuilder expected;
  expected.magic("SYS100");                        // magic
  // A new project's first four statuses are 1, the rest and both reserved values 0.
  expected.i32s({1, 1, 1, 1}).i32s(0, 14);         // status: .sys .set .pai .ctm
  expected.i32s(0, 2);                             // reserved
  ASSERT_EQ(write_sys_file(dir.file("new.sys"), new_project_sys_data()), 1);
  EXPECT_EQ(read_bytes(dir.file("new.sys")), expected.str());
  EXPECT_EQ(write_sys_file(dir.file("no/such/folder/p.sys"), data), -1);
}

// A project folder: header (new project plus `extra` statuses), settings with
// the ready flag set, and whatever other files a test adds.
struct Project {
  TempFolder dir;
  std::string sys = dir.file("p.sys");
  std::string set = dir.file("p.set");

  explicit Project(int keep_restart = 0, bool with_set = true) {
    SysData header = new_project_sys_data();
    // 42 in reserved[1] marks the header, so later checks can see that updates keep the reserved
    // values.
    header.reserved[1] = 42;
    // Set although no mesh file exists, so a refresh that rebuilds every status must turn it back
    // to 0.
    header.status[COMP_MESH] = 1;
    EXPECT_EQ(write_sys_file(sys, header), 1);
    if (with_set) {
      SetData settings = new_project_set_data();
      settings.ready_flag = 1;
      settings.keep_restart = keep_restart;
      EXPECT_EQ(write_set_file(set, settings), 1);
    }
  }
  void add(const std::string& name, const std::string& bytes = "x") { dir.write(name, bytes); }
  bool has(const std::string& name) const { return file_status(dir.file(name)).has_value(); }
  SysData header() const {
    SysData data{};
    EXPECT_EQ(read_sys_file(sys, data), 1);
    return data;
  }
  SetData settings() const {
    SetData data{};
    EXPECT_EQ(read_set_file(set, data), 1);
    return data;
  }
};

TEST(SysFlags, RefreshRebuildsEveryStatusFromTheFiles) {
  Project p;
  test::GeomFixture mesh_only;
  mesh_only.model_flag = 0;
  p.add("p.geom", mesh_only.build());
  p.add("p.Bdsp");
  p.add("P.PAI");  // another program's spelling still counts
  SysData data{};
  ASSERT_EQ(refresh_sys_flags(p.sys, data), 1);
  std::vector<int32_t> expected(18, 0);
  // .sys and .set count because p.sys and p.set exist. The upper-case P.PAI counts too. COMP_MESH,
  // set to 1 by the fixture, is expected back as 0.
  expected[COMP_SYS] = expected[COMP_SET] = expected[COMP_PAI] = 1;
  // A geometry file with model flag 0 counts 1, the full fixture counts 2, and an unreadable one
  // counts 0.
  expected[COMP_GEOM] = 1;
  expected[COMP_BDSP] = 1;
  SysData on_disk = p.header();
  EXPECT_EQ(std::vector<int32_t>(on_disk.status, on_disk.status + 18), expected);
  EXPECT_EQ(std::vector<int32_t>(data.status, data.status + 18), expected);
  // A refresh rewrites statuses only; the reserved mark survives.
  EXPECT_EQ(on_disk.reserved[1], 42);

  p.add("p.geom", test::GeomFixture{}.build());
  p.add("p.Bstr");
  ASSERT_EQ(refresh_sys_flags(p.sys, data), 1);
  EXPECT_EQ(p.header().status[COMP_GEOM], 2);
  EXPECT_EQ(p.header().status[COMP_BSTR], 1);

  p.add("p.geom", "not a model file at all");
  ASSERT_EQ(refresh_sys_flags(p.sys, data), 1);
  EXPECT_EQ(p.header().status[COMP_GEOM], 0);

  // Refresh fails with -1 when there is no header to read.
  EXPECT_EQ(refresh_sys_flags(p.dir.file("none.sys"), data), -1);
}

TEST(StatusUpdates, ChangeTheHeaderAndClearTheReadyFlag) {
  struct Case {
    const char* what;
    int (*update)(const std::string&);
    std::vector<std::pair<int, int32_t>> changes;
  } cases[] = {
      {"meshed", mark_project_meshed, {{COMP_GEOM, 1}}},
      {"modelled", mark_project_modelled, {{COMP_GEOM, 2}}},
      {"all done", mark_project_all_done,
       {{COMP_GEOM, 2}, {COMP_PROP, 1}, {COMP_BDSP, 1}, {COMP_BSTR, 1}, {COMP_LOG, 1}}},
      {"solved", mark_project_solved, {{COMP_BDSP, 1}, {COMP_BSTR, 1}, {COMP_LOG, 1}}},
  };
  for (const Case& c : cases) {
    Project p;
    SysData expected = p.header();
    for (auto [component, value] : c.changes) expected.status[component] = value;
    SetData expected_settings = p.settings();
    expected_settings.ready_flag = 0;

    // Given p.anything, the update still changes p.sys and p.set, so the extension of the path it
    // is passed makes no difference.
    ASSERT_EQ(c.update(p.dir.file("p.anything")), 1) << c.what;
    SysData header = p.header();
    EXPECT_EQ(std::vector<int32_t>(header.status, header.status + 18),
              std::vector<int32_t>(expected.status, expected.status + 18))
        << c.what;
    EXPECT_EQ(header.reserved[1], 42) << c.what;
    SetData settings = p.settings();
    // The settings must match byte for byte except the ready flag, which every update clears.
    EXPECT_EQ(std::memcmp(&settings, &expected_settings, sizeof settings), 0) << c.what;
  }
}

// From the table: keep_restart 1 with p.rst present keeps .rst, .sol and .shl and sets COMP_RST to
// 1. keep_restart 1 without p.rst still removes .sol and .shl. Any other value, 0 or 2, removes
// whichever of the three exist and sets COMP_RST to 0. Without settings the call returns -1 and
// removes nothing.
TEST(StatusUpdates, SolvedAppliesTheRestartRule) {
  struct Case {
    int keep_restart;
    bool restart_present;
    bool settings_present;
    int result;
    int32_t restart_status;
    std::vector<std::string> remaining;  // of p.rst, p.sol, p.shl
  } cases[] = {
      {1, true, true, 1, 1, {"p.rst", "p.sol", "p.shl"}},
      {1, false, true, 1, 0, {}},
      {0, true, true, 1, 0, {}},
      {0, false, true, 1, 0, {}},
      {2, true, true, 1, 0, {}},
      {1, true, false, -1, 0, {"p.rst", "p.sol", "p.shl"}},
      {1, false, false, -1, 0, {"p.sol", "p.shl"}},
      {0, true, false, -1, 0, {"p.rst", "p.sol", "p.shl"}},
      {0, false, false, -1, 0, {"p.sol", "p.shl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keep_restart " + std::to_string(c.keep_restart) + (c.restart_present ? ", .rst" : ", no .rst") +
                 (c.settings_present ? ", .set" : ", no .set"));
    Project p(c.keep_restart, c.settings_present);
    if (c.restart_present) p.add("p.rst");
    p.add("p.sol");
    p.add("p.shl");
    std::string header_before = read_bytes(p.sys);
    ASSERT_EQ(mark_project_solved(p.sys), c.result);
    if (c.result == 1) EXPECT_EQ(p.header().status[COMP_RST], c.restart_status);
    else EXPECT_EQ(read_bytes(p.sys), header_before) << "a failed update leaves the header";
    std::vector<std::string> remaining;
    for (const char* name : {"p.rst", "p.sol", "p.shl"})
      if (p.has(name)) remaining.push_back(name);
    EXPECT_EQ(remaining, c.remaining);
  }
}

// Files are made with upper-case names and addressed in lower case. Afterwards only P.SYS and
// P.Set remain, under their own spelling: P.SOL is gone and no lower-case copy appears.
TEST(StatusUpdates, FoundAndRewrittenWithoutRegardToCase) {
  TempFolder dir;
  ASSERT_EQ(write_sys_file(dir.file("P.SYS"), new_project_sys_data()), 1);
  ASSERT_EQ(write_set_file(dir.file("P.Set"), new_project_set_data()), 1);
  dir.write("P.SOL", "x");
  ASSERT_EQ(mark_project_solved(dir.file("p.sys")), 1);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"P.SYS", "P.Set"}));
  SysData header{};
  ASSERT_EQ(read_sys_file(dir.file("P.SYS"), header), 1);
  EXPECT_EQ(header.status[COMP_BDSP], 1);
}

// A write that fails keeps the file it was writing byte for byte and leaves
// no temporary file; the settings go first, so a failed header write leaves
// the new settings beside the old header, and no restart file is let go.
TEST(StatusUpdates, FailedWriteKeepsTheFileItWasWriting) {
  for (const char* failing : {".set", ".sys"}) {
    SCOPED_TRACE(failing);
    // keep_restart 0 would have p.rst removed on success, so finding it afterwards shows a failed
    // update removes nothing.
    Project p(/*keep_restart=*/0);
    p.add("p.rst");
    std::string header_before = read_bytes(p.sys), settings_before = read_bytes(p.set);
    {
      // While this object is in scope, writing the file named by `failing` is made to fail.
      test::RenameFault fault(failing);
      EXPECT_EQ(mark_project_solved(p.sys), -1);
    }
    EXPECT_EQ(read_bytes(p.sys), header_before);
    if (std::string(failing) == ".set") EXPECT_EQ(read_bytes(p.set), settings_before);
    else EXPECT_EQ(p.settings().ready_flag, 0);
    EXPECT_EQ(p.dir.names(), (std::vector<std::string>{"p.rst", "p.set", "p.sys"}));
  }
}

TEST(StatusUpdates, MissingSettingsLeaveTheHeader) {
  Project p(0, /*with_set=*/false);
  std::string before = read_bytes(p.sys);
  // Without settings, each of these updates returns -1 and leaves the header as it was.
  for (auto update : {mark_project_meshed, mark_project_modelled, mark_project_all_done}) {
    EXPECT_EQ(update(p.sys), -1);
    EXPECT_EQ(read_bytes(p.sys), before);
  }
  // A header that does not exist also gives -1.
  EXPECT_EQ(mark_project_meshed(p.dir.file("none.sys")), -1);
}

}  // namespace
}  // namespace qv
