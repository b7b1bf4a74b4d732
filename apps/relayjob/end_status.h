// The client's outcome text for a finished or ending job.
#pragma once

#include <cstdint>
#include <string>

#include "relayjob/wire_view.h"

namespace qv::relayjob {

// The translated outcome text of end code `end_code` (S) and `r`: the result
// kind of a finished job or the results-usable flag of an end line. Only
// r = 1 selects the success column of the end-code table.
std::string end_status_text(const WireView& view, int32_t end_code, int32_t r);

}  // namespace qv::relayjob
