// Any bytes as the journal of a project's file group, as a damaged disk or a
// hand-made file may leave it beside a project with an interrupted write's
// hidden files: the tidy never touches a file outside the group's folder,
// one it refuses as unreadable leaves every file as it was, and whatever it
// does, every file still holds the bytes of one of the files laid out, and
// every file beside the group that is not its own keeps its bytes: a
// user's notes, another project's header, and a project named after this
// one's header, "." and six letters, with its journal, its reserved name
// and an old file its commit kept aside (named after ".a.sys.backup", a
// reserved name of "a.sys", as well).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "fuzz_folder_files.h"
#include "platform/files/file_group.h"
#include "platform/last_error.h"

namespace {

namespace fs = std::filesystem;
using qv::fuzz::files_under;
using qv::fuzz::read_bytes;
using Files = qv::fuzz::FolderFiles;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path root = fs::temp_directory_path() / ("qv_fuzz_journal_" + std::to_string(::getpid()));
  const fs::path group = root / "p";
  fs::remove_all(root);
  fs::create_directories(group);
  std::ofstream(root / "victim") << "victim";
  const Files own = {{"a.sys", "header"},
                     {"a.set", "settings"},
                     {".a.sys.k3J9aQ", ""},
                     {".a.sys.k3J9aQ.set", "staged settings"},
                     {".a.sys.k3J9aQ.old0", "kept header"}};
  const Files not_own = {{"notes.txt", "notes"},
                         {"other.sys", "other header"},
                         {"a.sys.backup.sys", "nested header"},
                         {".a.sys.backup.sys.journal", "nested journal"},
                         {".a.sys.backup.sys.Ab12Cd", "nested reserved"},
                         {".a.sys.backup.sys.Ab12Cd.old0", "nested kept header"}};
  Files laid_out = own;
  laid_out.insert(not_own.begin(), not_own.end());
  for (const auto& [name, bytes] : laid_out) std::ofstream(group / name) << bytes;
  std::ofstream(group / ".a.sys.journal", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Files before = laid_out;
  before[".a.sys.journal"] = read_bytes(group / ".a.sys.journal");

  const int result = qv::tidy_file_group((group / "a.sys").string());
  if (result == 0 || read_bytes(root / "victim") != "victim" || std::distance(fs::directory_iterator(root), {}) != 2)
    std::abort();
  const Files after = files_under(group);
  if (result < 0 && qv::last_error_number() == 0 && after != before) std::abort();
  for (const auto& [name, bytes] : not_own)
    if (!after.contains(name) || after.at(name) != bytes) std::abort();
  std::set<std::string> contents;
  for (const auto& [name, bytes] : before) contents.insert(bytes);
  for (const auto& [name, bytes] : after)
    if (!contents.count(bytes)) std::abort();
  fs::remove_all(root);
  return 0;
}
