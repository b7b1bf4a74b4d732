// The small operations around a solver run: the version of a restart file
// from its head, the version of a solver input text from its first line, and
// the tidy of the work folder after a run (wanted outputs renamed under the
// work base name, the log kept, scratch files deleted). Names are those of
// solver_work_names.h; the process's current folder is never changed.
#pragma once

#include <cstdint>
#include <string>

#include "project/magics.h"

namespace qv {

// First line of a converted solver input; the first 12 characters tell the
// version.
inline constexpr const char* kTitleV1 = "TITLE QVv1.0";
inline constexpr const char* kTitleV2 = "TITLE QVv2.0";

// Version (1 or 2) of the restart file `path` (matched without regard to
// case). `version` is set to 0 first and stays 0 unless the result is 1.
// Returns 1 done; 0 the file cannot be opened; -1 shorter than 12 bytes or a
// magic of neither version.
int32_t probe_restart_version(const std::string& path, int32_t& version);

// Version (1 or 2) of the solver input text `path` from its first line.
// `version` is set to 0 first. Returns 1 done; 0 the file cannot be opened;
// -1 the first line begins with neither title (an empty file included).
int32_t probe_title_version(const std::string& path, int32_t& version);

// What a tidy is for.
enum SolverTidyKind : int32_t {
  kTidyNothing = 0,       // returns 1 at once
  kTidyAfterFailure = -1, // a failed run: keep the log, drop the outputs
  kTidyAfterSuccess = 1,  // a finished run: outputs renamed under "qv_tmp"
  kTidyKeepInput = 2,     // a run whose input is kept as "EXEC.ORG"
  // any other value only deletes the scratch files
};

// Tidies the work folder `folder` after a solver run of `kind`. Missing files
// are no failure. Returns 1 done; -1 when the folder does not exist, or for
// kind 1 when "EXEC.Bdsp" or "EXEC.Bstr" cannot be renamed or "EXEC.RST2" is
// no readable restart file (the folder is then left half tidied and the
// scratch files stay).
int32_t tidy_solver_folder(int32_t kind, const std::string& folder);

}  // namespace qv
