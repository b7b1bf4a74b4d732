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
      const int error_number = last_error_number();
      problem = localize.Translate(kProjectWriteUnsettledText) + "\n" +
                with_system_reason(file_group_journal(sys_path), error_number, localize) + "\n" +
                localize.Translate(error_number == 0 ? kUnsettledJournalText : kUnsettledRetryText);
      return false;
    }
  }
}

}  // namespace qv
