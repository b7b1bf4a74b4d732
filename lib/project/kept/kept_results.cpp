/*
 * Builds kept sets: KeptSetWriter makes and holds a hidden folder beside the project, gathers
 * result files by taking them (a second name or a copy) or by handing out paths to write, and
 * commit makes the set durable in order: files synced, record written, folder synced, visible name
 * taken, project folder synced, and only then the moved sources removed. A set of received results
 * first writes a note, rewritten as sizes become known, which the record or the visible name later
 * replaces. done_ and the held folder guard every public step, so after commit, reveal,
 * leave_received or drop nothing more happens and the destructor leaves the folder alone.
 */
#include "project/kept/kept_results.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "common/files/file_ops.h"
#include "common/files/paths.h"
#include "common/files/stamped_names.h"
#include "platform/files/files.h"
#include "platform/files/group_names.h"
#include "platform/last_error.h"
#include "project/kept/kept_set_folder.h"

namespace qv {
namespace {

int64_t now_ns() {
  // Wall-clock nanoseconds since the epoch, the unit of kept_ns and begun_ns.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

// The index of `extension` in kResultExtensions; -1 for none.
int32_t result_index(std::string_view extension) {
  const auto found = std::find(kResultExtensions.begin(), kResultExtensions.end(), extension);
  return found == kResultExtensions.end() ? -1 : static_cast<int32_t>(found - kResultExtensions.begin());
}

}  // namespace

HeldResults held_results(const std::string& sys_path, const FolderNames* listing) {
  HeldResults held;
  for (std::size_t i = 0; i < kResultExtensions.size(); ++i) {
    std::string path;
    // A path whose extension cannot be replaced leaves its slot absent; otherwise a given listing
    // is asked for the bare name, so one listing serves all six lookups.
    if (replace_extension(sys_path, kResultExtensions[i], path) != 1) continue;
    held[i] = file_identity(listing ? listing->path_of(split_path(path).second) : resolve_path(path));
  }
  return held;
}

KeptSetWriter::KeptSetWriter(const std::string& sys_path, const std::tm& time) : sys_path_(sys_path) { open(time); }

KeptSetWriter::KeptSetWriter(const std::string& sys_path, const std::tm& time, const ReceivedResults& received)
    : sys_path_(sys_path), received_(true) {
  open(time);
  if (!is_open()) return;
  // file_path registers each extension in record_.files, once each: extensions {log, Bdsp} give
  // files {5, 0}, which the note then sorts to {0, 5}.
  for (std::string_view extension : received.extensions) file_path(extension);
  note_.project_name = record_.project_name;
  note_.begun_ns = now_ns();
  note_.after = received.after;
  note_.held = held_results(sys_path_);
  note_.model = received.model;
  // Size -1 marks a result whose size note_size has not yet noted; the sort gives the rising order
  // the record readers demand.
  for (const KeptRecord::File& file : record_.files) note_.files.push_back({file.result, -1});
  std::sort(note_.files.begin(), note_.files.end(),
            [](const KeptRecord::File& a, const KeptRecord::File& b) { return a.result < b.result; });
  if (note_.files.empty()) set_last_error("no results to receive", EINVAL);
  if (note_.files.empty() || !write_kept_note(join_path(path_, kKeptNoteName), note_)) drop();
}

void KeptSetWriter::open(const std::tm& time) {
  const auto [folder, sys_name] = split_path(sys_path_);
  project_folder_ = absolute_folder(folder);
  visible_name_ = stamped_name(kept_folder_prefix(sys_name), time);
  record_.project_name = sys_name;
  const HiddenSet kind = received_ ? HiddenSet::received : HiddenSet::taken;
  // Only a name already taken (EEXIST) leads to another attempt, up to kSetNameAttempts; any other
  // failure stops with folder_ closed, which is_open() then reports.
  for (int attempt = 1; attempt <= kSetNameAttempts && !folder_.is_open(); ++attempt) {
    path_ = join_path(project_folder_, hidden_set_name(visible_name_, kind));
    folder_ = HeldFolder::create(path_);
    if (!folder_.is_open() && last_error_number() != EEXIST) break;
  }
}

KeptSetWriter::~KeptSetWriter() {
  if (!is_open() || done_) return;
  // Bytes received are the only copy there is: the next look sees to them.
  if (received_ && holds_result_bytes(path_, record_.project_name)) return;
  remove_set_folder(path_, record_.project_name);
}

std::string KeptSetWriter::file_path(std::string_view extension) {
  const int32_t index = result_index(extension);
  const auto known = [&](const KeptRecord::File& file) { return file.result == index; };
  // An extension outside kResultExtensions (index -1) is never recorded, though a path is still
  // returned; size 0 is a placeholder that commit replaces with the size on disk.
  if (index >= 0 && std::none_of(record_.files.begin(), record_.files.end(), known))
    record_.files.push_back({index, 0});
  std::string name;
  replace_extension(record_.project_name, extension, name);
  return join_path(path_, name);
}

bool KeptSetWriter::take(const ResultToKeep& result) {
  if (result_index(result.extension) < 0) {
    set_last_error(std::string(result.extension) + " is no result to keep", EINVAL);
    return false;
  }
  const std::string source = resolve_path(result.source);
  const std::string target = file_path(result.extension);
  // A source that stays is copied: it may change without touching the set.
  if ((result.move ? link_or_copy_file(source, target) : copy_file(source, target)) != 1) return false;
  // A moved source is removed only by a successful commit, so a set that fails leaves it where it
  // was.
  if (result.move) moved_sources_.push_back(source);
  return true;
}

bool KeptSetWriter::note_size(std::string_view extension, int64_t size) {
  if (!is_open() || done_ || !received_) {
    set_last_error("no set of received results is being made", EINVAL);
    return false;
  }
  const int32_t index = result_index(extension);
  for (KeptRecord::File& file : note_.files)
    if (file.result == index) file.size = size;
  return write_kept_note(join_path(path_, kKeptNoteName), note_);
}

std::optional<std::string> KeptSetWriter::commit(const std::optional<ModelStamp>& model, const AfterPlacing& after) {
  if (!is_open() || done_) return std::nullopt;
  failed_name_.clear();
  failed_on_project_folder_ = false;
  if (record_.files.empty()) {
    set_last_error("no results to keep", EINVAL);
    return std::nullopt;
  }
  // Sorting puts the indices in the rising order read_kept_files requires, whatever order the
  // files arrived in.
  std::sort(record_.files.begin(), record_.files.end(),
            [](const KeptRecord::File& a, const KeptRecord::File& b) { return a.result < b.result; });
  for (KeptRecord::File& file : record_.files) {
    failed_name_ = kept_file_name(record_, file);
    const std::string path = join_path(path_, failed_name_);
    // link_status does not follow links, so only a regular file written or taken into the set
    // counts; failed_name_ names it if a step fails.
    const std::optional<FileStatus> status = link_status(path);
    if (!status || !status->is_regular) {
      set_last_error(path + " is not there", ENOENT);
      return std::nullopt;
    }
    if (!sync_file_to_disk(path)) return std::nullopt;
    file.size = status->size;
  }
  record_.kept_ns = now_ns();
  record_.after = after;
  record_.model = model;
  record_.held = held_results(sys_path_);
  failed_name_ = kKeptRecordName;
  if (!write_kept_record(join_path(path_, kKeptRecordName), record_)) return std::nullopt;
  failed_name_.clear();
  // The record says all the note did.
  if (received_) remove_file(join_path(path_, kKeptNoteName));
  if (!sync_folder(path_)) return std::nullopt;
  std::optional<std::string> kept = make_visible(true);
  if (!kept) return std::nullopt;
  // The set is visible and durable by now, so losing a source costs nothing; each removal is
  // followed by a sync of the source's folder.
  for (const std::string& source : moved_sources_)
    if (remove_file(source) == 1) sync_folder(split_path(source).first);
  return kept;
}

std::string KeptSetWriter::failed_path() const {
  // After a failed durable rename the name was given back, so revealed_ is empty and the set's
  // hidden path is used.
  if (failed_on_project_folder_) return project_folder_;
  const std::string& folder = revealed_.empty() ? path_ : revealed_;
  return failed_name_.empty() ? folder : join_path(folder, failed_name_);
}

std::optional<std::string> KeptSetWriter::reveal() {
  if (!is_open() || done_) return std::nullopt;
  std::optional<std::string> visible = make_visible(false);
  // Until then the note tells the next look what the set is.
  if (visible && received_) remove_file(join_path(*visible, kKeptNoteName));
  return visible;
}

std::optional<std::string> KeptSetWriter::leave_received() {
  if (!is_open() || done_) return std::nullopt;
  bool kept = false;
  std::optional<std::string> left =
      leave_received_to_user(path_, project_folder_, visible_name_, record_.project_name, kept);
  // revealed_ lets failed_path point at the visible folder; finish runs either way, so the
  // destructor never removes what was left.
  if (left) revealed_ = *left;
  finish();
  return left;
}

void KeptSetWriter::drop() {
  if (!is_open() || done_) return;
  remove_set_folder(path_, record_.project_name);
  finish();
}

std::optional<std::string> KeptSetWriter::make_visible(bool durable) {
  std::optional<std::string> visible = rename_to_visible_name(path_, project_folder_, visible_name_);
  if (!visible) return std::nullopt;
  if (!sync_folder(project_folder_) && durable) {
    // A set whose name may yet be lost is not shown as made: nothing may
    // count on it, the sources of its files above all.
    failed_on_project_folder_ = true;
    // The error is saved first, since rename_no_replace may overwrite last_error before the
    // failure is reported.
    const std::string reason = last_error();
    const int error_number = last_error_number();
    rename_no_replace(*visible, path_);
    set_last_error(reason, error_number);
    return std::nullopt;
  }
  revealed_ = *visible;
  // finish comes only on success; after a failure the folder stays held and done_ false, so
  // reveal() can still follow.
  finish();
  return visible;
}

void KeptSetWriter::finish() {
  done_ = true;
  folder_.release();
}

std::optional<std::string> keep_results(const std::string& sys_path, const std::vector<ResultToKeep>& results,
                                        const std::optional<ModelStamp>& model, const AfterPlacing& after, const std::tm& time) {
  KeptSetWriter set(sys_path, time);
  if (!set.is_open()) return std::nullopt;
  for (const ResultToKeep& result : results)
    if (!set.take(result)) return std::nullopt;
  return set.commit(model, after);
}

}  // namespace qv
