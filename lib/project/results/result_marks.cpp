/*
 * Maps a result's extension to its reader's version probe. Only a probe result of 1, a known
 * magic, passes, and extensions without a probe always pass.
 */
#include "project/results/result_marks.h"

#include <cstdint>

#include "common/component_names.h"
#include "project/results/bdsp_file.h"
#include "project/results/bstr_file.h"
#include "project/solver/solver_workfolder.h"

namespace qv {

bool carries_result_mark(std::string_view extension, const std::string& path) {
  int32_t version = 0;
  if (extension == kExtBdsp) return probe_bdsp_version(path, version) == 1;
  if (extension == kExtBstr) return probe_bstr_version(path, version) == 1;
  if (extension == kExtRst) return probe_restart_version(path, version) == 1;
  return true;
}

}  // namespace qv
