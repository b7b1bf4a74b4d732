/*
 * Registers the English twins into one Localize: first the client's own pairs, the wire pairs, the
 * project-settle and kept-results pairs, then the remote end codes, the refusals and the system
 * reasons, through their own helpers.
 */
#include "relayjob/client_messages.h"

#include "common/files/project_settle.h"
#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "common/programs/end_codes.h"
#include "project/kept/kept_messages.h"
#include "project/status_patterns.h"

namespace qv::relayjob {

void add_client_messages(Localize& localize) {
  localize.AddMessages(kClientMessagePairs);
  localize.AddMessages(kWireMessagePairs);
  localize.AddMessages(kProjectSettleMessages);
  localize.AddMessages(kKeptResultsMessages);
  add_remote_end_code_messages(localize);
  add_refusal_messages(localize);
  add_system_reason_messages(localize);
}

}  // namespace qv::relayjob
