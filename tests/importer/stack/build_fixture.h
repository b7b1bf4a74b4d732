// A build of a project from images in a fresh folder, with scripted dialogs,
// the progress steps recorded, and the written project read back.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/language/localize.h"
#include "importer/stack/stack_build.h"
#include "project/image/ctm_file.h"
#include "project/image/pai_file.h"
#include "support/failing_allocations.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace qv::test {

class RecordingView : public StackBuildView {
 public:
  void show_progress(int percent) override { progress.push_back(percent); }
  void size_found(int32_t width, int32_t height) override { sizes.push_back({width, height}); }

  std::vector<int> progress;
  std::vector<std::pair<int32_t, int32_t>> sizes;
};

// A view during whose build every allocation on the work threads fails:
// from the start when `failing` is made before it, else from the end of the
// size search on.
struct FailingAfterSearchView : RecordingView {
  void size_found(int32_t width, int32_t height) override {
    RecordingView::size_found(width, height);
    if (!failing) failing.emplace();
  }
  std::optional<FailingAllocations> failing;
};

// The CT volume and acquisition record of a written project, released on
// destruction.
struct WrittenProject {
  CtmData ctm{};
  PaiData pai{};
  ~WrittenProject() {
    free_ctm_data(ctm);
    free_pai_data(pai);
  }
  // Voxel (x, y, z) as unsigned 16-bit.
  int value(int x, int y, int z) const {
    return static_cast<uint16_t>(ctm.volume[x + ctm.nx * (y + ctm.ny * z)]);
  }
};

class BuildFixture : public ::testing::Test {
 protected:
  BuildFixture() {
    EXPECT_EQ(make_project_paths(dir.file("proj.sys"), input.output), 1);
  }

  // Adds an image file to the list.
  void add(const std::string& name, const std::string& bytes) { input.images.push_back(dir.write(name, bytes)); }

  bool build(int threads = 3) { return build_stack_project(input, dialogs, localize, view, threads, wait); }

  // Reads the written ".ctm" and ".pai" into `project`; false when either fails.
  bool read_back(WrittenProject& project) {
    return read_ctm_file(input.output.ctm, project.ctm) == 1 && read_pai_file(input.output.pai, project.pai) == 1;
  }

  TempFolder dir;
  StackBuildInput input;
  ScriptedDialogs dialogs;
  Localize localize;
  RecordingView view;
  GroupWait wait;  // for another program's write of the project
};

}  // namespace qv::test
