#include "project/kept/kept_results_watch.h"

#include "common/files/paths.h"
#include "common/files/project_settle.h"
#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "platform/files/files.h"
#include "platform/last_error.h"
#include "platform/system.h"
#include "project/set_file.h"
#include "project/sys_file.h"

namespace qv {
namespace {

std::string placing_failure_text(const PlacingFailure& why, const Localize& localize) {
  return why.another_program ? localize.Translate(kProjectWrittenNowText)
                             : with_system_reason(why.where, why.error_number, localize);
}

// The status a placing in its own time would have given the project.
bool update_status(const std::string& sys_path, const AfterPlacing& after) {
  std::string set_path;
  const bool marked = !after.mark_solved || mark_project_solved(sys_path) == 1;
  const bool flagged = after.partial_result < 0 || (replace_extension(sys_path, kExtSet, set_path) == 1 &&
                                                    write_partial_result_flag(set_path, after.partial_result));
  return marked && flagged;
}

}  // namespace

KeepOutcome keep_handed_over_results(const std::string& sys_path, const std::vector<ResultToKeep>& results,
                                     const HeldResults& held, const AfterPlacing& after, const PlacingFailure& why,
                                     const Localize& localize) {
  KeepOutcome outcome;
  outcome.folder = keep_results(sys_path, results, held, after, local_time_now());
  const std::string reason = placing_failure_text(why, localize);
  if (outcome.folder)
    outcome.text = localize.Translate(kResultsKeptText) + "\n" + *outcome.folder + "\n" + reason + "\n" +
                   localize.Translate(kKeptPlacedLaterText);
  else
    outcome.text = localize.Translate(kResultsNotKeptText) + "\n" + reason + "\n" +
                   with_system_reason(split_path(sys_path).first, last_error_number(), localize);
  return outcome;
}

void KeptResultsWatch::watch(const std::string& sys_path) { projects_.insert(sys_path); }

std::vector<KeptNotice> KeptResultsWatch::place(const std::string& sys_path, const Localize& localize) {
  const std::vector<KeptResults> sets = find_kept_results(sys_path);
  std::vector<KeptNotice> notices;
  std::size_t remaining = sets.size();
  // Once the newest is in, the project holds newer results than the others.
  for (auto kept = sets.rbegin(); kept != sets.rend(); ++kept) {
    const Placing placing = place_kept_results(sys_path, *kept);
    if (placing == Placing::busy) break;
    KeptNotice notice;
    notice.project = sys_path;
    notice.folder = kept->folder;
    notice.mark_solved = kept->record.after.mark_solved;
    if (placing == Placing::placed) {
      --remaining;
      notice.status_updated = update_status(sys_path, kept->record.after);
      notice.text = localize.Translate(kKeptResultsPlacedText) + "\n" + sys_path;
      notices.push_back(std::move(notice));
      continue;
    }
    const bool failed = placing == Placing::failed;
    if (told_.insert(kept->folder).second) {
      notice.kind = failed ? KeptNotice::Kind::not_placed : KeptNotice::Kind::left;
      notice.text = failed ? localize.Translate(kKeptResultsNotPlacedText) + "\n" +
                                 with_system_reason(kept->folder, last_error_number(), localize)
                           : localize.Translate(kKeptResultsOlderText) + "\n" + kept->folder;
      notices.push_back(std::move(notice));
    }
    // An older set never goes in while a newer one fails.
    if (failed) break;
  }
  if (remaining > 0)
    projects_.insert(sys_path);
  else
    projects_.erase(sys_path);
  return notices;
}

std::vector<KeptNotice> KeptResultsWatch::place_watched(const Localize& localize) {
  std::vector<KeptNotice> notices;
  const std::set<std::string> projects = projects_;
  for (const std::string& project : projects)
    for (KeptNotice& notice : place(project, localize)) notices.push_back(std::move(notice));
  return notices;
}

}  // namespace qv
