/*
 * Tests reading and writing the preferences file, a text file of "KEY value" lines in which each
 * folder key stands alone and its folder fills the next line. Reading starts from the PrefData
 * defaults and changes only the fields that well-formed lines set. It returns 1, or 0 with the
 * defaults when the file cannot be opened. Writing returns 1 or 0, and the tests check that a
 * failed write leaves the old file byte for byte as it was, with no other file beside it. Each
 * read case is one parameter row: the file text plus the edit that turns the defaults into the
 * expected record.
 */
#include "common/pref_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>

#include "platform/files/files.h"
#include "support/temp_folder.h"
#include "support/unreadable_paths.h"

namespace qv {
namespace {

using test::read_bytes;
using test::TempFolder;

}  // namespace

// Readable failures: the fields that a case checks.
void PrintTo(const PrefData& p, std::ostream* os) {
  *os << "{" << p.screen_width << " " << p.screen_height << " " << p.child_width << " " << p.child_height << " "
      << p.child_saved << " " << p.view_2d_render << " " << p.view_3d_render << " " << p.view_cache << " [";
  // The six unit entries are printed in brackets so a mismatch shows which one differs.
  for (int32_t u : p.units_setting) *os << u << " ";
  *os << "] " << p.def_corenum << " '" << p.dicom_dir << "' '" << p.project_dir << "' '" << p.temp_dir << "' '"
      << p.batchtemp_dir << "' '" << p.mesh_dir << "' " << p.icem_vers << "}";
}

namespace {

// One read case; name becomes the suffix of the generated test name and content is written to
// pref.ini.
struct ReadCase {
  const char* name;
  std::string content;
  std::function<void(PrefData&)> change;  // from the defaults to the expected record
};

class PrefFileRead : public testing::TestWithParam<ReadCase> {};

// Whole records are compared, so a line that changes a field it should not also fails the case.
TEST_P(PrefFileRead, GivesExpectedRecord) {
  TempFolder dir;
  PrefData pref;
  pref.screen_width = -99;  // reading starts from the defaults
  ASSERT_EQ(read_pref_file(dir.write("pref.ini", GetParam().content), pref), 1);
  PrefData expected;
  GetParam().change(expected);
  EXPECT_EQ(pref, expected);
}

// A "/" plus 510 bytes makes 511, the longest folder a line may hold. With a trailing "/" the line
// is 512 bytes and still accepted, because the separator is stripped first.
const std::string kFolder511 = "/" + std::string(510, 'f');

// The rows show these rules. Keys match as prefixes after leading blanks. Numbers may be signed,
// but a malformed or out-of-range value leaves the field alone. A long line is read only from its
// start and its rest is dropped. A folder line that is missing, blank or over 511 bytes is
// ignored, never cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefFileRead,
    testing::Values(
        ReadCase{"FolderOnNextLineLosesTrailingSeparator", "BATCHTEMP_DIR\n/work/batch/\n",
                 [](PrefData& p) { p.batchtemp_dir = "/work/batch"; }},
        ReadCase{"CrLfLines", "SCREEN_WIDTH 800\r\nBATCHTEMP_DIR\r\n/work/batch\r\nMESH_DIR\r\n/m \r\n",
                 [](PrefData& p) {
                   // With CRLF input the "\r" is dropped from numbers and folders, and so is the
                   // blank before it in "/m ".
                   p.screen_width = 800;
                   p.batchtemp_dir = "/work/batch";
                   p.mesh_dir = "/m";
                 }},
        ReadCase{"EveryKey",
                 "SCREEN_WIDTH 1\nSCREEN_HEIGHT 2\nCHILD_WIDTH 3\nCHILD_HEIGHT 4\nCHILD_SAVED 5\n"
                 "VIEW_2D_RENDER 6\nVIEW_3D_RENDER 7\nVIEW_CACHE 8\nUNIT_TYPE 9 10 11 12 13 14\n"
                 "DEF_CORENUM 15\nDICOM_DIR\n/d\nPROJECT_DIR\n/p\nTEMP_DIR\n/t\nBATCHTEMP_DIR\n/b\n"
                 "MESH_DIR\n/m\nICEM_VERS 16\n",
                 [](PrefData& p) {
                   // Aggregate order: screen size, child size, saved flag, 2D and 3D render,
                   // cache, six units, core count, the folders for dicom, project, temp, batch
                   // temp and mesh, then the version.
                   p = {1, 2, 3, 4, 5, 6, 7, 8, {9, 10, 11, 12, 13, 14}, 15, "/d", "/p", "/t", "/b", "/m", 16};
                 }},
        ReadCase{"KeyMatchesAsPrefix", "SCREEN_WIDTHX 800\n", [](PrefData& p) { p.screen_width = 800; }},
        ReadCase{"LeadingBlanksBeforeKey", "  \tVIEW_CACHE 12\n", [](PrefData& p) { p.view_cache = 12; }},
        ReadCase{"CommentAndShortLineChangeNothing", "#SCREEN_WIDTH 800\nABC\n", [](PrefData&) {}},
        ReadCase{"ThreeUnitTypesKeepTheOthers", "UNIT_TYPE 1 2 3\n",
                 [](PrefData& p) { p.units_setting = {1, 2, 3, 0, 0, 0}; }},
        ReadCase{"UnitTypesStopAtFirstNonNumber", "UNIT_TYPE 4 5 x 7\n",
                 [](PrefData& p) { p.units_setting = {4, 5, 0, 0, 0, 0}; }},
        ReadCase{"SignedNumbers", "VIEW_CACHE -3\nDEF_CORENUM +4\n",
                 [](PrefData& p) {
                   // A leading "-" and a leading "+" are both accepted.
                   p.view_cache = -3;
                   p.def_corenum = 4;
                 }},
        ReadCase{"MalformedOrOutOfRangeNumbersChangeNothing",
                 "SCREEN_WIDTH abc\nSCREEN_HEIGHT 99999999999\nCHILD_WIDTH\nCHILD_HEIGHT +\n", [](PrefData&) {}},
        ReadCase{"UnknownKeyPassedOver", "SOMETHING_ELSE 4\nICEM_VERS 7\n", [](PrefData& p) { p.icem_vers = 7; }},
        ReadCase{"FolderKeyAsLastLineKeepsField", "SCREEN_WIDTH 640\nMESH_DIR", [](PrefData& p) { p.screen_width = 640; }},
        ReadCase{"EmptyFolderLineKeepsField", "TEMP_DIR\n\nPROJECT_DIR\n \t\r\nDEF_CORENUM 2\n",
                 [](PrefData& p) { p.def_corenum = 2; }},
        ReadCase{"FolderOfMaximumLength", "DICOM_DIR\n" + kFolder511 + "/\n",
                 [](PrefData& p) { p.dicom_dir = kFolder511; }},
        ReadCase{"OverlongFolderIgnoredNotCut", "DICOM_DIR\n" + kFolder511 + "x\nVIEW_CACHE 3\n",
                 [](PrefData& p) { p.view_cache = 3; }},
        ReadCase{"VeryLongFolderLineIgnored", "DICOM_DIR\n/" + std::string(10000, 'g') + "\nVIEW_CACHE 3\n",
                 [](PrefData& p) { p.view_cache = 3; }},
        // The rest of a long line is dropped, never read as a setting line.
        ReadCase{"TailOfLongCommentIsNoSetting", "#" + std::string(498, '-') + "SCREEN_WIDTH 5\n", [](PrefData&) {}},
        ReadCase{"LongSettingLineReadFromItsStart", "SCREEN_WIDTH 800" + std::string(600, ' ') + "x\n",
                 [](PrefData& p) { p.screen_width = 800; }},
        ReadCase{"OverlongFirstWordIsNoSetting", "SCREEN_WIDTH" + std::string(200, 'x') + " 800\n", [](PrefData&) {}},
        ReadCase{"EmptyFile", "", [](PrefData&) {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A missing file gives 0 and a full default record, which overwrites the folder set beforehand.
TEST(PrefFile, MissingFileGivesDefaults) {
  TempFolder dir;
  PrefData pref;
  pref.batchtemp_dir = "/elsewhere";
  EXPECT_EQ(read_pref_file(dir.file("pref.ini"), pref), 0);
  EXPECT_EQ(pref, PrefData{});
  EXPECT_EQ(pref.batchtemp_dir, "/opt/qvscope_se/temp_batch");
  EXPECT_EQ(pref.dicom_dir, "/opt/qvscope_se/data");
  EXPECT_EQ(pref.temp_dir, "/opt/qvscope_se/temp");
}

// Every unreadable kind supplied by the test support must give 0 and the defaults, as a missing
// file does.
TEST(PrefFile, UnreadablePathGivesDefaults) {
  test::UnreadablePaths unreadable;
  for (const test::UnreadablePath& p : unreadable.all()) {
    SCOPED_TRACE(p.kind);
    PrefData pref;
    pref.batchtemp_dir = "/elsewhere";
    EXPECT_EQ(test::read_without_waiting(p.path, [&] { return read_pref_file(p.path, pref); }), 0);
    EXPECT_EQ(pref, PrefData{});
  }
}

// Pins the exact bytes of a default file: "\n" line ends, values aligned after the keys, and
// folders on their own lines. There are no mesher lines because the default mesher folder is
// empty.
TEST(PrefFile, WritesTheLayoutWithLineFeeds) {
  TempFolder dir;
  std::string path = dir.file("pref.ini");
  ASSERT_EQ(write_pref_file(path, PrefData{}), 1);
  EXPECT_EQ(read_bytes(path),
            "# Application Preferences File\n#\n"
            "SCREEN_WIDTH   1280\nSCREEN_HEIGHT  1024\nCHILD_WIDTH    1024\nCHILD_HEIGHT   768\n"
            "CHILD_SAVED    0\nVIEW_2D_RENDER 0\nVIEW_3D_RENDER 1\nVIEW_CACHE     24\n"
            "UNIT_TYPE      0 0 0 0 0 0\nDEF_CORENUM    1\n"
            "DICOM_DIR\n/opt/qvscope_se/data\nPROJECT_DIR\n/opt/qvscope_se/data\n"
            "TEMP_DIR\n/opt/qvscope_se/temp\nBATCHTEMP_DIR\n/opt/qvscope_se/temp_batch\n#\n");
}

// Negative values, 2147483647 among the units and a folder containing a blank must all survive
// writing and reading back.
TEST(PrefFile, RoundTripKeepsEveryField) {
  TempFolder dir;
  std::string path = dir.file("pref.ini");
  PrefData written{1920, -1080, 800, 600, 1, 2, 0, 48, {1, -2, 3, 4, 5, 2147483647}, 8,
                   "/data/dicom", "/data/projects", "/tmp/qv", "/tmp/qv batch", "/opt/mesher", 11};
  ASSERT_EQ(write_pref_file(path, written), 1);
  PrefData read;
  ASSERT_EQ(read_pref_file(path, read), 1);
  EXPECT_EQ(read, written);
}

// The mesher lines are written only for a mesher folder longer than one
// character, so its version falls back to the default.
TEST(PrefFile, ShortMeshFolderLeavesOutMesherLines) {
  // A mesher folder of zero and one of one character are both too short. Reading back gives the
  // default version 5 and an empty folder.
  for (const char* mesh_dir : {"", "/"}) {
    TempFolder dir;
    std::string path = dir.file("pref.ini");
    PrefData written;
    written.mesh_dir = mesh_dir;
    written.icem_vers = 9;
    ASSERT_EQ(write_pref_file(path, written), 1);
    EXPECT_EQ(read_bytes(path).find("MESH_DIR"), std::string::npos);
    EXPECT_EQ(read_bytes(path).find("ICEM_VERS"), std::string::npos);
    PrefData read;
    ASSERT_EQ(read_pref_file(path, read), 1);
    EXPECT_EQ(read.icem_vers, 5);
    EXPECT_EQ(read.mesh_dir, "");
  }
}

// A folder that cannot stand on one line of at most 511 bytes would corrupt
// the file or be cut on reading: it is refused and the old file stays.
TEST(PrefFile, UnwritableFolderRefusedAndOldFileKept) {
  // Three folders that cannot stand on one line: one of 512 bytes, one with a "\n" that would add
  // a SCREEN_WIDTH line, and one with a "\r" that reading would strip.
  TempFolder dir;
  std::string path = dir.write("pref.ini", "old");
  PrefData overlong;
  overlong.temp_dir = kFolder511 + "x";
  PrefData line_break;
  line_break.project_dir = "/a\nSCREEN_WIDTH 1";
  PrefData carriage_return;
  carriage_return.mesh_dir = "/a\r";
  for (const PrefData& pref : {overlong, line_break, carriage_return}) {
    EXPECT_EQ(write_pref_file(path, pref), 0);
    EXPECT_EQ(read_bytes(path), "old");
  }
  // Only pref.ini remains, so a refused write leaves no other file behind.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"pref.ini"});
}

// A path under folders that do not exist gives 0.
TEST(PrefFile, MissingFolderFailsToWrite) {
  TempFolder dir;
  EXPECT_EQ(write_pref_file(dir.file("no/such/pref.ini"), PrefData{}), 0);
}

// A write that the file-size limit stops (as on a full disk) gives 0 and
// leaves the old file byte-identical. Run in a child so the limit stays there.
TEST(PrefFile, FailedWriteLeavesOldFile) {
  // After fork the lowered limit applies only to the child. Ignoring SIGXFSZ makes the over-limit
  // write fail with an error rather than kill the child. The exit code reports whether
  // write_pref_file returned 0.
  TempFolder dir;
  std::string path = dir.write("pref.ini", "SCREEN_WIDTH 640\n");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    // 64 bytes is well under the size of a default file, so the write is cut off partway.
    struct rlimit limit = {64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(write_pref_file(path, PrefData{}) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal fails here instead of passing as exit code 0.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-off write was reported as success";
  EXPECT_EQ(read_bytes(path), "SCREEN_WIDTH 640\n");
  // No leftover file means the partial write did not remain in the folder.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"pref.ini"});
}

}  // namespace
}  // namespace qv
