#include "project/kept/kept_results_watch.h"

#include <cerrno>

#include "common/files/paths.h"
#include "common/files/project_settle.h"
#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "platform/files/files.h"
#include "platform/files/group_names.h"
#include "platform/files/held_files.h"
#include "platform/last_error.h"
#include "project/kept/kept_watch_list.h"

namespace qv {
namespace {

// Looks never wait for another program's write: they come again.
const GroupWait kNoWait{0};

// Why a placing did not put the set in place.
std::string placing_failure_text(const PlacingOutcome& outcome, const Localize& localize) {
  if (outcome.placing == Placing::busy) return localize.Translate(kProjectWrittenNowText);
  if (outcome.unsettled) return project_unsettled_text(outcome.where, outcome.error_number, localize);
  if (outcome.kept_file_changed) return outcome.where + ": " + localize.Translate(kKeptFileChangedText);
  return with_system_reason(outcome.where, outcome.error_number, localize);
}

// A set left to the user: why, where, and what they can do with it.
std::string left_text(std::string_view why, const std::string& folder, const Localize& localize) {
  return localize.Translate(why) + "\n" + folder + "\n" + localize.Translate(kKeptFolderIsYoursText);
}

std::string_view left_reason(Placing placing) {
  if (placing == Placing::newer_in_project) return kKeptResultsOlderText;
  return placing == Placing::model_changed ? kKeptModelChangedText : kKeptModelUnknownText;
}

bool is_left(Placing placing) {
  return placing == Placing::newer_in_project || placing == Placing::model_changed ||
         placing == Placing::model_unknown;
}

// Marks the set in `folder` as told; false when a program told it before.
// A mark that cannot be made leaves it to be told again.
bool mark_told(const std::string& folder) {
  return HeldFile::claim(join_path(folder, kKeptToldName)).is_open() || last_error_number() != EEXIST;
}

// When a set kept in place of `placing` goes in: once another program
// holding the project is done, else at the next look.
std::string_view placed_when(Placing placing) {
  return placing == Placing::busy ? kKeptPlacedLaterText : kKeptPlacedAtNextLookText;
}

// A download cut short: the project, and where what came was left.
std::string cut_short_text(const std::string& sys_path, const std::string& folder, const Localize& localize) {
  return localize.Translate(kDownloadCutShortText) + "\n" + sys_path + "\n" + localize.Translate(kResultsLeftInText) +
         "\n" + folder + "\n" + localize.Translate(kResultsIncompleteText);
}

}  // namespace

KeptResultsWatch::KeptResultsWatch(std::string list_path) : list_path_(std::move(list_path)) {
  if (list_path_.empty()) return;
  // A list that cannot be read names no project: each is found again when
  // it is chosen.
  if (std::optional<std::set<std::string>> listed = read_watch_list(list_path_)) projects_ = std::move(*listed);
}

void KeptResultsWatch::save() const {
  if (!list_path_.empty()) write_watch_list(list_path_, projects_);
}

void KeptResultsWatch::watch(const std::string& sys_path) {
  if (projects_.insert(sys_path).second) save();
}

bool KeptResultsWatch::note_left(const std::string& sys_path, const std::string& folder, const FolderNames* listing) {
  const bool told = left_.count(folder) != 0;
  left_[folder] = {file_identity(join_path(folder, kKeptRecordName)), held_results(sys_path, listing),
                   model_identities(sys_path, listing)};
  return !told && mark_told(folder);
}

HandoverOutcome KeptResultsWatch::hand_over(const std::string& sys_path, KeptSetWriter& set,
                                            const std::optional<ModelStamp>& model, const AfterPlacing& after,
                                            const GroupWait& wait, std::string_view changed_text, bool reveal,
                                            const Localize& localize) {
  HandoverOutcome outcome;
  const std::optional<std::string> folder = set.commit(model, after);
  if (!folder) {
    const int error_number = last_error_number();
    const std::optional<std::string> left = reveal ? set.reveal() : std::nullopt;
    // What the step failed on, where the user finds it now: a set not
    // revealed goes, and with it what is in it.
    const std::string where = left ? set.failed_path() : split_path(sys_path).first;
    const std::string why = with_system_reason(where, error_number, localize);
    outcome.folder = left.value_or("");
    // Only the folder's last steps failed: revealed, it is a whole set.
    if (left && read_kept_record(join_path(*left, kKeptRecordName))) {
      outcome.end = HandoverOutcome::End::kept;
      outcome.placed_later = true;
      outcome.text = localize.Translate(kResultsKeptText) + "\n" + *left + "\n" + why + "\n" +
                     localize.Translate(kKeptPlacedAtNextLookText);
      return outcome;
    }
    outcome.end = HandoverOutcome::End::not_kept;
    outcome.text = localize.Translate(kResultsNotKeptText) + "\n" + why;
    if (left) outcome.text += "\n" + left_text(kResultsLeftInText, *left, localize);
    return outcome;
  }
  const PlacingOutcome placing = place_kept_results(sys_path, {*folder, set.record()}, wait);
  if (placing.placing == Placing::placed) return outcome;
  outcome.end = HandoverOutcome::End::kept;
  outcome.folder = *folder;
  if (is_left(placing.placing)) {
    note_left(sys_path, *folder);
    outcome.text = left_text(placing.placing == Placing::model_changed ? changed_text : left_reason(placing.placing),
                             *folder, localize);
    return outcome;
  }
  outcome.placed_later = true;
  outcome.text = localize.Translate(kResultsKeptText) + "\n" + *folder + "\n" +
                 placing_failure_text(placing, localize) + "\n" + localize.Translate(placed_when(placing.placing));
  return outcome;
}

std::vector<KeptNotice> KeptResultsWatch::place(const std::string& sys_path, const Localize& localize) {
  FolderNames listing(split_path(sys_path).first);
  std::vector<KeptNotice> notices;
  // A folder that cannot be listed now (a share gone for a while) keeps
  // its project watched.
  if (!listing.entries()) return notices;
  UnmadeSets unmade;
  const std::vector<KeptResults> sets = find_kept_results(sys_path, listing, &unmade);
  for (const std::string& folder : unmade.cut_short)
    notices.push_back({KeptNotice::Kind::cut_short, sys_path, folder, false, cut_short_text(sys_path, folder, localize)});
  for (const UnmadeSets::Unfinished& set : unmade.unfinished)
    if (told_.insert(set.folder).second)
      notices.push_back({KeptNotice::Kind::not_placed, sys_path, set.folder, false,
                         localize.Translate(kKeptResultsNotPlacedText) + "\n" +
                             with_system_reason(set.where, set.error_number, localize)});
  // A set left hidden is tried again by the next look.
  std::size_t remaining = sets.size() + unmade.unfinished.size();
  std::optional<Left> project_now;  // the project as this look finds it, once
  for (auto kept = sets.rbegin(); kept != sets.rend(); ++kept) {
    const auto left = left_.find(kept->folder);
    if (left != left_.end()) {
      if (!project_now)
        project_now = Left{std::nullopt, held_results(sys_path, &listing), model_identities(sys_path, &listing)};
      if (left->second.held == project_now->held && left->second.model == project_now->model &&
          left->second.record == file_identity(join_path(kept->folder, kKeptRecordName)))
        continue;
    }
    const PlacingOutcome placing = place_kept_results(sys_path, *kept, kNoWait, &listing);
    if (placing.placing == Placing::busy) break;
    KeptNotice notice{KeptNotice::Kind::placed, sys_path, kept->folder, kept->record.after.mark_solved, ""};
    if (placing.placing == Placing::placed) {
      --remaining;
      left_.erase(kept->folder);
      notice.text = localize.Translate(kKeptResultsPlacedText) + "\n" + sys_path;
      notices.push_back(std::move(notice));
      continue;
    }
    if (is_left(placing.placing)) {
      if (note_left(sys_path, kept->folder, &listing)) {
        notice.kind = KeptNotice::Kind::left;
        notice.text = left_text(left_reason(placing.placing), kept->folder, localize);
        notices.push_back(std::move(notice));
      }
      continue;
    }
    if (told_.insert(kept->folder).second) {
      notice.kind = KeptNotice::Kind::not_placed;
      notice.text = localize.Translate(kKeptResultsNotPlacedText) + "\n" + placing_failure_text(placing, localize);
      notices.push_back(std::move(notice));
    }
    // An older set never goes in while a newer one fails.
    break;
  }
  if (remaining == 0 && projects_.erase(sys_path) != 0) save();
  if (remaining > 0) watch(sys_path);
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
