/*
 * Wraps POSIX calls into the library's file services, recording each failure through last_error
 * with the path it concerned. Statuses come from stat, so links are followed everywhere except
 * link_status. Name resolution allows for other programs' spellings: the exact name wins when it
 * exists; otherwise a folder listing must show exactly one entry equal to it without regard to
 * ASCII case. list_folder and only_spelling_of feed that choice, and other_spellings uses the same
 * comparison.
 */
#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "platform/last_error.h"

namespace qv {
namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// modified comes from st_mtime, so it holds whole seconds only.
FileStatus status_of(const struct stat& st) {
  FileStatus status;
  status.is_regular = S_ISREG(st.st_mode);
  status.is_folder = S_ISDIR(st.st_mode);
  status.size = static_cast<int64_t>(st.st_size);
  status.modified = static_cast<int64_t>(st.st_mtime);
  return status;
}

std::string path_in(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : join_path(folder, name);
}

// resolve_in_folder; nullopt when the exact name is not there and the
// folder cannot be listed.
std::optional<std::string> settled_spelling(const std::string& folder, const std::string& name) {
  const std::string exact = path_in(folder, name);
  // An existing exact name wins without listing, so a folder that cannot be read still resolves
  // it.
  if (file_status(exact)) return exact;
  auto entries = list_folder(folder.empty() ? "." : folder);
  // Here the exact name is missing and the folder is unreadable, so the spelling on disk cannot be
  // known.
  if (!entries) return std::nullopt;
  const FolderEntry* match = only_spelling_of(*entries, name);
  // With no single match the exact name is kept, as for a file still to be made. For example,
  // "A.sys" and "a.SYS" both beside a sought "a.sys" give "a.sys".
  return match ? path_in(folder, match->name) : exact;
}

}  // namespace

const FolderEntry* only_spelling_of(const std::vector<FolderEntry>& entries, std::string_view name) {
  const FolderEntry* match = nullptr;
  // Every entry is scanned so that a second match is seen: one match returns it, and two return
  // null.
  for (const FolderEntry& entry : entries) {
    if (!equals_ignoring_ascii_case(entry.name, name)) continue;
    if (match) return nullptr;  // ambiguous: keep the exact spelling
    match = &entry;
  }
  return match;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // Only ASCII letters fold. Bytes of 0x80 and up, such as those of UTF-8 sequences, must match
    // exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::optional<FileStatus> file_status(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return status_of(st);
}

std::optional<FileStatus> link_status(const std::string& path) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return status_of(st);
}

bool is_regular_file(const std::string& path) {
  auto status = file_status(path);
  return status && status->is_regular;
}

bool is_folder(const std::string& path) {
  auto status = file_status(path);
  return status && status->is_folder;
}

std::FILE* open_regular_file(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer that may
  // never come; the mode is dropped again once the file is known to be
  // regular, where it changes nothing anyway.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    set_last_error_from_errno("cannot open " + path);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    set_last_error("cannot open " + path + ": not a regular file");
    return nullptr;
  }
  // Clearing O_NONBLOCK gives the stream ordinary blocking reads. If the flags cannot be read or
  // changed, the descriptor is closed rather than handed out.
  const int flags = ::fcntl(fd, F_GETFL);
  std::FILE* stream = flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 ? nullptr : ::fdopen(fd, "rb");
  if (!stream) {
    // close may change errno, so the error of fcntl or fdopen is saved and restored for the
    // message.
    const int error = errno;
    ::close(fd);
    errno = error;
    set_last_error_from_errno("cannot open " + path);
  }
  return stream;
}

int remove_file(const std::string& path) {
  // Anything that is not a regular file, including a missing name, a folder or a link to nothing,
  // gives 0 and is left untouched.
  if (!is_regular_file(path)) return 0;
  if (::unlink(path.c_str()) != 0) {
    set_last_error_from_errno("cannot delete " + path);
    return -1;
  }
  return 1;
}

bool rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // RENAME_NOREPLACE fails with EEXIST on a taken target, and that is reported as is. Only EINVAL
  // or ENOSYS, where the kernel or file system lacks the flag, fall back to link.
  if (errno != EINVAL && errno != ENOSYS) {
    set_last_error_from_errno("cannot rename " + from);
    return false;
  }
  // File systems without RENAME_NOREPLACE: a hard link refuses an existing target too.
  if (::link(from.c_str(), to.c_str()) != 0) {
    set_last_error_from_errno("cannot rename " + from);
    return false;
  }
  ::unlink(from.c_str());
  return true;
}

