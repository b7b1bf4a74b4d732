// The look for a project's kept sets, and a set given up.
#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/files/files.h"
#include "platform/files/group_names.h"
#include "platform/last_error.h"
#include "project/kept/kept_results.h"
#include "project/kept/kept_set_folder.h"
#include "project/results/result_marks.h"

namespace qv {
namespace {

// True when every file `files` names lies in `folder` as a regular file of
// its size.
bool files_whole(const std::string& folder, const std::string& project_name,
                 const std::vector<KeptRecord::File>& files) {
  KeptRecord named;
  named.project_name = project_name;
  for (const KeptRecord::File& file : files) {
    const std::optional<FileStatus> status = link_status(join_path(folder, kept_file_name(named, file)));
    if (file.size < 0 || !status || !status->is_regular || status->size != file.size) return false;
  }
  return true;
}

// True when every result in the folder `folder` of a set of received
// results that holds a byte is one of `files`: no received byte lies
// outside what the set is made of, to go with it.
bool lists_every_received_byte(const std::string& folder, const std::string& project_name,
                               const std::vector<KeptRecord::File>& files) {
  KeptRecord named;
  named.project_name = project_name;
  std::vector<std::string> names;
  for (const KeptRecord::File& file : files) names.push_back(kept_file_name(named, file));
  return !holds_result_bytes(folder, project_name, names);
}

// The record in the hidden set folder `folder`: the one in place, else a
// whole one under its temporary name, which a maker that died just before
// its rename left synced, put in place now. nullopt for none.
std::optional<KeptRecord> record_left_in(const std::string& folder) {
  const std::string record_path = join_path(folder, kKeptRecordName);
  if (std::optional<KeptRecord> record = read_kept_record(record_path)) return record;
  const std::optional<std::vector<FolderEntry>> entries = list_folder(folder);
  if (!entries) return std::nullopt;
  for (const FolderEntry& entry : *entries) {
    if (entry.is_folder || group_owner(entry.name, kKeptRecordName).empty()) continue;
    const std::string written = join_path(folder, entry.name);
    std::optional<KeptRecord> record = read_kept_record(written);
    if (record && rename_replace(written, record_path)) return record;
  }
  return std::nullopt;
}

// The set in the hidden folder `folder` that its maker left once its
// record was written, every file it names there with its size (and, for a
// set of `received` results, no other result holding a byte): the set was
// whole, only its visible name was still to come. nullopt for any other.
std::optional<KeptRecord> whole_set_left_hidden(const std::string& folder, const std::string& sys_name,
                                                bool received) {
  std::optional<KeptRecord> record = record_left_in(folder);
  if (!record || !equals_ignoring_ascii_case(record->project_name, sys_name) ||
      !files_whole(folder, record->project_name, record->files) ||
      (received && !lists_every_received_byte(folder, record->project_name, record->files)))
    return std::nullopt;
  return record;
}

// The note of the set of received results in `folder` when it names the
// project and shows every result whole, and every result that holds a
// byte.
std::optional<KeptNote> note_of_whole_set(const std::string& folder, const std::string& sys_name) {
  std::optional<KeptNote> note = read_kept_note(join_path(folder, kKeptNoteName));
  if (!note || !equals_ignoring_ascii_case(note->project_name, sys_name) ||
      !files_whole(folder, note->project_name, note->files) ||
      !lists_every_received_byte(folder, note->project_name, note->files))
    return std::nullopt;
  return note;
}

// The record a set made of `note` has.
KeptRecord record_of(const KeptNote& note) {
  KeptRecord record;
  record.project_name = note.project_name;
  record.kept_ns = note.begun_ns;
  record.after = note.after;
  record.files = note.files;
  record.held = note.held;
  record.model = note.model;
  return record;
}

// True when every result of `record` in `folder` carries its kind's mark.
bool results_marked(const std::string& folder, const KeptRecord& record) {
  return std::all_of(record.files.begin(), record.files.end(), [&](const KeptRecord::File& file) {
    return carries_result_mark(kResultExtensions[static_cast<std::size_t>(file.result)],
                               join_path(folder, kept_file_name(record, file)));
  });
}

// Makes the set of received results in `folder` that its maker left whole
// as the maker would have: each file synced, the record written, the note
// removed, the folder synced. False (the file or folder that failed in
// `failed`, the system's reason in last_error) when a step failed.
bool make_noted_set(const std::string& folder, const KeptRecord& record, std::string& failed) {
  for (const KeptRecord::File& file : record.files) {
    failed = join_path(folder, kept_file_name(record, file));
    if (!sync_file_to_disk(failed)) return false;
  }
  failed = join_path(folder, kKeptRecordName);
  if (!write_kept_record(failed, record)) return false;
  remove_file(join_path(folder, kKeptNoteName));
  failed = folder;
  return sync_folder(folder);
}

// Where a look is: the project's folder, the project, and what it notes of
// sets left unmade.
struct Look {
  std::string project_folder;  // absolute
  std::string sys_name;
  UnmadeSets* unmade;

