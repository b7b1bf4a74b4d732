// Any bytes as the note of a set of received results that a client killed
// during a download left hidden beside a project, as a damaged disk or a
// hand-made file may leave it: the look that sees to the set, and the
// placing of what it finds, never touch a file outside the project's
// folder, never remove a received byte (each result that held one still
// holds its bytes somewhere in the folder), leave no hidden folder, make
// up no bytes, and never change the project's model.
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

constexpr char kSet[] = ".a_kept_20240101_000000.qv~recv-Ab12Cd";

// The results the client received before it was killed, each carrying its
// kind's mark where it has one; one result not yet begun.
const Files kReceived = {{"a.Bdsp", std::string("BDS8.0\0\0D", 9)},
                         {"a.Bstr", std::string("BST8.0\0\0S", 9)},
                         {"a.log", "log"},
                         {"a.shl", ""}};

// `files` without the project's header and settings, which a placing
// rewrites, and the records a look writes.
Files without_written(Files files) {
  files.erase("a.sys");
  files.erase("a.set");
  std::erase_if(files, [](const auto& file) {
    return fs::path(file.first).filename() == std::string(qv::kKeptRecordName);
  });
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qv::fuzz::ScratchFolder scratch("qv_fuzz_note");
  const fs::path project = scratch.folder();
  const fs::path set = project / kSet;
  fs::create_directories(set);
  const std::string sys = (project / "a.sys").string();
  qv::write_sys_file(sys, qv::new_project_sys_data());
  qv::write_set_file((project / "a.set").string(), qv::new_project_set_data());
  for (const auto& [name, bytes] : kReceived) std::ofstream(set / name, std::ios::binary) << bytes;
  std::ofstream(set / std::string(qv::kKeptNoteName), std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const Files before = qv::fuzz::files_under(project);
  const qv::ModelStamp model = qv::model_stamp(sys);

  qv::UnmadeSets unmade;
  const std::vector<qv::KeptResults> sets = qv::find_kept_results(sys, qv::FolderNames(project.string()), &unmade);
  for (const qv::KeptResults& found : sets) qv::place_kept_results(sys, found, qv::GroupWait{0});
  if (!scratch.outside_untouched() || !unmade.unfinished.empty()) std::abort();
  for (const fs::directory_entry& entry : fs::directory_iterator(project))
    if (entry.path().filename().string().front() == '.') std::abort();
  const Files after = qv::fuzz::files_under(project);
  for (const auto& [name, bytes] : kReceived) {
    bool kept = bytes.empty();
    for (const auto& [path, held] : after) kept = kept || held == bytes;
    if (!kept) std::abort();
  }
  if (qv::model_stamp(sys) != model) std::abort();
  if (!qv::fuzz::holds_only_bytes_of(before, without_written(after))) std::abort();
  return 0;
}
