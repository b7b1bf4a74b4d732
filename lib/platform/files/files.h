// File-system services: status, deletion, renames, case-insensitive name
// resolution and folder listings. The rest of the library reaches the file
// system through these and through binary_io / atomic_file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Longest path the suite's fixed buffers hold (512 bytes with the terminator).
// Longer paths are refused, never cut.
inline constexpr std::size_t kMaxPathBytes = 511;

struct FileStatus {
  bool is_regular = false;
  bool is_folder = false;
  int64_t size = 0;        // bytes, 64-bit
  int64_t modified = 0;    // seconds since the epoch
};

// Status of a path (links followed); nullopt when it does not exist.
std::optional<FileStatus> file_status(const std::string& path);

// Status of the name itself: a link (even one to a file or folder) is
// neither a regular file nor a folder. nullopt when nothing has the name.
std::optional<FileStatus> link_status(const std::string& path);

bool is_regular_file(const std::string& path);
bool is_folder(const std::string& path);

// Opens `path` for binary reading when it names a regular file (links
// followed). Never waits: a FIFO, a device or a folder is refused at once.
// Null, with a reason, when the path names no readable regular file; the
// caller closes the stream.
std::FILE* open_regular_file(const std::string& path);

// Removes a regular file. 1 removed, 0 no such file, -1 failure.
int remove_file(const std::string& path);

// Renames without ever replacing an existing target; false when the target
// exists or the rename fails.
bool rename_no_replace(const std::string& from, const std::string& to);

// Renames, atomically replacing an existing target.
bool rename_replace(const std::string& from, const std::string& to);

// Gives the existing file `from` the further name `to` (a hard link), never
// replacing anything; false (with a reason) when `to` is taken or the file
// system cannot: across file systems, or one without such names.
bool link_file(const std::string& from, const std::string& to);

// Makes the entries of a folder (names made, renamed or removed in it)
// durable. False when the system reports a failure; a file system that
// cannot sync a folder counts as done.
bool sync_folder(const std::string& folder);

// Creates a folder (one level); true when it exists afterwards.
bool make_folder(const std::string& path);

// Creates the folder `path` (one level) only where nothing has that name:
// false when something has (last_error_number() EEXIST) or it cannot be
// made, so a caller never takes over a folder it did not make.
bool create_new_folder(const std::string& path);

// Removes the folder `path` when it is empty; false (with a reason) when it
// holds anything or cannot be removed.
bool remove_empty_folder(const std::string& path);

// Hands the bytes of the file `path` to the disk. False (with a reason)
// when it cannot be opened or the system reports a failure.
bool sync_file_to_disk(const std::string& path);

// Joins a folder and a name with one '/' between them.
std::string join_path(std::string_view folder, std::string_view name);

// Splits "a/b/c.x" into "a/b" and "c.x" ("" and the whole for a bare name).
std::pair<std::string, std::string> split_path(const std::string& path);

// True when two names are equal but for the case of ASCII letters.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// The path of `name` in `folder` as another program may have spelled it:
// the exact name when it exists, else the single entry that equals it
// without regard to ASCII case, else the exact name (for a file to create).
std::string resolve_in_folder(const std::string& folder, const std::string& name);

// resolve_in_folder applied to the last component of a full path.
std::string resolve_path(const std::string& path);

// resolve_path for a step that writes the file: nullopt (the system's
// reason in last_error) when the exact name is not there and the folder
// cannot be listed, so that another spelling of the file may be there
// unseen, and writing the exact name could leave two files of one kind.
std::optional<std::string> resolve_path_to_write(const std::string& path);

// The regular files beside `path` whose names equal its name without regard
// to ASCII case, other than `path` itself: the further spellings of one file
// that programs matching names without regard to case may have left.
std::vector<std::string> other_spellings(const std::string& path);

struct FolderEntry {
  std::string name;
  bool is_folder = false;
  bool hidden = false;  // the name begins with '.'
  bool system = false;  // neither a regular file nor a folder
};

// The one entry of `entries` whose name equals `name` without regard to
// ASCII case; null when there is none, or more than one (then only the
// exact spelling is safe to use).
const FolderEntry* only_spelling_of(const std::vector<FolderEntry>& entries, std::string_view name);

// The entries of a folder except "." and "..", in the order the system gives
// them; nullopt when the folder cannot be opened.
std::optional<std::vector<FolderEntry>> list_folder(const std::string& folder);

// Folder of the running program (from /proc/self/exe).
std::string running_program_folder();

}  // namespace qv