  // Notes that the set in `folder` stays hidden, `where` having failed.
  void unfinished(const std::string& folder, std::string where) const {
    if (unmade) unmade->unfinished.push_back({folder, std::move(where), last_error_number()});
  }
};

// The record of the set in the hidden folder `folder` of `kind` that a
// maker which died left, once the set is made: the record it wrote, or one
// made of its note. nullopt when there is no set to make: the folder is
// then removed, left to the user or left as it is, as find_kept_results
// says.
std::optional<KeptRecord> record_of_left_set(const Look& look, const std::string& folder, HiddenSet kind,
                                             const std::string& visible_name) {
  const bool received = kind == HiddenSet::received;
  // A maker that died after the record was in place left a whole set: it
  // is finished here, never thrown away.
  if (kind != HiddenSet::given_up)
    if (std::optional<KeptRecord> record = whole_set_left_hidden(folder, look.sys_name, received)) return record;
  if (!received) {
    remove_set_folder(folder, look.sys_name);
    return std::nullopt;
  }
  if (const std::optional<KeptNote> note = note_of_whole_set(folder, look.sys_name)) {
    KeptRecord record = record_of(*note);
    // Whole, but no results of their kind: the stream was out of step, as
    // the maker would have found.
    if (!results_marked(folder, record)) {
      remove_set_folder(folder, look.sys_name);
      return std::nullopt;
    }
    std::string failed;
    if (make_noted_set(folder, record, failed)) return record;
    look.unfinished(folder, failed);
    return std::nullopt;
  }
  // Received bytes are the only copy there is: left to the user, by a look
  // that can say so.
  if (!look.unmade) return std::nullopt;
  bool kept = false;
  if (std::optional<std::string> left =
          leave_received_to_user(folder, look.project_folder, visible_name, look.sys_name, kept))
    look.unmade->cut_short.push_back(std::move(*left));
  else if (kept)
    look.unfinished(folder, folder);
  return std::nullopt;
}

}  // namespace

std::vector<KeptResults> find_kept_results(const std::string& sys_path, const FolderNames& listing,
                                           UnmadeSets* unmade) {
  const std::string sys_name = split_path(sys_path).second;
  const std::string prefix = kept_folder_prefix(sys_name);
  std::vector<KeptResults> sets;
  if (!listing.entries()) return sets;
  const Look look{absolute_folder(listing.folder()), sys_name, unmade};
  for (const FolderEntry& entry : *listing.entries()) {
    if (!entry.is_folder) continue;
    std::string folder = join_path(look.project_folder, entry.name);
    const std::optional<FileStatus> status = link_status(folder);
    if (!status || !status->is_folder) continue;
    if (entry.hidden) {
      std::string visible_name;
      const std::optional<HiddenSet> kind = hidden_set_kind(entry.name, prefix, visible_name);
      if (!kind) continue;
      const HeldFolder abandoned = HeldFolder::take(folder);
      if (!abandoned.is_open()) continue;
      std::optional<KeptRecord> record = record_of_left_set(look, folder, *kind, visible_name);
      if (!record) continue;
      if (std::optional<std::string> visible = rename_to_visible_name(folder, look.project_folder, visible_name)) {
        sync_folder(look.project_folder);
        sets.push_back({std::move(*visible), std::move(*record)});
      } else {
        look.unfinished(folder, folder);
      }
      continue;
    }
    if (entry.name.size() <= prefix.size() ||
        !equals_ignoring_ascii_case(std::string_view(entry.name).substr(0, prefix.size()), prefix))
      continue;
    std::optional<KeptRecord> record = read_kept_record(join_path(folder, kKeptRecordName));
    if (record && equals_ignoring_ascii_case(record->project_name, sys_name))
      sets.push_back({std::move(folder), std::move(*record)});
  }
  std::sort(sets.begin(), sets.end(), [](const KeptResults& a, const KeptResults& b) {
    return std::pair(a.record.kept_ns, a.folder) < std::pair(b.record.kept_ns, b.folder);
  });
  return sets;
}

bool discard_kept_results(const KeptResults& kept) {
  std::string parent, name;
  std::tie(parent, name) = split_path(kept.folder);
  const std::optional<std::string> hidden = rename_to_hidden_name(kept.folder, parent, name, HiddenSet::given_up);
  if (!hidden) return false;
  sync_folder(parent);
  remove_set_folder(*hidden, kept.record.project_name);
  return true;
}

}  // namespace qv
