#include "project/kept/kept_placing.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "common/files/file_ops.h"
#include "common/files/paths.h"
#include "platform/files/files.h"
#include "platform/last_error.h"
#include "project/set_file.h"
#include "project/sys_file.h"

namespace qv {
namespace {

constexpr std::string_view kRestartExtensions[] = {kExtRst, kExtSol, kExtShl};

bool is_restart_file(std::string_view extension) {
  return std::find(std::begin(kRestartExtensions), std::end(kRestartExtensions), extension) !=
         std::end(kRestartExtensions);
}

std::string_view extension_of(const KeptRecord::File& file) {
  return kResultExtensions[static_cast<std::size_t>(file.result)];
}

// The project's component of `extension`; "" when the path is too long.
std::string component(const std::string& sys_path, std::string_view extension) {
  std::string path;
  return replace_extension(sys_path, extension, path) == 1 ? path : std::string();
}

PlacingOutcome ended(Placing placing) {
  PlacingOutcome outcome;
  outcome.placing = placing;
  return outcome;
}

PlacingOutcome failure(std::string where, int error_number) {
  return {Placing::failed, std::move(where), error_number};
}

// The failure the system's last refusal gave on `where`.
PlacingOutcome refused(std::string where) { return failure(std::move(where), last_error_number()); }

// True when the project holds the set's results already: each result that
// a placing always puts in place (the restart files it may let go) is the
// project's own file, or a file of the same bytes.
bool project_holds(const std::string& sys_path, const KeptResults& kept, const FolderNames* listing) {
  bool compared = false;
  for (const KeptRecord::File& file : kept.record.files) {
    if (is_restart_file(extension_of(file))) continue;
    const std::string name = split_path(component(sys_path, extension_of(file))).second;
    const std::string project_file = listing ? listing->path_of(name) : resolve_path(component(sys_path, extension_of(file)));
    if (!same_bytes(project_file, join_path(kept.folder, kept_file_name(kept.record, file)))) return false;
    compared = true;
  }
  return compared;
}

// The project's model files and results as a placing compared them with
// the set's record.
struct Compared {
  ModelIdentities model;
  HeldResults held;
};

// Why the set cannot go into the project as it is now; nullopt when it
// can, with what was compared in `compared` when given.
std::optional<PlacingOutcome> refusal(const std::string& sys_path, const KeptResults& kept,
                                      const FolderNames* listing, Compared* compared) {
  if (!kept.record.model) return ended(Placing::model_unknown);
  ModelComparison model = compare_model(sys_path, *kept.record.model, listing);
  switch (model.answer) {
    case ModelComparison::Answer::same:
      break;
    case ModelComparison::Answer::changed:
      return ended(Placing::model_changed);
    case ModelComparison::Answer::unconfirmed:
      return ended(Placing::model_unknown);
    case ModelComparison::Answer::unreadable:
      return failure(std::move(model.where), model.error_number);
  }
  HeldResults held = held_results(sys_path, listing);
  if (!holds_same_results(kept.record.held, held)) return ended(Placing::newer_in_project);
  if (compared) *compared = {model.seen, held};
  return std::nullopt;
}

// The project's header and settings as the set's status leaves them.
struct StatusFiles {
  std::string sys_path, set_path;  // as spelled on disk
  SysData sys{};
  SetData set{};
  bool keeps_restart_files = true;
};

// Reads the header and settings and applies the set's status; nullopt
// (a failure in `refusal`) when either cannot be read.
std::optional<StatusFiles> status_with(const std::string& sys_path, const KeptResults& kept, PlacingOutcome& refusal) {
  StatusFiles status;
  status.sys_path = resolve_path(sys_path);
  status.set_path = resolve_path(component(sys_path, kExtSet));
  for (const auto& [path, read] : {std::pair{&status.sys_path, read_sys_file(status.sys_path, status.sys)},
                                   {&status.set_path, read_set_file(status.set_path, status.set)}})
    if (read != 1) {
      refusal = failure(*path, read == 0 ? last_error_number() : 0);
      return std::nullopt;
    }
  const AfterPlacing& after = kept.record.after;
  if (after.mark_solved) {
    const bool set_has_restart = std::any_of(kept.record.files.begin(), kept.record.files.end(),
                                             [](const KeptRecord::File& file) { return extension_of(file) == kExtRst; });
    const bool restart_present = set_has_restart || file_exists(component(sys_path, kExtRst)) == 1;
    status.keeps_restart_files = apply_solved_marks(status.sys, status.set, restart_present);
  }
  if (after.partial_result >= 0) status.set.partial_result = after.partial_result;
  return status;
}

// Stages the set's results and status; nullopt when done, else the failure.
std::optional<PlacingOutcome> stage_set(FileGroup& group, const std::string& sys_path, const KeptResults& kept,
                                        const std::optional<StatusFiles>& status) {
  const bool keeps_restart_files = !status || status->keeps_restart_files;
  for (const KeptRecord::File& file : kept.record.files) {
    const std::string source = join_path(kept.folder, kept_file_name(kept.record, file));
    const std::optional<FileStatus> found = link_status(source);
    if (!found || !found->is_regular) return failure(source, ENOENT);
    if (found->size != file.size) return PlacingOutcome{Placing::failed, source, 0, false, true};
    if (is_restart_file(extension_of(file)) && !keeps_restart_files) continue;
    const std::string target = component(sys_path, extension_of(file));
    if (target.empty()) return failure(sys_path, ENAMETOOLONG);
    if (link_or_copy_file(source, group.stage(target, extension_of(file))) != 1) return refused(target);
    // Every other spelling of a result goes with the old one.
    const std::string spelled = resolve_path(target);
    for (const std::string& spelling : other_spellings(target))
      if (spelling != spelled) group.stage_removal(spelling);
  }
  if (!status) return std::nullopt;
  if (!keeps_restart_files)
    for (std::string_view extension : kRestartExtensions) group.stage_removal(component(sys_path, extension));
  if (write_sys_file(group.stage(status->sys_path, kExtSys), status->sys) != 1) return refused(status->sys_path);
  if (write_set_file(group.stage(status->set_path, kExtSet), status->set) != 1) return refused(status->set_path);
  return std::nullopt;
}

// Puts the set's results and status into the project as one group, while
// the project's model files and results are still the files `compared`;
// the set itself stays.
PlacingOutcome commit_set(const std::string& sys_path, const KeptResults& kept, const GroupWait& wait,
                          const Compared& compared) {
  FileGroup group(sys_path, wait);
  if (!group.is_open()) return refused(split_path(sys_path).first);
  const AfterPlacing& after = kept.record.after;
  PlacingOutcome refusal_of_status;
  std::optional<StatusFiles> status;
  if (after.mark_solved || after.partial_result >= 0) {
    status = status_with(sys_path, kept, refusal_of_status);
    if (!status) return refusal_of_status;
  }
  if (std::optional<PlacingOutcome> staging_failed = stage_set(group, sys_path, kept, status)) return *staging_failed;
  // Looked at again once the journal keeps other writers off: a write of
  // the project until that moment, the header and the settings read for
  // the status included, wins over the set.
  const int failed = group.commit([&] {
    return model_identities(sys_path) == compared.model && held_results(sys_path) == compared.held;
  });
  if (failed >= 0) {
    if (group.precondition_failed()) {
      if (std::optional<PlacingOutcome> refused_now = refusal(sys_path, kept, nullptr, nullptr)) return *refused_now;
      // Only the status changed meanwhile: the set is tried again later.
      return ended(Placing::busy);
    }
    if (group.met_another_committer()) return ended(Placing::busy);
    return refused(group.failed_on());
  }
  return ended(Placing::placed);
}

}  // namespace

PlacingOutcome place_kept_results(const std::string& sys_path, const KeptResults& kept, const GroupWait& wait,
                                  FolderNames* listing) {
  const int settled = listing ? tidy_file_group(sys_path, wait, *listing) : tidy_file_group(sys_path, wait);
  if (settled == 0) return ended(Placing::busy);
  if (settled < 0) return PlacingOutcome{Placing::failed, file_group_journal(sys_path), last_error_number(), true};
  if (!is_regular_file(resolve_path(sys_path))) return failure(sys_path, ENOENT);
  if (project_holds(sys_path, kept, listing)) {
    discard_kept_results(kept);
    return ended(Placing::placed);
  }
  Compared compared;
  if (std::optional<PlacingOutcome> refused_now = refusal(sys_path, kept, listing, &compared)) return *refused_now;
  const PlacingOutcome outcome = commit_set(sys_path, kept, wait, compared);
  // Once the group is done with: should the set not go now, the next look
  // finds it in the project.
  if (outcome.placing == Placing::placed) discard_kept_results(kept);
  return outcome;
}

}  // namespace qv
