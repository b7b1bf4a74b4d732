/*
 * Tests the two version probes and tidy_solver_folder, which sorts what a solver run leaves in a
 * folder into kept work names and removed files. Each probe case writes one file into a fresh
 * temporary folder and checks both the return code and the version the probe writes back. The code
 * is 1 for recognised, -1 for present but short or unknown, and 0 for absent. Each tidy case fills
 * a folder, runs one kind of tidy, and compares the whole listing, contents included, with the
 * expected one. So a stray leftover or a wrongly removed file fails a case just as a wrong rename
 * does.
 */
#include "project/solver/solver_workfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace qv {
namespace {

using test::read_bytes;
using test::TempFolder;
using Files = std::map<std::string, std::string>;  // name -> content

// A restart head: an int32 the probe does not look at, then the magic.
std::string restart(const std::string& magic8) { return std::string("\x01\x00\x00\x00", 4) + magic8; }
// Each head is 12 bytes: the int32 1, then 8 magic bytes. The two versions differ in the second
// magic byte. Version 2 ends in arbitrary bytes, which the probe must not compare.
const std::string kRestartV1 = restart(std::string("R1S6.2\0\0", 8));
const std::string kRestartV2 = restart("R2S6.2zz");

// ---------------------------------------------------------------- probes

struct ProbeCase {
  const char* name;
  std::string content;  // written as "probe.x" unless `absent`
  bool absent;
  // 1 when recognised, -1 when present but too short or of unknown magic, 0 when no file is found.
  int32_t result;
  // The version expected afterwards; 0 on every failure and when the file is missing.
  int32_t version;
};
// Lets gtest show a failing case by its name instead of its bytes.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

// Writes the case's file (unless absent) and checks what `probe` makes of it.
void expect_probe(int32_t (*probe)(const std::string&, int32_t&), const ProbeCase& c) {
  TempFolder dir;
  // "Missing" cases leave the folder empty, so the probe is handed a path that names nothing.
  if (!c.absent) dir.write("probe.x", c.content);
  // Starting at 77 shows the probe writes 0 before it looks, even when it then fails or finds no
  // file.
  int32_t version = 77;
  EXPECT_EQ(probe(dir.file("probe.x"), version), c.result);
  EXPECT_EQ(version, c.version) << "the version is cleared first and set only on success";
}

class ProbeRestartVersion : public testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeRestartVersion, ReadsTheVersionFromTheMagic) { expect_probe(probe_restart_version, GetParam()); }

// ElevenBytes is one byte short of the 12-byte head. MagicAtOffsetZero shows the magic is looked
// for only after the first four bytes. DifferentSixthCharacter shows that the "6.2" is compared as
// well as the version digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeRestartVersion,
    testing::Values(ProbeCase{"Version1", kRestartV1, false, 1, 1},
                    ProbeCase{"Version2WhateverTheLastTwoBytes", kRestartV2 + "more data", false, 1, 2},
                    ProbeCase{"ExactlyTwelveBytes", restart("R2S6.2\x7f\x7f"), false, 1, 2},
                    ProbeCase{"ElevenBytes", kRestartV2.substr(0, 11), false, -1, 0},
                    ProbeCase{"Empty", "", false, -1, 0},
                    ProbeCase{"DifferentSixthCharacter", restart("R2S6.3zz"), false, -1, 0},
                    ProbeCase{"MagicAtOffsetZero", "R2S6.2\0\0\0\0\0\0", false, -1, 0},
                    ProbeCase{"Missing", "", true, 0, 0}),
    [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

class ProbeTitleVersion : public testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTitleVersion, ReadsTheVersionFromTheFirstLine) { expect_probe(probe_title_version, GetParam()); }

