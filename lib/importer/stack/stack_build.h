// The build of a new project from a stack of slice images: the check of the
// output project, the common size, the volume, and the four files ".ctm",
// ".sys", ".set" and ".pai", with the messages and progress steps the user
// sees. The build writes the files under temporary names and puts them in
// place only when all four are complete, deleting with them the components
// that an old project of the same name marked (other than the four): the
// project is wholly old or wholly new, also after a kill (project_staging.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "importer/stack/project_staging.h"

namespace qv {

class Dialogs;
class Localize;

struct StackBuildInput {
  std::vector<std::string> images;  // in list order
  int32_t tiff_mode = 0;            // as the form holds it
  ProjectPaths output;
  double pixel_x = 0.1;  // mm
  double pixel_y = 0.1;
  double slice_distance = 0.1;
  bool reverse_rows = false;
  bool median = false;
  bool level_shift = true;   // TIFF volumes only
  std::string patient_name;  // UTF-8, at most 63 bytes as CP932
};

// What the form shows while the build runs.
class StackBuildView {
 public:
  virtual ~StackBuildView() = default;
  // The progress bar, 0-100.
  virtual void show_progress(int percent) = 0;
  // The size search is over: the form keeps the common size (0 x 0 when
  // none was found), takes the list's TIFF mode anew and refreshes itself.
  virtual void size_found(int32_t width, int32_t height) = 0;
};

// Builds the project. Messages are translated through `localize` and shown
// in a plain box of `dialogs`; the overwrite question is asked through
// Localize::ShowMessageDialog. Image work runs on up to `threads` threads;
// everything the user sees happens on the calling thread, in the order of a
// build that reads one image after another. Another program's write of the
// project met on the way is waited for as `wait` says. True when the
// project was written.
bool build_stack_project(const StackBuildInput& input, Dialogs& dialogs, const Localize& localize,
                         StackBuildView& view, int threads, const GroupWait& wait = {});

}  // namespace qv
