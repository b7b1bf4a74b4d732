// Any bytes as the journal of a project's file group, as a damaged disk or a
// hand-made file may leave it beside a project with an interrupted write's
// hidden files: the tidy never touches a file outside the group's folder,
// one it refuses as unreadable leaves every file as it was, and whatever it
// does, every file still holds the bytes of one of the files laid out, and
// every file beside the group that is not its own keeps its bytes: a
// user's notes, hidden files of the user's and of rsync's shaped like the
// group's own but without the suite's mark, another project's header, and
// a project named after this one's header, "." and the mark with six
// letters, with its journal, its reserved name and an old file its commit
// kept aside (named after ".a.sys.qv~backup", a reserved name of "a.sys",
// as well).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_folder_files.h"
#include "platform/files/file_group.h"
#include "platform/last_error.h"

namespace {

using qv::fuzz::read_bytes;
using Files = qv::fuzz::FolderFiles;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qv::fuzz::ScratchFolder scratch("qv_fuzz_journal");
  const std::filesystem::path group = scratch.folder();
  const Files own = {{"a.sys", "header"},
                     {"a.set", "settings"},
                     {".a.sys.qv~k3J9aQ", ""},
                     {".a.sys.qv~k3J9aQ.set", "staged settings"},
                     {".a.sys.qv~k3J9aQ.old0", "kept header"}};
  const Files not_own = {{"notes.txt", "notes"},
                         {".a.sys.notes1.txt", "hidden notes"},
                         {".a.sys.k3J9aQ", "rsync's copy of the header"},
                         {"other.sys", "other header"},
                         {"a.sys.qv~backup.sys", "nested header"},
                         {".a.sys.qv~backup.sys.qv~journal", "nested journal"},
                         {".a.sys.qv~backup.sys.qv~Ab12Cd", "nested reserved"},
                         {".a.sys.qv~backup.sys.qv~Ab12Cd.old0", "nested kept header"}};
  Files laid_out = own;
  laid_out.insert(not_own.begin(), not_own.end());
  for (const auto& [name, bytes] : laid_out) std::ofstream(group / name) << bytes;
  std::ofstream(group / ".a.sys.qv~journal", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Files before = laid_out;
  before[".a.sys.qv~journal"] = read_bytes(group / ".a.sys.qv~journal");

  const int result = qv::tidy_file_group((group / "a.sys").string());
  if (result == 0 || !scratch.outside_untouched()) std::abort();
  const Files after = qv::fuzz::files_under(group);
  if (result < 0 && qv::last_error_number() == 0 && after != before) std::abort();
  for (const auto& [name, bytes] : not_own)
    if (!after.contains(name) || after.at(name) != bytes) std::abort();
  if (!qv::fuzz::holds_only_bytes_of(before, after)) std::abort();
  return 0;
}
