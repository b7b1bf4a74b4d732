#include "project/kept/kept_results.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "common/files/file_ops.h"
#include "common/files/paths.h"
#include "platform/files/file_group.h"
#include "platform/files/files.h"
#include "platform/last_error.h"

namespace qv {
namespace {

constexpr std::string_view kKeptMark = "_kept_";
// Bytes of the project's name that a kept folder's name takes at most,
// leaving room for the time and a number within a name's 255 bytes.
constexpr std::size_t kMaxNameStemBytes = 200;
// Folder names one keep tries before it gives up.
constexpr int kNameAttempts = 100;
// Placing never waits for another program's write: it is tried again later.
const GroupWait kNoWait{0};

std::string absolute_folder(const std::string& folder) {
  return std::filesystem::absolute(folder.empty() ? "." : folder).lexically_normal().string();
}

// How the kept folders of the project `sys_name` begin: its name without
// leading dots (a kept folder is never hidden), cut at a character
// boundary, then "_kept_".
std::string kept_folder_prefix(const std::string& sys_name) {
  std::string stem;
  get_base_name(sys_name, stem);
  stem.erase(0, stem.find_first_not_of('.'));
  if (stem.size() > kMaxNameStemBytes) {
    std::size_t cut = kMaxNameStemBytes;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + std::string(kKeptMark);
}

// "<prefix>yyyymmdd_hhmmss", and "_<attempt>" from the second attempt on.
std::string kept_folder_name(const std::string& prefix, const std::tm& time, int attempt) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", time.tm_year + 1900, time.tm_mon + 1,
                time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return prefix + stamp + (attempt > 1 ? "_" + std::to_string(attempt) : std::string());
}

// Makes a folder of a name no entry of the project's folder has yet.
std::optional<std::string> make_kept_folder(const std::string& project_folder, const std::string& sys_name,
                                            const std::tm& time) {
  const std::string prefix = kept_folder_prefix(sys_name);
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    std::string folder = join_path(project_folder, kept_folder_name(prefix, time, attempt));
    if (create_new_folder(folder)) return folder;
    if (last_error_number() != EEXIST) break;
  }
  return std::nullopt;
}

// The index of `extension` in kResultExtensions; -1 for none.
int32_t result_index(std::string_view extension) {
  const auto found = std::find(kResultExtensions.begin(), kResultExtensions.end(), extension);
  return found == kResultExtensions.end() ? -1 : static_cast<int32_t>(found - kResultExtensions.begin());
}

// Removes what a keep or a placing made in `folder`, the record first (the
// set is gone with it), then the files the record names, then the folder
// when nothing else is inside. The reason of an earlier failure stays.
void remove_kept_files(const std::string& folder, const KeptRecord& record, std::size_t file_count) {
  const std::string reason = last_error();
  const int error_number = last_error_number();
  remove_file(join_path(folder, kKeptRecordName));
  for (std::size_t i = 0; i < file_count; ++i) remove_file(join_path(folder, kept_file_name(record, record.files[i])));
  remove_empty_folder(folder);
  set_last_error(reason, error_number);
}

}  // namespace

HeldResults held_results(const std::string& sys_path) {
  HeldResults held;
  for (std::size_t i = 0; i < kResultExtensions.size(); ++i) {
    std::string path;
    if (replace_extension(sys_path, kResultExtensions[i], path) == 1) held[i] = file_identity(resolve_path(path));
  }
  return held;
}

