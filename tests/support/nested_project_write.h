// Another project beside a project, named after its header: "." and six
// letters or digits, as a user may name a copy ("proj.sys" ->
// "proj.sys.backup.sys"), or "." and the suite's mark with six letters or
// digits ("proj.sys.qv~backup.sys"), so that every hidden file of its
// writes reads also as a file named after ".proj.sys.qv~backup", a reserved
// name of the first project. Its four files are replaced as one file group
// (platform/files/file_group.h) by a child process that is killed, or
// paused, once it has moved every old file aside and before it puts any new
// one in place: its journal, its reserved name, the old files kept aside
// and the staged new ones all lie beside the first project. Or it is
// paused earlier, its new files staged and its journal written but not yet
// in place.
// The test binary that includes this must also compile
// tests/support/rename_fault.cpp.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "platform/files/file_group.h"
#include "support/child_run.h"
#include "support/rename_fault.h"
#include "support/temp_folder.h"

namespace qv::test {

class NestedProjectWrite {
 public:
  using Files = std::map<std::string, std::string>;

  // How the other project's name follows the first one's header.
  enum class Name { plain, marked };

  // The other project beside the project whose header is `anchor`, its
  // four files laid out with their old bytes.
  explicit NestedProjectWrite(const std::string& anchor, Name name = Name::marked)
      : stem_(anchor + (name == Name::marked ? ".qv~backup" : ".backup")) {
    for (const std::string_view ext : kExtensions) std::ofstream(stem_ + std::string(ext)) << old_bytes(ext);
  }
  // A write still paused is killed.
  ~NestedProjectWrite() {
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  NestedProjectWrite(const NestedProjectWrite&) = delete;
  NestedProjectWrite& operator=(const NestedProjectWrite&) = delete;

  // The write, killed midway; false when it was not.
  bool kill_midway() {
    return killed_by(run_in_child([&] {
                       const RenameFault kill(kRenamesToMidway, RenameFault::Effect::kill);
                       write();
                       return 0;
                     }),
                     SIGKILL);
  }

  // The write, paused midway until resume(); false when it did not get
  // there.
  bool pause_midway() { return pause_before_rename(kRenamesToMidway + 1); }

  // The write, paused before its journal's rename, its first, until
  // resume(); false when it did not get there.
  bool pause_before_journal() { return pause_before_rename(1); }

  // The write, paused just before its `nth` rename until resume(); false
  // when it did not get there.
  bool pause_before_rename(int nth) {
    int paused[2], go[2];
    if (::pipe(paused) != 0) return false;
    if (::pipe(go) != 0) {
      ::close(paused[0]);
      ::close(paused[1]);
      return false;
    }
    child_ = ::fork();
    if (child_ == 0) {
      ::close(paused[0]);
      ::close(go[1]);
      const RenameFault pause(nth, [&] {
        char byte = 'p';
        if (::write(paused[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(2);
      });
      ::_exit(write() ? 0 : 1);
    }
    ::close(paused[1]);
    ::close(go[0]);
    go_ = go[1];
    char byte = 0;
    const bool reached = child_ > 0 && ::read(paused[0], &byte, 1) == 1;
    ::close(paused[0]);
    return reached;
  }

  // Lets the paused write go on; true when it then put every new file in
  // place.
  bool resume() {
    const char byte = 'g';
    const bool told = ::write(go_, &byte, 1) == 1;
    ::close(go_);
    int status = 0;
    const bool ended = ::waitpid(child_, &status, 0) == child_;
    child_ = -1;
    return told && ended && exited_with(status, 0);
  }

  // The other project's header.
  std::string header() const { return stem_ + ".sys"; }

  // Its four files with their bytes; a missing one is left out.
  Files files() const {
    Files found;
    for (const std::string_view ext : kExtensions)
      if (std::filesystem::exists(stem_ + std::string(ext))) found[name(ext)] = read_bytes(stem_ + std::string(ext));
    return found;
  }
  Files old_files() const { return laid_out(&NestedProjectWrite::old_bytes); }
  Files new_files() const { return laid_out(&NestedProjectWrite::new_bytes); }

 private:
  static constexpr std::array<std::string_view, 4> kExtensions = {".ctm", ".set", ".pai", ".sys"};
  // The journal's rename, then the four old files aside.
  static constexpr int kRenamesToMidway = 5;

  static std::string old_bytes(std::string_view ext) { return "old" + std::string(ext); }
  static std::string new_bytes(std::string_view ext) { return "new" + std::string(ext); }

  std::string name(std::string_view ext) const {
    return std::filesystem::path(stem_ + std::string(ext)).filename().string();
  }
  Files laid_out(std::string (*bytes)(std::string_view)) const {
    Files all;
    for (const std::string_view ext : kExtensions) all[name(ext)] = bytes(ext);
    return all;
  }

  // The four new files staged and committed: true when all are in place.
  bool write() const {
    FileGroup group(header());
    for (const std::string_view ext : kExtensions)
      std::ofstream(group.stage(stem_ + std::string(ext), ext)) << new_bytes(ext);
    return group.commit() == -1;
  }

  std::string stem_;
  pid_t child_ = -1;
  int go_ = -1;
};

}  // namespace qv::test
