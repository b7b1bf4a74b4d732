// The files around an analysis step, without the form: what a stopped
// solver has left and the stale outputs removed before a run.
#include "jobdeck/run_outputs.h"

#include <gtest/gtest.h>

#include "runner_fixture.h"
#include "support/fixture_builder.h"

namespace jobdeck::test {
namespace {

using qv::test::FixtureBuilder;

// Builds a displacement-file fixture: the magic, a fixed head block, then for each step the pair
// {i + 1, 1} and a further block. With cut set, the last four bytes are dropped, so the final step
// record ends short.
std::string bdsp(int steps, bool cut = false) {
  FixtureBuilder b;
  b.magic("BDS8.0").i32s(0, 5);
  for (int i = 0; i < steps; ++i) b.i32s({i + 1, 1}).i32s(0, 5);
  std::string bytes = b.str();
  return cut ? bytes.substr(0, bytes.size() - 4) : bytes;
}

// Builds a stress file in the same layout, with its own magic and block sizes and no way to cut a
// step short.
std::string bstr(int steps) {
  FixtureBuilder b;
  b.magic("BST8.0").i32s(0, 9);
  for (int i = 0; i < steps; ++i) b.i32s({i + 1, 1}).i32s(0, 4);
  return b.str();
}

TEST(RunOutputs, PartialResultsNeedAStepInBothFiles) {
  struct Case {
    const char* what;
    std::string bdsp, bstr;  // "" writes no file
    bool partial;
  };
  // Each row changes one thing from the first row. "another magic" keeps bdsp(1)'s bytes after the
  // first eight and replaces the first eight, which cover the magic.
  const Case cases[] = {
      {"both have a step", bdsp(1), bstr(2), true},
      {"no stress step", bdsp(1), bstr(0), false},
      {"no displacement step", bdsp(0), bstr(1), false},
      {"a step cut short", bdsp(1, true), bstr(1), false},
      {"no stress file", bdsp(1), "", false},
      {"another magic", "XXXXXXXX" + bdsp(1).substr(8), bstr(1), false},
  };
  for (const Case& c : cases) {
    // A fresh fixture for each row, so a file written for one row can never be seen by the next.
    RunnerFixture f;
    RunnerState s = f.state();
    // An empty string means no file is written, so "no stress file" checks a missing file rather
    // than an empty one.
    if (!c.bdsp.empty()) RunnerFixture::write(s.work_bdsp_path, c.bdsp);
    if (!c.bstr.empty()) RunnerFixture::write(s.work_bstr_path, c.bstr);
    EXPECT_EQ(has_partial_results(s), c.partial) << c.what;
  }
}

TEST(RunOutputs, StaleSolverOutputsGoWhateverTheirCase) {
  RunnerFixture f;
  RunnerState s = f.state();
  // The same extensions appear in upper, lower and mixed case, so the removal has to match names
  // whatever their case.
  const char* stale[] = {"EXEC.Bdsp", "exec.bstr", "qv_tmp.Bdsp", "QV_TMP.BSTR", "qv_tmp.rst", "qv_tmp.SOL",
                         "qv_tmp.shl", "solver.log", "EXEC.INP",  "EXEC.RST2",   "exec.log",   "EXEC.SOL",
                         "EXEC.SHL",   "EXEC.RST1"};
  for (const char* name : stale) RunnerFixture::write(f.work + "/" + name, "old");
  // These two names are not among the stale outputs, so they must survive: the binary input for
  // the coming run and a qv_tmp file with another extension.
  RunnerFixture::write(f.work + "/EXEC.BINP", "input");
  RunnerFixture::write(f.work + "/qv_tmp.st02", "surface");
  remove_stale_solver_outputs(s);
  for (const char* name : stale) EXPECT_FALSE(std::filesystem::exists(f.work + "/" + name)) << name;
  EXPECT_TRUE(std::filesystem::exists(f.work + "/EXEC.BINP"));
  EXPECT_TRUE(std::filesystem::exists(f.work + "/qv_tmp.st02"));
}

}  // namespace
}  // namespace jobdeck::test
