#include "project/solver/solver_workfolder.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "platform/files/binary_io.h"
#include "platform/files/files.h"
#include "platform/last_error.h"
#include "project/solver/solver_work_names.h"

namespace qv {
namespace {

// The solver's scratch files, deleted after every tidy, in this order.
constexpr std::string_view kScratchNames[] = {
    "EXEC.WK1",   "EXEC.WK2",   "EXEC.RST",   "EXEC.RST1",  "EXEC.RUB1",  "EXEC.RUB2",
    "ASE-LU.out", "ASE-RS.out", "FORT14.DAT", "FORT17.DAT", "FORT18.DAT", "FORT19.DAT",
    "FORT20.DAT", "fort.10",    "fort.9",     "fort.51",    "core"};

// Length of the version part of a restart magic and of a title.
constexpr std::size_t kRestartMagicCompared = 6;
constexpr std::size_t kTitleCompared = 12;

// Reads the first `count` bytes of a file that another program wrote.
// 0 the file cannot be opened, -1 it is shorter, 1 done.
int32_t read_head(const std::string& path, char* out, std::size_t count, int64_t skip = 0) {
  const std::string resolved = resolve_path(path);
  if (!is_regular_file(resolved)) {
    set_last_error("cannot open " + path);
    return 0;
  }
  BinaryReader reader(resolved);
  if (!reader.is_open()) return 0;
  reader.skip(skip);
  reader.bytes(out, count);
  if (!reader.ok()) {
    set_last_error(path + " is too short");
    return -1;
  }
  return 1;
}

// The version whose text `head` begins with, or 0.
int32_t version_of(const char* head, std::size_t compared, const char* v1, const char* v2) {
  if (std::memcmp(head, v1, compared) == 0) return 1;
  if (std::memcmp(head, v2, compared) == 0) return 2;
  return 0;
}

// The work folder with its files found by name without regard to case.
class WorkFolder {
 public:
  explicit WorkFolder(const std::string& folder) : folder_(folder) {}

  std::string path(std::string_view name) const { return resolve_in_folder(folder_, std::string(name)); }
  bool exists(std::string_view name) const { return is_regular_file(path(name)); }

  // Deletes files; a missing file or a failed delete is passed over.
  void remove(std::initializer_list<std::string_view> names) const {
    for (std::string_view name : names) remove_file(path(name));
  }

  // Renames without replacing: false when `from` is missing or `to` exists.
  bool rename(std::string_view from, std::string_view to) const {
    return rename_no_replace(path(from), path(to));
  }

  // Deletes `to`, then renames `from` to it.
  bool replace(std::string_view from, std::string_view to) const {
    remove({to});
    return rename(from, to);
  }

 private:
  std::string folder_;
};

// A failed run: keep its log, drop its outputs. The restart file it may have
// written goes too, so that a later run without a restart of its own cannot
// hand it to another project.
void tidy_after_failure(const WorkFolder& work) {
  work.replace(kSolverLogName, kSolverLogKeptName);
  work.remove({kSolverAdspName, kSolverAstrName, kSolverListingName, kSolverBdspName, kSolverBstrName,
               kConvertedInputName, kSolverShlName, kSolverSolName, kSolverRestartOutName});
}

// A finished run: outputs under the work base name. -1 when the results
// cannot be renamed or the restart file is unreadable.
int32_t tidy_after_success(const WorkFolder& work) {
  const bool bdsp = work.replace(kSolverBdspName, kWorkBdspName);
  const bool bstr = work.replace(kSolverBstrName, kWorkBstrName);
  if (!bdsp || !bstr) {
    set_last_error("cannot rename the solver's result files");
    return -1;
  }
  work.remove({kWorkLogName});
  work.replace(kSolverAdspName, kWorkAdspName);
  work.replace(kSolverAstrName, kWorkAstrName);

  // The restart companions go with the restart file, so a stale pair can
  // never be moved into a project beside a new restart file.
  work.remove({kWorkRstName, kWorkSolName, kWorkShlName});
  if (work.exists(kSolverRestartOutName)) {
    int32_t version = 0;
    if (probe_restart_version(work.path(kSolverRestartOutName), version) != 1) return -1;
    work.rename(kSolverRestartOutName, kWorkRstName);
    if (version == 2) {
      work.rename(kSolverSolName, kWorkSolName);
      work.rename(kSolverShlName, kWorkShlName);
    } else {
      work.remove({kSolverShlName, kSolverSolName});
    }
  } else {
    work.remove({kSolverShlName, kSolverSolName});
  }

  work.replace(kSolverLogName, kSolverLogKeptName);
  work.replace(kSolverListingName, kSolverListingKeptName);
  work.remove({kConvertedInputName});
  return 1;
}

// A run whose input is kept: its log as "solver.log2", its input as
// "EXEC.ORG", its outputs dropped.
void tidy_keeping_input(const WorkFolder& work) {
  work.remove({kSolverLogKeptName});
  work.replace(kSolverLogName, kSolverLogKeptInputName);
  work.remove({kSolverAdspName, kSolverAstrName, kSolverListingName, kSolverBdspName, kSolverBstrName});
  work.replace(kConvertedInputName, kKeptInputName);
  work.remove({kSolverShlName, kSolverSolName});
}

}  // namespace

int32_t probe_restart_version(const std::string& path, int32_t& version) {
  version = 0;
  char magic[8];
  const int32_t read = read_head(path, magic, sizeof magic, sizeof(int32_t));
  if (read != 1) return read;
  version = version_of(magic, kRestartMagicCompared, kRestartMagicV1, kRestartMagicV2);
  if (version == 0) {
    set_last_error(path + " is no restart file");
    return -1;
  }
  return 1;
}

int32_t probe_title_version(const std::string& path, int32_t& version) {
  version = 0;
  // The titles hold no line feed, so the first 12 bytes of the file are the
  // first 12 characters of its first line whenever either can match.
  char head[kTitleCompared];
  const int32_t read = read_head(path, head, sizeof head);
  if (read == 0) return 0;
  if (read == 1) version = version_of(head, kTitleCompared, kTitleV1, kTitleV2);
  if (version == 0) {
    set_last_error(path + " begins with no known solver title");
    return -1;
  }
  return 1;
}

int32_t tidy_solver_folder(int32_t kind, const std::string& folder) {
  if (kind == kTidyNothing) return 1;
  if (folder.size() > kMaxPathBytes || !is_folder(folder)) {
    set_last_error("cannot enter the work folder " + folder);
    return -1;
  }
  const WorkFolder work(folder);
  switch (kind) {
    case kTidyAfterFailure:
      tidy_after_failure(work);
      break;
    case kTidyAfterSuccess:
      if (tidy_after_success(work) != 1) return -1;
      break;
    case kTidyKeepInput:
      tidy_keeping_input(work);
      break;
    default:
      break;
  }
  for (std::string_view name : kScratchNames) work.remove({name});
  return 1;
}

}  // namespace qv
