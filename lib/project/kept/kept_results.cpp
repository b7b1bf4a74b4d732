#include "project/kept/kept_results.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <tuple>
#include <utility>

#include "common/files/file_ops.h"
#include "common/files/paths.h"
#include "common/files/stamped_names.h"
#include "platform/files/files.h"
#include "platform/files/group_names.h"
#include "platform/last_error.h"

namespace qv {
namespace {

constexpr std::string_view kKeptMark = "_kept_";
// What follows a hidden set's name, the suite's mark first (as in the
// hidden names of a file group): one being made, one given up.
constexpr std::string_view kMakingMark = ".qv~new-";
constexpr std::string_view kGivenUpMark = ".qv~gone-";
constexpr std::size_t kUniqueChars = 6;
// Names one step tries before it gives up.
constexpr int kNameAttempts = 100;

std::string absolute_folder(const std::string& folder) {
  return std::filesystem::absolute(folder.empty() ? "." : folder).lexically_normal().string();
}

// The hidden name of the set folder `name` while it is made or given up:
// "." + name + `mark` + six letters or digits.
std::string hidden_name(const std::string& name, std::string_view mark) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  std::string hidden = "." + name + std::string(mark);
  for (std::size_t i = 0; i < kUniqueChars; ++i) hidden += kChars[pick(random)];
  return hidden;
}

// True for the hidden name of a set folder of the project whose kept
// folders begin with `prefix`.
bool is_hidden_set_name(std::string_view name, const std::string& prefix) {
  if (name.size() <= 1 + prefix.size() + kUniqueChars || name.front() != '.' ||
      !equals_ignoring_ascii_case(name.substr(1, prefix.size()), prefix))
    return false;
  const std::string_view unique = name.substr(name.size() - kUniqueChars);
  if (!std::all_of(unique.begin(), unique.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    return false;
  const std::string_view rest = name.substr(0, name.size() - kUniqueChars);
  return rest.ends_with(kMakingMark) || rest.ends_with(kGivenUpMark);
}

// The index of `extension` in kResultExtensions; -1 for none.
int32_t result_index(std::string_view extension) {
  const auto found = std::find(kResultExtensions.begin(), kResultExtensions.end(), extension);
  return found == kResultExtensions.end() ? -1 : static_cast<int32_t>(found - kResultExtensions.begin());
}

// True for a file a set of the project `sys_name` puts into its folder:
// the record, the mark that it was told, or one of the project's results
// (in any spelling), or a temporary file of one, which a copy or a write
// cut short leaves.
bool is_set_file_name(const std::string& name, const std::string& sys_name) {
  const auto is_or_made_for = [&](std::string_view file) {
    return equals_ignoring_ascii_case(name, file) || !group_owner(name, file).empty();
  };
  if (is_or_made_for(kKeptRecordName) || is_or_made_for(kKeptToldName)) return true;
  for (std::string_view extension : kResultExtensions) {
    std::string result;
    if (replace_extension(sys_name, extension, result) == 1 && is_or_made_for(result)) return true;
  }
  return false;
}

// Removes the files of a set of the project `sys_name` from `folder`, then
// the folder when nothing else is inside. The reason of an earlier failure
// stays.
void remove_set_folder(const std::string& folder, const std::string& sys_name) {
  const std::string reason = last_error();
  const int error_number = last_error_number();
  if (const auto entries = list_folder(folder))
    for (const FolderEntry& entry : *entries)
      if (!entry.is_folder && is_set_file_name(entry.name, sys_name)) remove_file(join_path(folder, entry.name));
  remove_empty_folder(folder);
  set_last_error(reason, error_number);
}

// Renames the folder `from` to the first name that `name(attempt)` gives
// and nothing has yet. The new path; nullopt (a reason in last_error)
// when none could be taken.
template <typename Name>
std::optional<std::string> rename_to_free_name(const std::string& from, const std::string& parent, Name&& name) {
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    std::string to = join_path(parent, name(attempt));
    if (rename_no_replace(from, to)) return to;
    if (last_error_number() != EEXIST) break;
  }
  return std::nullopt;
}

// Gives the hidden folder `from` of a set the first free visible name
// `name`, `name`_2, ... in `parent` and syncs `parent`: the set is there
// once its name is, so a failed sync leaves it there all the same.
std::optional<std::string> make_set_visible(const std::string& from, const std::string& parent,
                                            const std::string& name) {
  std::optional<std::string> visible =
      rename_to_free_name(from, parent, [&](int attempt) { return numbered_name(name, attempt); });
  if (visible) sync_folder(parent);
  return visible;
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

// The set in the hidden folder `folder` (named `name`) that its maker left
// once its record was written, every file it names there with its size:
// the set was whole, only its visible name was still to come. nullopt for
// any other hidden folder.
std::optional<KeptRecord> whole_set_left_hidden(const std::string& folder, std::string_view name,
                                                const std::string& sys_name) {
  if (!name.substr(0, name.size() - kUniqueChars).ends_with(kMakingMark)) return std::nullopt;
  std::optional<KeptRecord> record = record_left_in(folder);
  if (!record || !equals_ignoring_ascii_case(record->project_name, sys_name)) return std::nullopt;
  for (const KeptRecord::File& file : record->files) {
    const std::optional<FileStatus> status = link_status(join_path(folder, kept_file_name(*record, file)));
    if (!status || !status->is_regular || status->size != file.size) return std::nullopt;
  }
  return record;
}

}  // namespace

HeldResults held_results(const std::string& sys_path, const FolderNames* listing) {
  HeldResults held;
  for (std::size_t i = 0; i < kResultExtensions.size(); ++i) {
    std::string path;
    if (replace_extension(sys_path, kResultExtensions[i], path) != 1) continue;
    held[i] = file_identity(listing ? listing->path_of(split_path(path).second) : resolve_path(path));
  }
  return held;
}

KeptSetWriter::KeptSetWriter(const std::string& sys_path, const std::tm& time) : sys_path_(sys_path) {
  const auto [folder, sys_name] = split_path(sys_path);
  project_folder_ = absolute_folder(folder);
  visible_name_ = stamped_name(stamped_name_prefix(sys_name, kKeptMark), time);
  record_.project_name = sys_name;
  for (int attempt = 1; attempt <= kNameAttempts && !folder_.is_open(); ++attempt) {
    path_ = join_path(project_folder_, hidden_name(visible_name_, kMakingMark));
    folder_ = HeldFolder::create(path_);
    if (!folder_.is_open() && last_error_number() != EEXIST) break;
  }
}

KeptSetWriter::~KeptSetWriter() {
  if (is_open() && !done_) remove_set_folder(path_, record_.project_name);
}

std::string KeptSetWriter::file_path(std::string_view extension) {
  const int32_t index = result_index(extension);
  const auto known = [&](const KeptRecord::File& file) { return file.result == index; };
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
  if (result.move) moved_sources_.push_back(source);
  return true;
}

std::optional<std::string> KeptSetWriter::commit(const std::optional<ModelStamp>& model, const AfterPlacing& after) {
  if (!is_open() || done_) return std::nullopt;
  if (record_.files.empty()) {
    set_last_error("no results to keep", EINVAL);
    return std::nullopt;
  }
  std::sort(record_.files.begin(), record_.files.end(),
            [](const KeptRecord::File& a, const KeptRecord::File& b) { return a.result < b.result; });
  for (KeptRecord::File& file : record_.files) {
    failed_name_ = kept_file_name(record_, file);
    const std::string path = join_path(path_, failed_name_);
    const std::optional<FileStatus> status = link_status(path);
    if (!status || !status->is_regular) {
      set_last_error(path + " is not there", ENOENT);
      return std::nullopt;
    }
    if (!sync_file_to_disk(path)) return std::nullopt;
    file.size = status->size;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  record_.kept_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  record_.after = after;
  record_.model = model;
  record_.held = held_results(sys_path_);
  failed_name_ = kKeptRecordName;
  if (!write_kept_record(join_path(path_, kKeptRecordName), record_)) return std::nullopt;
  failed_name_.clear();
  if (!sync_folder(path_)) return std::nullopt;
  std::optional<std::string> kept = make_visible();
  if (!kept) return std::nullopt;
  for (const std::string& source : moved_sources_)
    if (remove_file(source) == 1) sync_folder(split_path(source).first);
  return kept;
}

std::optional<std::string> KeptSetWriter::reveal() {
  if (!is_open() || done_) return std::nullopt;
  return make_visible();
}

std::optional<std::string> KeptSetWriter::make_visible() {
  std::optional<std::string> visible = make_set_visible(path_, project_folder_, visible_name_);
  if (!visible) return std::nullopt;
  done_ = true;
  folder_.release();
  return visible;
}

std::optional<std::string> keep_results(const std::string& sys_path, const std::vector<ResultToKeep>& results,
                                        const std::optional<ModelStamp>& model, const AfterPlacing& after, const std::tm& time) {
  KeptSetWriter set(sys_path, time);
  if (!set.is_open()) return std::nullopt;
  for (const ResultToKeep& result : results)
    if (!set.take(result)) return std::nullopt;
  return set.commit(model, after);
}

std::vector<KeptResults> find_kept_results(const std::string& sys_path, const FolderNames& listing) {
  const std::string sys_name = split_path(sys_path).second;
  const std::string prefix = stamped_name_prefix(sys_name, kKeptMark);
  std::vector<KeptResults> sets;
  if (!listing.entries()) return sets;
  const std::string project_folder = absolute_folder(listing.folder());
  for (const FolderEntry& entry : *listing.entries()) {
    if (!entry.is_folder) continue;
    std::string folder = join_path(project_folder, entry.name);
    const std::optional<FileStatus> status = link_status(folder);
    if (!status || !status->is_folder) continue;
    if (entry.hidden) {
      if (!is_hidden_set_name(entry.name, prefix)) continue;
      const HeldFolder abandoned = HeldFolder::take(folder);
      if (!abandoned.is_open()) continue;
      // A maker that died after the record was in place left a whole set:
      // it is finished here, never thrown away.
      if (std::optional<KeptRecord> record = whole_set_left_hidden(folder, entry.name, sys_name)) {
        const std::string visible_name = entry.name.substr(1, entry.name.size() - 1 - kMakingMark.size() - kUniqueChars);
        if (std::optional<std::string> visible = make_set_visible(folder, project_folder, visible_name))
          sets.push_back({std::move(*visible), std::move(*record)});
        continue;
      }
      remove_set_folder(folder, sys_name);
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
  const std::optional<std::string> hidden =
      rename_to_free_name(kept.folder, parent, [&](int) { return hidden_name(name, kGivenUpMark); });
  if (!hidden) return false;
  sync_folder(parent);
  remove_set_folder(*hidden, kept.record.project_name);
  return true;
}

}  // namespace qv
