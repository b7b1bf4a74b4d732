// A short reason for the last failure of a library call, for the front end
// to show next to a -1 result. The result codes stay the contract.
#pragma once

#include <string>

namespace qv {

void set_last_error(std::string reason);
// The reason followed by ": " and strerror(errno).
void set_last_error_from_errno(const std::string& reason);
const std::string& last_error();

}  // namespace qv
