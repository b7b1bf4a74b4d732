// The project chosen to join a batch program's queue, once a queue entry
// has left: the verdict on the choice may rest on that entry.
#pragma once

#include <string>
#include <utility>

namespace qv {

// Calls `judge_again` when the entry just removed, `removed_path`, is the
// chosen project `chosen_path` (the same path, letter case counting; none
// is chosen when it is empty). The program's own can-add tests run there
// without a message, since the user asked nothing of the project: turned
// away as queued already, it can be added now; refused for its own files,
// it stays refused.
template <typename JudgeAgain>
void judge_choice_after_removal(const std::string& removed_path, const std::string& chosen_path,
                                JudgeAgain&& judge_again) {
  if (!chosen_path.empty() && removed_path == chosen_path) std::forward<JudgeAgain>(judge_again)();
}

}  // namespace qv
