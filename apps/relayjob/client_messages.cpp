#include "relayjob/client_messages.h"

#include "common/language/localize.h"
#include "common/programs/end_codes.h"

namespace qv::relayjob {

void add_client_messages(Localize& localize) {
  for (const MessagePair& pair : kClientMessagePairs) localize.AddMessage(pair.japanese, pair.english);
  for (const MessagePair& pair : kWireMessagePairs) localize.AddMessage(pair.japanese, pair.english);
  add_remote_end_code_messages(localize);
}

}  // namespace qv::relayjob
