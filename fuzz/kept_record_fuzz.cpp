// Any bytes as the record of a set of results kept beside a project, as a
// damaged disk or a hand-made file may leave it: finding the project's kept
// sets and placing them never touches a file outside the project's folder,
// a record refused leaves every file as it was, a placing never changes
// the project's model (its header and settings may take their status
// marks), and whatever happens, every other file still holds the bytes of
// one of the files laid out.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_folder_files.h"
#include "platform/files/group_names.h"
#include "project/kept/kept_placing.h"
#include "project/set_file.h"
#include "project/sys_file.h"

namespace {

namespace fs = std::filesystem;
using Files = qv::fuzz::FolderFiles;

// `files` without the project's header and settings.
Files without_status_files(Files files) {
  files.erase("a.sys");
  files.erase("a.set");
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qv::fuzz::ScratchFolder scratch("qv_fuzz_kept");
  const fs::path project = scratch.folder();
  const fs::path kept = project / "a_kept_20240101_000000";
  fs::create_directories(kept);
  const std::string sys = (project / "a.sys").string();
  qv::write_sys_file(sys, qv::new_project_sys_data());
  qv::write_set_file((project / "a.set").string(), qv::new_project_set_data());
  const Files laid_out = {{"a_kept_20240101_000000/a.Bdsp", "kept D"}, {"a_kept_20240101_000000/a.log", "kept log"}};
  for (const auto& [name, bytes] : laid_out) std::ofstream(project / name) << bytes;
  std::ofstream(kept / std::string(qv::kKeptRecordName), std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const Files before = qv::fuzz::files_under(project);
  const qv::ModelStamp model = qv::model_stamp(sys);

  const qv::FolderNames listing(project.string());
  const std::vector<qv::KeptResults> sets = qv::find_kept_results(sys, listing);
  for (const qv::KeptResults& set : sets) qv::place_kept_results(sys, set, qv::GroupWait{0});
  if (!scratch.outside_untouched()) std::abort();
  const Files after = qv::fuzz::files_under(project);
  if (sets.empty() && after != before) std::abort();
  if (qv::compare_model(sys, model).answer != qv::ModelComparison::Answer::same) std::abort();
  if (!qv::fuzz::holds_only_bytes_of(before, without_status_files(after))) std::abort();
  return 0;
}
