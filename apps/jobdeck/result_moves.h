// Moving a finished step's result from the work folder into the project.
#pragma once

#include <string>

namespace jobdeck {

// Moves `source` over `target` in one step: the target is replaced only by
// a move that succeeds (across file systems through a whole copy beside it),
// so a failed move keeps the old target. 1 moved, 0 not (the source is
// missing or the move failed).
int move_file_replacing(const std::string& source, const std::string& target);

}  // namespace jobdeck
