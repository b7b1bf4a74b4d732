// A short reason for the last failure of a library call, for the front end
// to show next to a -1 result. The result codes stay the contract.
// Each thread keeps its own. Keeping one can fail for want of memory only
// in a way the caller sees: the last failure then reads "out of memory"
// with ENOMEM, as memory running out anywhere else does.
#pragma once

#include <string>

namespace qv {

void set_last_error(std::string reason);
// The reason followed by ": " and strerror(errno); errno is kept as the
// failure's system error.
void set_last_error_from_errno(const std::string& reason);
// The reason with a system error number of the caller's (0: none).
void set_last_error(std::string reason, int error_number);
const std::string& last_error();
// The system error number of the last failure (0: none recorded); a
// message shows it through system_reason (common/language).
int last_error_number();

}  // namespace qv
