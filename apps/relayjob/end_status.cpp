/*
 * Maps a job's end code and r through the end-code table to a translated outcome text.
 */
#include "relayjob/end_status.h"

#include "common/programs/end_codes.h"

namespace qv::relayjob {

std::string end_status_text(const WireView& view, int32_t end_code, int32_t r) {
  return view.translate(remote_outcome_key(lookup_end_code(end_code, r)));
}

}  // namespace qv::relayjob