bool rename_replace(const std::string& from, const std::string& to) {
  // On POSIX, std::rename replaces an existing target in one step.
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    set_last_error_from_errno("cannot rename " + from);
    return false;
  }
  return true;
}

bool link_file(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return true;
  set_last_error_from_errno("cannot link " + from);
  return false;
}

bool sync_folder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    set_last_error_from_errno("cannot open folder " + folder);
    return false;
  }
  // EINVAL, ENOTSUP and ENOSYS mean the folder cannot be synced at all, which counts as done; any
  // other errno is a failure.
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
  if (!synced) set_last_error_from_errno("cannot sync folder " + folder);
  ::close(fd);
  return synced;
}

bool make_folder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  // A mkdir that failed because the folder already exists still succeeds. A file or anything else
  // in the way gives false.
  return is_folder(path);
}

bool create_new_folder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  set_last_error_from_errno("cannot create folder " + path);
  return false;
}

bool remove_empty_folder(const std::string& path) {
  if (::rmdir(path.c_str()) == 0) return true;
  set_last_error_from_errno("cannot remove folder " + path);
  return false;
}

bool sync_file_to_disk(const std::string& path) {
  // O_NOFOLLOW refuses a link as the last component, and O_NONBLOCK keeps a FIFO from stalling the
  // open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    set_last_error_from_errno("cannot open " + path);
    return false;
  }
  const bool synced = ::fsync(fd) == 0;
  if (!synced) set_last_error_from_errno("cannot write " + path);
  ::close(fd);
  return synced;
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  // A folder already ending in '/' gets no second slash: "/" and "x" give "/x". An empty folder
  // gives the bare name.
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

std::pair<std::string, std::string> split_path(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  // A slash at the start keeps "/" as the folder: "/x" gives "/" and "x", while "a/b/c.x" gives
  // "a/b" and "c.x".
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string resolve_in_folder(const std::string& folder, const std::string& name) {
  std::optional<std::string> settled = settled_spelling(folder, name);
  // When the folder cannot be listed, the exact path is used anyway, unlike resolve_path_to_write,
  // which gives nullopt.
  return settled ? std::move(*settled) : path_in(folder, name);
}

std::string resolve_path(const std::string& path) {
  auto [folder, name] = split_path(path);
  return resolve_in_folder(folder, name);
}

std::optional<std::string> resolve_path_to_write(const std::string& path) {
  auto [folder, name] = split_path(path);
  return settled_spelling(folder, name);
}

std::vector<std::string> other_spellings(const std::string& path) {
  const auto [folder, name] = split_path(path);
  std::vector<std::string> found;
  const auto entries = list_folder(folder.empty() ? "." : folder);
  if (!entries) return found;
  // The exact name itself, folders, and entries that are neither regular nor folders are skipped,
  // so only further regular spellings are returned. An unreadable folder gives an empty list.
  for (const FolderEntry& entry : *entries)
    if (entry.name != name && !entry.is_folder && !entry.system && equals_ignoring_ascii_case(entry.name, name))
      found.push_back(folder.empty() ? entry.name : join_path(folder, entry.name));
  return found;
}

std::optional<std::vector<FolderEntry>> list_folder(const std::string& folder) {
  // DirCloser closes the folder on every return, including when an allocation throws during the
  // loop.
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) {
    set_last_error_from_errno("cannot open folder " + folder);
    return std::nullopt;
  }
  std::vector<FolderEntry> entries;
  while (const dirent* d = ::readdir(dir.get())) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry;
    entry.name = name;
    entry.hidden = name[0] == '.';
    // Each entry is checked with stat, which follows links. A link to a regular file counts as
    // regular, while a dangling link, or any entry stat cannot reach, is marked system.
    auto status = file_status(join_path(folder, name));
    entry.is_folder = status && status->is_folder;
    entry.system = !status || (!status->is_folder && !status->is_regular);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string running_program_folder() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink adds no terminator, hence the length-bounded string. On failure the current folder
  // "." is returned.
  if (n <= 0) return ".";
  return split_path(std::string(buffer, static_cast<std::size_t>(n))).first;
}

}  // namespace qv
