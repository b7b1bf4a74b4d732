// The names of the hidden files kept beside a file, the anchor of their
// group: the reserved names of held files (held_files.h), the files named
// after them, and a file group's journal (file_group.h). Each carries the
// suite's mark, "qv~", right after the anchor's name and its ".", where
// another program's hidden file of the same shape has letters or digits:
// rsync copies "proj.sys" through ".proj.sys.Ab12Cd", six from mkstemp. A
// hidden file without the mark is never taken for one of a group's.
//
//   reserved name    "." + the anchor's name + ".qv~" + six letters or
//                    digits
//   named after one  reserved + "." + suffix, or the reserved name of such
//                    a file, "." + reserved + "." + suffix + ".qv~" + six
//                    (the temporary file of a file named after it)
//   journal          "." + the anchor's name in lower case + ".qv~journal"
//
// One name can be read as a file of more than one group when the name of
// one anchor holds the reserved pattern of another, mark and all:
// ".p.sys.qv~backup.sys.qv~Ab12Cd.ctm" is named after ".p.sys.qv~backup",
// a reserved name of "p.sys", and after ".p.sys.qv~backup.sys.qv~Ab12Cd",
// one of "p.sys.qv~backup.sys". A group takes a name for its own only when
// no other group in the folder can claim it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/files/files.h"

namespace qv {

// The mark of the suite's hidden names, matched without regard to case.
// Other programs name their temporary files through mkstemp, whose six
// places take letters and digits only, never a "~".
inline constexpr std::string_view kReservedMark = "qv~";

// The names of a folder as one listing found them, looked up without regard
// to case; a name that exists now is found too, also when the listing
// missed it or could not be made. A step lists its group's folder once.
class FolderNames {
 public:
  explicit FolderNames(std::string folder);

  // The listing; nullopt when the folder could not be listed.
  const std::optional<std::vector<FolderEntry>>& entries() const { return entries_; }
  // The folder as paths in it are joined to (never "").
  const std::string& folder() const { return folder_; }

  bool has(std::string_view name) const;

  // The path of `name` in the folder as another program may have spelled
  // it, as resolve_in_folder finds it, but from this listing: the exact
  // name when it exists, else the one listed name that equals it without
  // regard to case, else the exact name.
  std::string path_of(std::string_view name) const;

  // Adds the name of a file the step itself has made in the folder since
  // the listing (none when the folder could not be listed).
  void add(const std::string& name);

 private:
  std::string folder_;
  std::optional<std::vector<FolderEntry>> entries_;
  std::unordered_set<std::string> folded_;  // every listed name in lower case
};

// The journal's name for the group of the anchor named `anchor_name`, one
// for every spelling of it.
std::string journal_name(std::string_view anchor_name);

// The reserved name of the group of `anchor_name` (its case aside) that
// `name` is or is named after: a part of `name`; empty for none.
std::string_view group_owner(std::string_view name, std::string_view anchor_name);

// True when `name` has the form of a file a group of `anchor_name` keeps
// under one of its reserved names (a staged file, an old file kept aside):
// the reserved name, "." and more; never a journal.
bool is_group_file_name(std::string_view name, std::string_view anchor_name);

// True when `name`, read as a file of the group of `anchor_name` named
// after its reserved name `owner` (group_owner), may be another group's:
// it is a journal, or another reading of it names a reserved name other
// than `name` itself that `present` holds, or an anchor longer than
// `anchor_name` whose journal `present` holds (the longer reading leaves
// the short suffix every group gives its files, so that journal may name
// this one; a shorter anchor's would have to name a suffix no group
// makes). A reading whose anchor is `owner` or named after it is the
// group's own: the temporary file of one of its files.
bool another_group_may_own(std::string_view name, std::string_view anchor_name, std::string_view owner,
                           const FolderNames& present);

// True for the name of one of the anchor's own files: its stem (the name
// without its extension), "." and an extension without a dot, the case
// aside.
bool is_anchor_file_name(std::string_view name, std::string_view anchor_name);

}  // namespace qv
