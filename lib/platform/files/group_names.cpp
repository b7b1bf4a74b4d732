/*
 * Recognizes the hidden names a group keeps beside its anchor file, and decides which group may
 * claim each one. readings_of finds every place where a name can be split into an anchor and a
 * reserved part (the mark and six letters or digits). It looks both at the name itself and, for a
 * temporary file, after its extra leading '.'. group_owner, is_group_file_name and
 * another_group_may_own then filter those readings against one anchor's name. FolderNames lists a
 * folder once and keeps a lower-case set of its names for lookups; for names the listing lacks, it
 * asks the file system.
 */
#include "platform/files/group_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace qv {
namespace {

// At seven letters the word is one longer than the six characters of a reserved part, so
// "qv~journal" never passes is_reserved_part.
constexpr std::string_view kJournalWord = "journal";
// The characters mkstemp puts in place of "XXXXXX".
constexpr std::size_t kUniqueChars = 6;
// What follows the anchor's name and its "." in a reserved name.
constexpr std::size_t kReservedPart = kReservedMark.size() + kUniqueChars;

// Folds only 'A' to 'Z'; every other byte, including those of multibyte characters, is copied as
// it is.
std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool letters_or_digits(std::string_view text) {
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

// substr from 0 never throws, so a text shorter than the mark stays whole and simply fails the
// comparison.
bool begins_with_mark(std::string_view text) {
  return equals_ignoring_ascii_case(text.substr(0, kReservedMark.size()), kReservedMark);
}

// True for the mark followed by six letters or digits.
bool is_reserved_part(std::string_view text) {
  return text.size() == kReservedPart && begins_with_mark(text) && letters_or_digits(text.substr(kReservedMark.size()));
}

// Needs "." plus at least one character plus ".qv~journal", the mark's case aside: ".p.qv~journal"
// has 13 characters, the fewest that pass the size check.
bool is_journal(std::string_view name) {
  constexpr std::size_t suffix = 1 + kReservedMark.size() + kJournalWord.size();  // ".qv~journal"
  if (name.size() <= suffix + 1 || name.front() != '.') return false;
  const std::string_view end = name.substr(name.size() - suffix + 1);
  return name[name.size() - suffix] == '.' && begins_with_mark(end) &&
         equals_ignoring_ascii_case(end.substr(kReservedMark.size()), kJournalWord);
}

// True when `name`, "." + a file's name, ends in a reserved name of that
// file: the suite's temporary file of a file named after a reserved name.
bool is_temporary_file_name(std::string_view name) {
  // The size check leaves at least two characters before the '.' that precedes the reserved part
  // at the end.
  return name.size() > kReservedPart + 2 && name[name.size() - kReservedPart - 1] == '.' &&
         is_reserved_part(name.substr(name.size() - kReservedPart));
}

// One way to read a name as a file of a group: the group's anchor and the
// reserved name the file is or is named after, both parts of the name.
struct Reading {
  std::string_view anchor;
  std::string_view owner;
};

// Every reading of `name`.
std::vector<Reading> readings_of(std::string_view name) {
  std::vector<Reading> readings;
  // Every reserved name begins with '.', so a name without one has no reading.
  if (!name.starts_with('.')) return readings;
  // The reserved name begins the name, or follows the leading "." of a
  // temporary file.
  const bool temporary = name.starts_with("..") && is_temporary_file_name(name);
  // start is the index of the '.' that opens the reserved name: 0, and for a temporary file also
  // 1, where its inner reserved name begins.
  for (std::size_t start = 0; start <= (temporary ? 1u : 0u); ++start) {
    // Searching from start + 2 keeps at least one character of anchor between the opening '.' and
    // the split.
    for (std::size_t dot = name.find('.', start + 2); dot != std::string_view::npos; dot = name.find('.', dot + 1)) {
      const std::size_t end = dot + 1 + kReservedPart;
      // Later dots lie further on, so once the reserved part would run past the end, no later
      // split can fit.
      if (end > name.size()) break;
      const bool followed = end < name.size() && name[end] == '.';
      // A split counts when another '.' follows the reserved part (a file named after it), or, at
      // start 0 only, when the reserved part ends the name. Example: ".p.sys.qv~Ab12Cd.ctm" splits
      // at index 6, giving anchor "p.sys" and owner ".p.sys.qv~Ab12Cd"; at index 2, "sys.qv~Ab"
      // fails the mark test.
      if (is_reserved_part(name.substr(dot + 1, kReservedPart)) && (followed || (start == 0 && end == name.size())))
        readings.push_back({name.substr(start + 1, dot - start - 1), name.substr(start, end - start)});
    }
  }
  return readings;
}

bool is_or_named_after(std::string_view name, std::string_view owner) {
  const auto named_after_at = [&](std::size_t at) {
    return name.size() > at + owner.size() && name.substr(at, owner.size()) == owner && name[at + owner.size()] == '.';
  };
  // Accepts owner itself, owner + "." + more, or "." + owner + "." + more, the shape of a
  // temporary file of a file named after owner.
  return name == owner || named_after_at(0) || (name.starts_with('.') && named_after_at(1));
}

}  // namespace

// folder_ is declared before entries_, so list_folder reads the folder after an empty one has
// become ".".
FolderNames::FolderNames(std::string folder)
    : folder_(folder.empty() ? "." : std::move(folder)), entries_(list_folder(folder_)) {
  if (entries_)
    for (const FolderEntry& entry : *entries_) folded_.insert(lower_case(entry.name));
}

bool FolderNames::has(std::string_view name) const {
  struct stat st;
  // lstat finds names made since the listing or missed by it, and counts a symbolic link itself
  // rather than its target.
  return folded_.contains(lower_case(name)) || ::lstat(join_path(folder_, name).c_str(), &st) == 0;
}

std::string FolderNames::path_of(std::string_view name) const {
  struct stat st;
  const std::string exact = join_path(folder_, name);
  // Unlike has(), stat follows links, so a link to nothing falls through to the listing's
  // spelling.
  if (!entries_ || ::stat(exact.c_str(), &st) == 0) return exact;
  const FolderEntry* match = only_spelling_of(*entries_, name);
  return match ? join_path(folder_, match->name) : exact;
}

void FolderNames::add(const std::string& name) {
  // Without a listing nothing is recorded; insert's second refuses a name already listed in any
  // case.
  if (!entries_ || !folded_.insert(lower_case(name)).second) return;
  entries_->push_back({name, false, name.starts_with('.'), false});
}

std::string journal_name(std::string_view anchor_name) {
  // Lower-casing gives every spelling one journal: "Proj.SYS" and "proj.sys" both get
  // ".proj.sys.qv~journal".
  return "." + lower_case(anchor_name) + "." + std::string(kReservedMark) + std::string(kJournalWord);
}

std::string_view group_owner(std::string_view name, std::string_view anchor_name) {
  // The first matching reading wins; its owner views `name` and lives only as long as the text
  // behind it.
  for (const Reading& reading : readings_of(name))
    if (equals_ignoring_ascii_case(reading.anchor, anchor_name)) return reading.owner;
  return {};
}

bool is_group_file_name(std::string_view name, std::string_view anchor_name) {
  const std::string_view owner = group_owner(name, anchor_name);
  // The data() test keeps only owners that start the name, dropping a temporary file's inner
  // reading at index 1; the size test drops the reserved name itself.
  return !owner.empty() && owner.data() == name.data() && name.size() > owner.size() && !is_journal(name);
}

bool another_group_may_own(std::string_view name, std::string_view anchor_name, std::string_view owner,
                           const FolderNames& present) {
  if (is_journal(name)) return true;
  for (const Reading& other : readings_of(name)) {
    // A reading by this anchor, or by an anchor that is owner or made from it, is this group's own
    // and proves nothing.
    if (equals_ignoring_ascii_case(other.anchor, anchor_name) || is_or_named_after(other.anchor, owner)) continue;
    // A reading that is the whole name is skipped, since the listing holds the name itself.
    if (other.owner != name && present.has(other.owner)) return true;
    if (other.anchor.size() > anchor_name.size() && present.has(journal_name(other.anchor))) return true;
  }
  return false;
}

bool is_anchor_file_name(std::string_view name, std::string_view anchor_name) {
  // rfind gives npos for a name without '.', which min turns into the whole name: "proj.sys" gives
  // "proj", "Makefile" stays "Makefile".
  const std::string_view stem = anchor_name.substr(0, std::min(anchor_name.rfind('.'), anchor_name.size()));
  // At least one character must follow the stem's '.', which also makes front() below safe:
  // "PROJ.bak" passes for "proj.sys", but "proj." does not.
  if (name.size() <= stem.size() + 1 || !equals_ignoring_ascii_case(name.substr(0, stem.size()), stem)) return false;
  const std::string_view extension = name.substr(stem.size());
  return extension.front() == '.' && extension.find('.', 1) == std::string_view::npos &&
         extension.find('/') == std::string_view::npos && extension.find('\0') == std::string_view::npos;
}

}  // namespace qv
