/*
 * Turns the outcome of tidying a project's file group into a yes or a text to show.
 * settle_project_files calls tidy_file_group and, on failure, builds that text with the two
 * helpers below, which translate through the given Localize.
 */
#include "common/files/project_settle.h"

#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "platform/files/file_group.h"
#include "platform/last_error.h"

namespace qv {

bool settle_project_files(const std::string& sys_path, const Localize& localize, std::string& problem,
                          const GroupWait& wait, std::string_view being_written) {
  // A result of 1 means settled and 0 means another program kept writing through the wait; any
  // other result is a write that could not be settled.
  switch (tidy_file_group(sys_path, wait)) {
    case 1:
      return true;
    case 0:
      problem = project_being_written_text(sys_path, localize, being_written);
      return false;
    default:
      // The error number is read here, next to the failed tidy; 0 picks the unreadable-journal
      // advice in project_unsettled_text.
      problem = project_unsettled_text(file_group_journal(sys_path), last_error_number(), localize);
      return false;
  }
}

std::string project_unsettled_text(const std::string& journal, int error_number, const Localize& localize) {
  // Error 0 gives no system reason after the journal's name, so the advice is to check the files
  // and delete the journal rather than to retry.
  return localize.Translate(kProjectWriteUnsettledText) + "\n" + with_system_reason(journal, error_number, localize) +
         "\n" + localize.Translate(error_number == 0 ? kUnsettledJournalText : kUnsettledRetryText);
}

std::string project_being_written_text(const std::string& sys_path, const Localize& localize,
                                       std::string_view being_written) {
  return localize.Translate(being_written) + "\n" + sys_path;
}

}  // namespace qv
