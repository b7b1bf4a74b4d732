#include "common/files/project_settle.h"

#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "platform/files/file_group.h"
#include "platform/last_error.h"

namespace qv {

bool settle_project_files(const std::string& sys_path, const Localize& localize, std::string& problem) {
  switch (tidy_file_group(sys_path)) {
    case 1:
      return true;
    case 0:
      problem = localize.Translate(kProjectBeingWrittenText) + "\n" + sys_path;
      return false;
    default: {
      const std::string reason = system_reason(last_error_number(), localize);
      problem = localize.Translate(kProjectWriteUnsettledText) + "\n" + file_group_journal(sys_path) +
                (reason.empty() ? "" : ": " + reason) + "\n" +
                localize.Translate(reason.empty() ? kUnsettledJournalText : kUnsettledRetryText);
      return false;
    }
  }
}

}  // namespace qv
