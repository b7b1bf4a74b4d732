// Another program's commit of a file group (platform/files/file_group.h),
// as a step that meets it sees it: the group's journal in place and held
// until the commit ends. The commit can be ended by the step's own wait,
// after a given number of its pauses, so that a test shows both a step that
// waits the commit out and one that gives up, without waiting long.
#pragma once

#include <unistd.h>

#include <optional>
#include <string>

#include "platform/files/file_group.h"
#include "platform/files/held_files.h"
#include "platform/system.h"

namespace qv::test {

class OtherCommit {
 public:
  explicit OtherCommit(const std::string& anchor) : journal_(file_group_journal(anchor)) {}
  ~OtherCommit() { end(); }
  OtherCommit(const OtherCommit&) = delete;
  OtherCommit& operator=(const OtherCommit&) = delete;

  // The commit begins: an empty journal of the group is put in place and
  // held. False when that failed.
  bool begin() {
    held_.emplace(HeldFile::claim(journal_));
    return running();
  }

  // The commit ends as a commit does: its journal goes, then its hold.
  void end() {
    if (!running()) return;
    ::unlink(journal_.c_str());
    held_.reset();
  }

  bool running() const { return held_ && held_->is_open(); }
  const std::string& journal() const { return journal_; }

  // A wait of `limit_ms` whose pauses sleep as asked and are counted; the
  // `ends_at`-th ends the commit (0: none does).
  GroupWait wait(int limit_ms, int ends_at = 0) {
    return {limit_ms, [this, ends_at](int milliseconds) {
              if (++pauses_ == ends_at) end();
              sleep_ms(milliseconds);
            }};
  }
  int pauses() const { return pauses_; }

 private:
  std::string journal_;
  std::optional<HeldFile> held_;
  int pauses_ = 0;
};

// When a step that writes a project meets another program's write of it,
// and whether that write ends while the step waits.
struct OtherCommitCase {
  const char* what;
  bool before_settle;  // it begins before the step settles the project, else before the step's commit
  int ends_at;         // the pause of the step's wait that ends it; 0: it outlasts the wait

  bool ends() const { return ends_at > 0; }
  // The step's wait: long enough never to run out before the write ends.
  int limit_ms() const { return ends() ? 10000 : 100; }
};

inline constexpr OtherCommitCase kOtherCommitCases[] = {
    {"met by the settle, ends meanwhile", true, 3},
    {"met by the commit, ends meanwhile", false, 3},
    {"met by the commit, outlasts the wait", false, 0},
};

}  // namespace qv::test
