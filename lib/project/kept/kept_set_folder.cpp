/*
 * Names, recognises, moves and empties the folders of kept sets on disk. A set folder lives under
 * a hidden name: a dot, the visible name, a mark from kHiddenMarks, then six random letters or
 * digits. hidden_set_name builds that name and hidden_set_kind parses it back.
 * rename_to_visible_name and rename_to_hidden_name both go through rename_to_free_name, which
 * tries up to kSetNameAttempts names. set_file_kind decides which files belong to the set;
 * remove_set_folder, holds_result_bytes and leave_received_to_user build on it and leave every
 * other file alone. The removal steps save last_error first and restore it afterwards, so a
 * caller's earlier reason survives them.
 */
#include "project/kept/kept_set_folder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <random>

#include "common/files/paths.h"
#include "common/files/stamped_names.h"
#include "platform/files/files.h"
#include "platform/files/group_names.h"
#include "platform/last_error.h"
#include "project/kept/kept_note.h"
#include "project/kept/kept_record.h"

namespace qv {
namespace {

constexpr std::string_view kKeptMark = "_kept_";
// What follows a hidden set's name, by HiddenSet: the suite's mark first, as
// in the hidden names of a file group.
constexpr std::string_view kHiddenMarks[] = {".qv~new-", ".qv~recv-", ".qv~gone-"};
// Count of random characters at the end of a hidden name; hidden_set_kind requires exactly this
// many trailing alphanumerics.
constexpr std::size_t kUniqueChars = 6;
// Indexes kHiddenMarks by the enum's value, so that array must list its marks in HiddenSet's
// order: taken, received, given_up.
std::string_view mark_of(HiddenSet kind) { return kHiddenMarks[static_cast<std::size_t>(kind)]; }

// What a file of a set folder is to the set.
enum class SetFile {
  none,         // not the set's
  result,       // one of the project's results, or a temporary file of one
  bookkeeping,  // the record or the note, or a temporary file of either
};

// Bookkeeping is tested first, so a name that could match both kinds counts as bookkeeping. A name
// matches a file when it equals it ignoring ASCII case, or when group_owner names that file as its
// owner.
SetFile set_file_kind(const std::string& name, const std::string& sys_name) {
  const auto is_or_made_for = [&](std::string_view file) {
    return equals_ignoring_ascii_case(name, file) || !group_owner(name, file).empty();
  };
  if (is_or_made_for(kKeptRecordName) || is_or_made_for(kKeptNoteName) || is_or_made_for(kKeptToldName))
    return SetFile::bookkeeping;
  for (std::string_view extension : kResultExtensions) {
    std::string result;
    // Each result name is sys_name with its extension replaced; only a replacement that returns 1
    // is used, and any other outcome skips that extension.
    if (replace_extension(sys_name, extension, result) == 1 && is_or_made_for(result)) return SetFile::result;
  }
  return SetFile::none;
}

// Renames the folder `from` to the first name that `name(attempt)` gives
// and nothing has yet.
template <typename Name>
std::optional<std::string> rename_to_free_name(const std::string& from, const std::string& parent, Name&& name) {
  // The attempt number starts at 1, so numbered_name can give the plain name first.
  for (int attempt = 1; attempt <= kSetNameAttempts; ++attempt) {
    std::string to = join_path(parent, name(attempt));
    // rename_no_replace refuses an existing target, so a folder already using the name is never
    // overwritten.
    if (rename_no_replace(from, to)) return to;
    // Only EEXIST moves on to the next name; any other failure ends the loop with its reason left
    // in last_error for the caller.
    if (last_error_number() != EEXIST) break;
  }
  return std::nullopt;
}

}  // namespace

std::string absolute_folder(const std::string& folder) {
  // An empty folder means "."; lexically_normal drops "." and ".." segments without touching the
  // disk, so "/a/b/../c" becomes "/a/c".
  return std::filesystem::absolute(folder.empty() ? "." : folder).lexically_normal().string();
}

std::string kept_folder_prefix(const std::string& sys_name) { return stamped_name_prefix(sys_name, kKeptMark); }

std::string hidden_set_name(const std::string& name, HiddenSet kind) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // One generator per thread, seeded once, so threads never share its state.
  thread_local std::mt19937 random(std::random_device{}());
  // sizeof kChars counts the terminating NUL, so it is 63; the highest index, 61, is '9'.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  // For example, name "P_kept_x" of kind received gives ".P_kept_x.qv~recv-" plus six characters.
  std::string hidden = "." + name + std::string(mark_of(kind));
  for (std::size_t i = 0; i < kUniqueChars; ++i) hidden += kChars[pick(random)];
  return hidden;
}