// The title must be the very first line and read "TITLE QVv1.0" or "TITLE QVv2.0". Text after the
// version and a missing line end are accepted. A blank first line, a line break inside the title,
// or another major or minor number is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeTitleVersion,
    testing::Values(ProbeCase{"Version1", "TITLE QVv1.0\r\nNODE 1\n", false, 1, 1},
                    ProbeCase{"Version2WithMoreText", "TITLE QVv2.0 femur, left side\nNODE 1\n", false, 1, 2},
                    ProbeCase{"TitleWithoutLineEnd", "TITLE QVv2.0", false, 1, 2},
                    ProbeCase{"OtherVersion", "TITLE QVv3.0\n", false, -1, 0},
                    ProbeCase{"OtherMinorVersion", "TITLE QVv1.5\n", false, -1, 0},
                    ProbeCase{"TitleOnTheSecondLine", "\nTITLE QVv1.0\n", false, -1, 0},
                    ProbeCase{"ShortFirstLine", "TITLE QV\nv1.0\n", false, -1, 0},
                    ProbeCase{"Empty", "", false, -1, 0},
                    ProbeCase{"Missing", "", true, 0, 0}),
    [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

// Names are written in one case and asked for in another, so the probes must match names without
// regard to case. A folder passed as the file counts as absent and gives 0, not -1.
TEST(Probes, FindTheFileWithoutRegardToCaseAndRefuseAFolder) {
  TempFolder dir;
  dir.write("P01.RST", kRestartV2);
  dir.write("EXEC.inp", "TITLE QVv1.0\n");
  int32_t version = 0;
  EXPECT_EQ(probe_restart_version(dir.file("p01.rst"), version), 1);
  EXPECT_EQ(version, 2);
  EXPECT_EQ(probe_title_version(dir.file("EXEC.INP"), version), 1);
  EXPECT_EQ(version, 1);
  // The folder itself, not a file in it, so the probe sees a directory under the path.
  EXPECT_EQ(probe_restart_version(dir.path(), version), 0);
  EXPECT_EQ(probe_title_version(dir.path(), version), 0);
}

// ---------------------------------------------------------------- tidy

const std::vector<std::string> kScratch = {
    "EXEC.WK1",   "EXEC.WK2",   "EXEC.RST",   "EXEC.RST1",  "EXEC.RUB1",  "EXEC.RUB2",
    "ASE-LU.out", "ASE-RS.out", "FORT14.DAT", "FORT17.DAT", "FORT18.DAT", "FORT19.DAT",
    "FORT20.DAT", "fort.10",    "fort.9",     "fort.51",    "core"};

// Files named after themselves (content = name), plus every scratch file.
Files solver_left(std::vector<std::string> names, bool with_scratch = true) {
  Files files;
  // Content equals the name, so a case shows which file a work name was renamed from.
  for (const auto& name : names) files[name] = name;
  if (with_scratch)
    for (const auto& name : kScratch) files[name] = "scratch";
  return files;
}

// Later entries replace earlier ones of the same name; the cases use this to put old files under
// the work names.
Files with(Files files, const Files& more) {
  for (const auto& [name, content] : more) files[name] = content;
  return files;
}

// The EXEC files a complete run leaves, plus keep.txt, which every tidy in these cases leaves in
// place.
const std::vector<std::string> kFullRun = {"EXEC.Bdsp", "EXEC.Bstr", "EXEC.Adsp", "EXEC.Astr",
                                           "EXEC.LOG",  "EXEC.PRN",  "EXEC.INP",  "EXEC.SOL",
                                           "EXEC.SHL",  "keep.txt"};

struct TidyCase {
  const char* name;
  // From the cases: 0 does nothing, 1 is a finished run, -1 a failed run, 2 a run whose input is
  // kept, and any other value removes only scratch.
  int32_t kind;
  Files before;
  // The expected return value of tidy_solver_folder.
  int32_t result;
  Files after;  // the whole folder afterwards
};
void PrintTo(const TidyCase& c, std::ostream* os) { *os << c.name; }

class TidySolverFolder : public testing::TestWithParam<TidyCase> {};

TEST_P(TidySolverFolder, LeavesTheSpecifiedListing) {
  const TidyCase& c = GetParam();
  TempFolder dir;
  for (const auto& [name, content] : c.before) dir.write(name, content);
  // The working folder is recorded so the test can require the tidy to leave it as it found it.
  const auto current = std::filesystem::current_path();

  EXPECT_EQ(tidy_solver_folder(c.kind, dir.path()), c.result);

  EXPECT_EQ(std::filesystem::current_path(), current);
  Files after;
  // Reads every name actually present, so files the tidy left or created unexpectedly show up in
  // the comparison.
  for (const auto& name : dir.names()) after[name] = read_bytes(dir.file(name));
  EXPECT_EQ(after, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TidySolverFolder,
    testing::Values(
        TidyCase{"NothingToDo", 0, solver_left({"EXEC.Bdsp", "EXEC.LOG"}), 1, solver_left({"EXEC.Bdsp", "EXEC.LOG"})},
        TidyCase{"FinishedRunWithVersion2Restart", 1,
                 with(solver_left(kFullRun), {{"EXEC.RST2", kRestartV2},
                                              {"qv_tmp.Bdsp", "old"},
                                              {"qv_tmp.Adsp", "old"},
                                              {"qv_tmp.log", "old"},
                                              {"solver.log", "old"},
                                              {"solver.lst", "old"}}),
                 1,
                 {{"keep.txt", "keep.txt"},
                  {"qv_tmp.Bdsp", "EXEC.Bdsp"},
                  {"qv_tmp.Bstr", "EXEC.Bstr"},
                  {"qv_tmp.Adsp", "EXEC.Adsp"},
                  {"qv_tmp.Astr", "EXEC.Astr"},
                  {"qv_tmp.rst", kRestartV2},
                  {"qv_tmp.sol", "EXEC.SOL"},
                  {"qv_tmp.shl", "EXEC.SHL"},
                  {"solver.log", "EXEC.LOG"},
                  {"solver.lst", "EXEC.PRN"}}},
        // Stale companions go with a stale restart, so a version-2 run
        // always gets its own pair under the work names.
        TidyCase{"Version2RestartReplacesStaleCompanions", 1,
                 with(solver_left({"EXEC.Bdsp", "EXEC.Bstr", "EXEC.SOL", "EXEC.SHL"}, false),
                      {{"EXEC.RST2", kRestartV2}, {"qv_tmp.sol", "old"}, {"qv_tmp.shl", "old"}}),
                 1,
                 {{"qv_tmp.Bdsp", "EXEC.Bdsp"},
                  {"qv_tmp.Bstr", "EXEC.Bstr"},
                  {"qv_tmp.rst", kRestartV2},
                  {"qv_tmp.sol", "EXEC.SOL"},
                  {"qv_tmp.shl", "EXEC.SHL"}}},
        TidyCase{"Version1RestartStandsAlone", 1,
                 with(solver_left({"EXEC.Bdsp", "EXEC.Bstr", "EXEC.SOL", "EXEC.SHL"}),
                      {{"EXEC.RST2", kRestartV1}, {"qv_tmp.rst", "old"}, {"qv_tmp.sol", "old"}, {"qv_tmp.shl", "old"}}),
                 1,
                 {{"qv_tmp.Bdsp", "EXEC.Bdsp"}, {"qv_tmp.Bstr", "EXEC.Bstr"}, {"qv_tmp.rst", kRestartV1}}},
        TidyCase{"NoRestartLeavesNoStaleRestart", 1,
                 with(solver_left({"EXEC.Bdsp", "EXEC.Bstr", "EXEC.SOL", "EXEC.SHL"}),
                      {{"qv_tmp.rst", "old"}, {"qv_tmp.sol", "old"}, {"qv_tmp.shl", "old"}}),
                 1,
                 {{"qv_tmp.Bdsp", "EXEC.Bdsp"}, {"qv_tmp.Bstr", "EXEC.Bstr"}}},
        TidyCase{"MissingDisplacementsFailHalfTidied", 1,
                 with(solver_left({"EXEC.Bstr", "EXEC.LOG", "EXEC.Adsp"}), {{"qv_tmp.Bdsp", "old"}}), -1,
                 with(solver_left({"EXEC.LOG", "EXEC.Adsp"}), {{"qv_tmp.Bstr", "EXEC.Bstr"}})},
        TidyCase{"ElevenByteRestartFails", 1,
                 with(solver_left({"EXEC.Bdsp", "EXEC.Bstr", "EXEC.LOG"}), {{"EXEC.RST2", kRestartV2.substr(0, 11)}}),
                 -1,
                 with(solver_left({"EXEC.LOG"}), {{"EXEC.RST2", kRestartV2.substr(0, 11)},
                                                  {"qv_tmp.Bdsp", "EXEC.Bdsp"},
                                                  {"qv_tmp.Bstr", "EXEC.Bstr"}})},
        TidyCase{"UnknownRestartMagicFails", 1,
                 with(solver_left({"EXEC.Bdsp", "EXEC.Bstr"}, false), {{"EXEC.RST2", restart("R3S6.2zz")}}), -1,
                 {{"EXEC.RST2", restart("R3S6.2zz")}, {"qv_tmp.Bdsp", "EXEC.Bdsp"}, {"qv_tmp.Bstr", "EXEC.Bstr"}}},
        // Outside programs may spell their names in any case; the tidy's
        // own names come out as it spells them, and no stale variant stays.
        TidyCase{"MixedCaseNames", 1,
                 {{"exec.bdsp", "bdsp"},
                  {"Exec.Bstr", "bstr"},
                  {"exec.rst2", kRestartV2},
                  {"exec.sol", "sol"},
                  {"EXEC.shl", "shl"},
                  {"Exec.Log", "log"},
                  {"fort14.dat", "scratch"},
                  {"CORE", "scratch"},
                  {"QV_TMP.BDSP", "old"},
                  {"QV_TMP.RST", "old"},
                  {"Qv_Tmp.Sol", "old"},
                  {"SOLVER.LOG", "old"}},
                 1,
                 {{"qv_tmp.Bdsp", "bdsp"},
                  {"qv_tmp.Bstr", "bstr"},
                  {"qv_tmp.rst", kRestartV2},
                  {"qv_tmp.sol", "sol"},
                  {"qv_tmp.shl", "shl"},
                  {"solver.log", "log"}}},
        // A failed run keeps only its log; its restart file goes too, so a
        // later project cannot pick it up.
        TidyCase{"FailedRun", -1,
                 with(solver_left(kFullRun), {{"EXEC.RST2", kRestartV2}, {"solver.log", "old"}, {"qv_tmp.Bdsp", "earlier"}}),
                 1, {{"keep.txt", "keep.txt"}, {"solver.log", "EXEC.LOG"}, {"qv_tmp.Bdsp", "earlier"}}},
        TidyCase{"RunWithKeptInput", 2,
                 with(solver_left(kFullRun), {{"solver.log", "old"}, {"solver.log2", "old"}, {"EXEC.ORG", "old"}}), 1,
                 {{"keep.txt", "keep.txt"}, {"solver.log2", "EXEC.LOG"}, {"EXEC.ORG", "EXEC.INP"}}},
        TidyCase{"OtherKindsDeleteOnlyScratch", 5, solver_left({"EXEC.Bdsp", "EXEC.LOG", "EXEC.INP"}), 1,
                 solver_left({"EXEC.Bdsp", "EXEC.LOG", "EXEC.INP"}, false)}),
    [](const testing::TestParamInfo<TidyCase>& info) { return std::string(info.param.name); });

// A missing folder is fine for kind 0, which has nothing to do, but every other kind, including
// the unknown 5, returns -1. A plain file given as the folder fails as well, as does a
// 600-character path.
TEST(TidySolverFolderErrors, AMissingFolderFailsForEveryKindButNothing) {
  TempFolder dir;
  const std::string missing = dir.file("no such folder");
  EXPECT_EQ(tidy_solver_folder(0, missing), 1);
  for (int32_t kind : {-1, 1, 2, 5}) EXPECT_EQ(tidy_solver_folder(kind, missing), -1) << kind;
  // write returns the path of the file it made, which then stands in for a folder.
  const std::string file = dir.write("a file", "x");
  EXPECT_EQ(tidy_solver_folder(-1, file), -1);
  EXPECT_EQ(tidy_solver_folder(1, std::string(600, 'a')), -1);
}

}  // namespace
}  // namespace qv