std::optional<std::string> keep_results(const std::string& sys_path, const std::vector<ResultToKeep>& results,
                                        const HeldResults& held, const AfterPlacing& after, const std::tm& time) {
  // The record names the results in the order of kResultExtensions.
  std::vector<std::pair<int32_t, const ResultToKeep*>> sources;
  for (const ResultToKeep& result : results) sources.emplace_back(result_index(result.extension), &result);
  std::sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto [folder, sys_name] = split_path(sys_path);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  KeptRecord record{sys_name, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(), after, {}, held};
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i].first < 0 || (i > 0 && sources[i - 1].first == sources[i].first)) {
      set_last_error(std::string(sources[i].second->extension) + " is no result to keep", EINVAL);
      return std::nullopt;
    }
    record.files.push_back({sources[i].first, 0});
  }
  if (record.files.empty()) {
    set_last_error("no results to keep", EINVAL);
    return std::nullopt;
  }

  const std::string project_folder = absolute_folder(folder);
  const std::optional<std::string> kept = make_kept_folder(project_folder, sys_name, time);
  if (!kept) return std::nullopt;
  for (std::size_t i = 0; i < record.files.size(); ++i) {
    const ResultToKeep& result = *sources[i].second;
    const std::string source = resolve_path(result.source);
    const std::string target = join_path(*kept, kept_file_name(record, record.files[i]));
    // A source that stays is copied: it may change without touching what
    // was kept.
    const bool taken = (result.move ? link_or_copy_file(source, target) : copy_file(source, target)) == 1;
    const std::optional<FileStatus> status = taken ? link_status(target) : std::nullopt;
    if (!status || !sync_file_to_disk(target)) {
      remove_kept_files(*kept, record, taken ? i + 1 : i);
      return std::nullopt;
    }
    record.files[i].size = status->size;
  }
  if (!write_kept_record(join_path(*kept, kKeptRecordName), record) || !sync_folder(*kept) ||
      !sync_folder(project_folder)) {
    remove_kept_files(*kept, record, record.files.size());
    return std::nullopt;
  }
  for (const auto& [index, result] : sources)
    if (result->move) {
      const std::string path = resolve_path(result->source);
      if (remove_file(path) == 1) sync_folder(split_path(path).first);
    }
  return kept;
}

std::vector<KeptResults> find_kept_results(const std::string& sys_path) {
  const auto [folder, sys_name] = split_path(sys_path);
  const std::string project_folder = absolute_folder(folder);
  const std::string prefix = kept_folder_prefix(sys_name);
  std::vector<KeptResults> sets;
  const auto entries = list_folder(project_folder);
  if (!entries) return sets;
  for (const FolderEntry& entry : *entries) {
    if (entry.hidden || entry.name.size() <= prefix.size() ||
        !equals_ignoring_ascii_case(std::string_view(entry.name).substr(0, prefix.size()), prefix))
      continue;
    std::string kept = join_path(project_folder, entry.name);
    const std::optional<FileStatus> status = link_status(kept);
    if (!status || !status->is_folder) continue;
    std::optional<KeptRecord> record = read_kept_record(join_path(kept, kKeptRecordName));
    if (record && equals_ignoring_ascii_case(record->project_name, sys_name))
      sets.push_back({std::move(kept), std::move(*record)});
  }
  std::sort(sets.begin(), sets.end(), [](const KeptResults& a, const KeptResults& b) {
    return std::pair(a.record.kept_ns, a.folder) < std::pair(b.record.kept_ns, b.folder);
  });
  return sets;
}

Placing place_kept_results(const std::string& sys_path, const KeptResults& kept) {
  switch (tidy_file_group(sys_path, kNoWait)) {
    case 1: break;
    case 0: return Placing::busy;
    default: return Placing::failed;
  }
  if (!is_regular_file(resolve_path(sys_path))) {
    set_last_error(sys_path + ": no such project", ENOENT);
    return Placing::failed;
  }
  const auto unchanged = [&] { return held_results(sys_path) == kept.record.held; };
  if (!unchanged()) return Placing::newer_in_project;
  FileGroup group(sys_path, kNoWait);
  if (!group.is_open()) return Placing::failed;
  for (const KeptRecord::File& file : kept.record.files) {
    const std::string_view extension = kResultExtensions[static_cast<std::size_t>(file.result)];
    const std::string source = join_path(kept.folder, kept_file_name(kept.record, file));
    const std::optional<FileStatus> status = link_status(source);
    if (!status || !status->is_regular || status->size != file.size) {
      set_last_error(source + " is not the file that was kept", status ? 0 : ENOENT);
      return Placing::failed;
    }
    std::string target;
    if (replace_extension(sys_path, extension, target) != 1) {
      set_last_error(sys_path + ": the path is too long", ENAMETOOLONG);
      return Placing::failed;
    }
    const std::string staged = group.stage(target, extension);
    if (link_or_copy_file(source, staged) != 1) return Placing::failed;
  }
  // Compared again once the commit's journal keeps other writers off: a
  // write of the project until that moment wins over the set.
  if (group.commit(unchanged) >= 0) {
    if (group.precondition_failed()) return Placing::newer_in_project;
    return group.met_another_committer() ? Placing::busy : Placing::failed;
  }
  remove_kept_files(kept.folder, kept.record, kept.record.files.size());
  return Placing::placed;
}

}  // namespace qv