std::optional<HiddenSet> hidden_set_kind(std::string_view name, const std::string& prefix, std::string& visible) {
  // The name must be longer than the dot, the prefix and the six characters together. It must
  // start with a dot, followed by the prefix in any ASCII case.
  if (name.size() <= 1 + prefix.size() + kUniqueChars || name.front() != '.' ||
      !equals_ignoring_ascii_case(name.substr(1, prefix.size()), prefix))
    return std::nullopt;
  const std::string_view unique = name.substr(name.size() - kUniqueChars);
  // The cast to unsigned char keeps isalnum defined for bytes above 127.
  if (!std::all_of(unique.begin(), unique.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  const std::string_view rest = name.substr(0, name.size() - kUniqueChars);
  for (const HiddenSet kind : {HiddenSet::taken, HiddenSet::received, HiddenSet::given_up}) {
    const std::string_view mark = mark_of(kind);
    // The size check keeps the visible part at least as long as the prefix, so the substring below
    // never underflows.
    if (rest.size() >= 1 + prefix.size() + mark.size() && rest.ends_with(mark)) {
      // For example, ".P_kept_x.qv~gone-Ab12Cd" with prefix "P_kept_" gives rest
      // ".P_kept_x.qv~gone-"; dropping the dot and the 9-character mark leaves "P_kept_x".
      visible = std::string(rest.substr(1, rest.size() - 1 - mark.size()));
      return kind;
    }
  }
  return std::nullopt;
}

bool is_set_file_name(const std::string& name, const std::string& sys_name) {
  return set_file_kind(name, sys_name) != SetFile::none;
}

void remove_set_folder(const std::string& folder, const std::string& sys_name) {
  // Saved here because the removals below may overwrite last_error.
  const std::string reason = last_error();
  const int error_number = last_error_number();
  if (const auto entries = list_folder(folder))
    for (const FolderEntry& entry : *entries)
      if (!entry.is_folder && is_set_file_name(entry.name, sys_name)) remove_file(join_path(folder, entry.name));
  remove_empty_folder(folder);
  set_last_error(reason, error_number);
}

bool holds_result_bytes(const std::string& folder, const std::string& sys_name,
                        const std::vector<std::string>& except) {
  const std::optional<std::vector<FolderEntry>> entries = list_folder(folder);
  if (!entries) return true;  // what cannot be seen may hold bytes
  for (const FolderEntry& entry : *entries) {
    // Names in `except` are matched exactly, case included.
    if (entry.is_folder || set_file_kind(entry.name, sys_name) != SetFile::result ||
        std::find(except.begin(), except.end(), entry.name) != except.end())
      continue;
    const std::optional<FileStatus> status = link_status(join_path(folder, entry.name));
    // A result whose status cannot be read counts as holding bytes. The answer is false only when
    // every result is seen to be empty.
    if (!status || status->size > 0) return true;
  }
  return false;
}

std::optional<std::string> rename_to_visible_name(const std::string& from, const std::string& parent,
                                                  const std::string& name) {
  return rename_to_free_name(from, parent, [&](int attempt) { return numbered_name(name, attempt); });
}

std::optional<std::string> rename_to_hidden_name(const std::string& from, const std::string& parent,
                                                 const std::string& name, HiddenSet kind) {
  return rename_to_free_name(from, parent, [&](int) { return hidden_set_name(name, kind); });
}

std::optional<std::string> leave_received_to_user(const std::string& folder, const std::string& parent,
                                                  const std::string& name, const std::string& sys_name, bool& kept) {
  const std::string reason = last_error();
  const int error_number = last_error_number();
  if (const auto entries = list_folder(folder))
    for (const FolderEntry& entry : *entries) {
      if (entry.is_folder) continue;
      const std::string path = join_path(folder, entry.name);
      const SetFile kind = set_file_kind(entry.name, sys_name);
      const std::optional<FileStatus> status = link_status(path);
      // Bookkeeping always goes. A result goes only when it is seen to be empty; one with bytes,
      // or whose status cannot be read, stays for the user.
      if (kind == SetFile::bookkeeping || (kind == SetFile::result && status && status->size == 0)) remove_file(path);
    }
  set_last_error(reason, error_number);
  // remove_empty_folder succeeds only when nothing was left, and then the set is not kept and
  // there is nothing to rename.
  kept = !remove_empty_folder(folder);
  // Restored again because the folder removal may have set its own error.
  set_last_error(reason, error_number);
  if (!kept) return std::nullopt;
  std::optional<std::string> visible = rename_to_visible_name(folder, parent, name);
  // The parent is synced only after a successful rename.
  if (visible) sync_folder(parent);
  return visible;
}

}  // namespace qv
