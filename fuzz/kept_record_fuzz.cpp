// Any bytes as the record of a set of results kept beside a project, as a
// damaged disk or a hand-made file may leave it: finding the project's kept
// sets and placing them never touches a file outside the project's folder,
// a record refused leaves every file as it was, and whatever happens, every
// file still holds the bytes of one of the files laid out.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "common/files/kept_results.h"
#include "fuzz_folder_files.h"

namespace {

namespace fs = std::filesystem;
using qv::fuzz::files_under;
using qv::fuzz::read_bytes;
using Files = qv::fuzz::FolderFiles;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path root = fs::temp_directory_path() / ("qv_fuzz_kept_" + std::to_string(::getpid()));
  const fs::path project = root / "p";
  const fs::path kept = project / "a_kept_20240101_000000";
  fs::remove_all(root);
  fs::create_directories(kept);
  std::ofstream(root / "victim") << "victim";
  const Files laid_out = {{"a.sys", "header"},
                          {"a.set", "settings"},
                          {"a_kept_20240101_000000/a.Bdsp", "kept D"},
                          {"a_kept_20240101_000000/a.log", "kept log"}};
  for (const auto& [name, bytes] : laid_out) std::ofstream(project / name) << bytes;
  std::ofstream(kept / std::string(qv::kKeptRecordName), std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const Files before = files_under(project);

  const std::string sys = (project / "a.sys").string();
  const std::vector<qv::KeptResults> sets = qv::find_kept_results(sys);
  for (const qv::KeptResults& set : sets) qv::place_kept_results(sys, set);
  if (read_bytes(root / "victim") != "victim" || std::distance(fs::directory_iterator(root), {}) != 2) std::abort();
  const Files after = files_under(project);
  if (sets.empty() && after != before) std::abort();
  std::set<std::string> contents;
  for (const auto& [name, bytes] : before) contents.insert(bytes);
  for (const auto& [name, bytes] : after)
    if (!contents.count(bytes)) std::abort();
  fs::remove_all(root);
  return 0;
}
