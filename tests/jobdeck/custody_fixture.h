// An analysis run headless from its solver's end on, for the tests of the
// custody of its results: a project whose solver leaves every kind of
// result, the places that may hold them, and a runner started over the
// analysis's work folder as the program starts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/programs/outside_programs.h"
#include "headless_host.h"
#include "jobdeck/messages.h"
#include "platform/files/file_group.h"
#include "project/kept/kept_messages.h"
#include "runner_fixture.h"
#include "support/kept_folders.h"

namespace jobdeck::test {

namespace fs = std::filesystem;
using Files = qv::test::FileBytes;

inline Files files_in(const std::string& folder) { return qv::test::regular_files_in(folder); }

// The folders in `folder`, hidden ones too.
inline std::vector<std::string> folders_in(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_directory()) found.push_back(entry.path().filename().string());
  return found;
}

// `files` without the hidden ones.
inline Files visible(Files files) {
  std::erase_if(files, [](const auto& file) { return file.first.front() == '.'; });
  return files;
}

inline std::string text(std::string_view japanese) { return std::string(japanese); }

// What a run of the solver gives its project, under the project's names:
// both result files, a restart file of the second version with its
// companions, and the log.
inline const Files kSolverResults = {{"p.Bdsp", "displacements"},
                                     {"p.Bstr", "stresses"},
                                     {"p.rst", std::string("\0\0\0\0R2S6.2\0\0", 12)},
                                     {"p.sol", "solution"},
                                     {"p.shl", "shells"},
                                     {"p.log", "solver log"}};

// An analysis project in a folder of its own, whose settings keep restart
// files, with model files that a rebuild replaces, and the solver of the
// fixture's runner leaving kSolverResults, the run cut short (code -1, a
// partial result).
struct Analysis {
  explicit Analysis(const std::string& pref = "default") : f("C", pref) {
    sys = f.project(folder, "p", kAnalysisStatus);
    qv::SetData set{};
    EXPECT_EQ(qv::read_set_file(component(".set"), set), 1);
    set.keep_restart = 1;
    EXPECT_EQ(qv::write_set_file(component(".set"), set), 1);
    for (const char* ext : {".pai", ".ctm", ".geom"}) RunnerFixture::write(component(ext), std::string("model ") + ext);
    solver_leaves("displacements");
  }

  // The solver leaves kSolverResults, but `displacements` in its ".Bdsp".
  void solver_leaves(const std::string& displacements) const {
    qv::standin::write_scenario(f.program_folder, qv::kSolver2Program,
                                "write EXEC.Bdsp " + displacements + "\n"
                                "write EXEC.Bstr stresses\n"
                                "write EXEC.Adsp further\n"
                                "write EXEC.RST2 \\0\\0\\0\\0R2S6.2\\0\\0\n"
                                "write EXEC.SOL solution\n"
                                "write EXEC.SHL shells\n"
                                "write EXEC.LOG solver log\n"
                                "write EXEC.PRN listing\n"
                                "print ##$$ExSv end -1 1\n");
  }

  std::string component(const char* ext) const { return sys.substr(0, sys.size() - 4) + ext; }

  // Rebuilds the model as the slice importer does: new image and volume
  // files in one group commit.
  void rebuild() const {
    qv::FileGroup group(sys);
    for (const char* ext : {".pai", ".ctm"}) RunnerFixture::write(group.stage(component(ext), ext), "rebuilt");
    EXPECT_EQ(group.commit(), -1);
  }

  // True when a result file of the run lies in the work folder, under the
  // tidy's name or the solver's.
  bool results_in_work_folder() const {
    for (const char* name : {"qv_tmp.Bdsp", "qv_tmp.Bstr", "EXEC.Bdsp", "EXEC.Bstr"})
      if (fs::exists(f.work + "/" + name)) return true;
    return false;
  }

  // The places that hold the whole results of the run: the project, each
  // kept set, the work folder.
  int copies_of_results() const {
    const auto holds = [](const Files& files, const std::string& bdsp, const std::string& bstr) {
      return files.count(bdsp) && files.at(bdsp) == "displacements" && files.count(bstr) &&
             files.at(bstr) == "stresses";
    };
    int copies = holds(files_in(folder), "p.Bdsp", "p.Bstr") ? 1 : 0;
    for (const std::string& kept : qv::test::kept_folders(folder))
      if (holds(qv::test::kept_results_in(kept), "p.Bdsp", "p.Bstr")) ++copies;
    const Files work = files_in(f.work);
    for (const auto& [bdsp, bstr] : {std::pair{"qv_tmp.Bdsp", "qv_tmp.Bstr"}, {"EXEC.Bdsp", "EXEC.Bstr"},
                                     {"qv_tmp.Bdsp", "EXEC.Bstr"}, {"EXEC.Bdsp", "qv_tmp.Bstr"}})
      if (holds(work, bdsp, bstr)) ++copies;
    return copies;
  }

  RunnerFixture f;
  std::string folder = f.root + "/projects/p";
  std::string sys;
};

// A runner started over the analysis's work folder as the program starts,
// with its host; it speaks Japanese, or English when asked to.
struct Runner {
  explicit Runner(const Analysis& a, bool english = false) : s(a.f.state()), host(s) {
    if (!english) return;
    EXPECT_EQ(s.localize.ReadLanguageFile(s.language_file_path), 1);
    add_jobdeck_messages(s.localize);
  }
  RunnerState s;
  HeadlessHost host;
};

// What a start says of the outputs of the run of `sys_path` left in `folder`.
inline std::string left_message(const std::string& sys_path, const std::string& folder) {
  return text(kRunEndNotNotedText) + "\n" + sys_path + "\n" + text(kRunOutputsLeftText) + "\n" + folder + "\n" +
         text(qv::kKeptFolderIsYoursText);
}

// After a start anew: the outputs in one folder in `where` as the solver
// left them, under the project's names and without a record (no look puts
// them in), said once; the work folder and the note without them.
inline std::string expect_left_in(const Analysis& a, const Runner& r, const std::string& where) {
  const std::vector<std::string> left = qv::test::kept_folders(where);
  EXPECT_EQ(left.size(), 1u);
  if (left.size() != 1) return "";
  EXPECT_EQ(qv::test::regular_files_in(left[0]), kSolverResults);
  EXPECT_EQ(r.host.texts, std::vector<std::string>{left_message(a.sys, left[0])});
  EXPECT_EQ(r.host.log, std::vector<std::string>{text(kResultsNotPlacedLogText) + left[0]});
  EXPECT_FALSE(a.results_in_work_folder());
  EXPECT_FALSE(fs::exists(r.s.run_note_path));
  return left[0];
}

}  // namespace jobdeck::test
