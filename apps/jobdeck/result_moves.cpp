#include "jobdeck/result_moves.h"

#include "common/files/file_ops.h"

namespace jobdeck {

int move_file_replacing(const std::string& source, const std::string& target) {
  return qv::move_file(source, target) == 1 ? 1 : 0;
}

}  // namespace jobdeck
