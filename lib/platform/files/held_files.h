// Temporary files that tell whether their maker still runs. A temporary
// file is made under a reserved name beside the file it serves: "." and that
// file's name, "." and the suite's mark with six characters ("proj.sys" ->
// ".proj.sys.qv~a8Xk2Q", group_names.h). Its maker holds an flock on it
// from the moment it exists until it is done with it; the kernel drops the
// lock when the maker ends, however it ends. So a reserved file that nobody
// holds was left by a process that died, and it can go, with the files
// named after it. A hidden file without the mark is another program's
// (rsync copies "proj.sys" through ".proj.sys.a8Xk2Q", holding no lock) and
// stays.
#pragma once

#include <string>

namespace qv {

class FolderNames;

class HeldFile {
 public:
  // Makes a new empty file `prefix` + six characters in `folder` and holds
  // it; is_open() tells whether that worked (a reason in last_error).
  HeldFile(const std::string& folder, const std::string& prefix);
  // Holds the existing regular file `path` when no running process holds
  // it; is_open() is false when another one does (last_error_number()
  // EWOULDBLOCK), or when `path` names no regular file (it is never
  // created).
  static HeldFile take(const std::string& path);
  // Creates the new empty file `path` and holds it; is_open() is false when
  // something has that name already or it cannot be created.
  static HeldFile claim(const std::string& path);
  // Lets go of the file; it stays where it is.
  ~HeldFile();
  HeldFile(HeldFile&& other) noexcept;
  HeldFile& operator=(HeldFile&& other) noexcept;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // The file's descriptor, open for reading and writing; the hold lasts as
  // long as this descriptor (or a duplicate of it) is open.
  int fd() const { return fd_; }

  // Lets go of the file now.
  void release();

 private:
  HeldFile() = default;

  int fd_ = -1;
  std::string path_;
};

// A folder held as HeldFile holds a file: through an flock on a descriptor
// of the folder, from the moment it is made until its maker lets go or
// ends. A hidden folder that nobody holds was left by a process that died.
class HeldFolder {
 public:
  // Holds nothing.
  HeldFolder() = default;
  // Creates the new folder `path` and holds it; is_open() is false when
  // something has that name already or it cannot be made (a reason in
  // last_error).
  static HeldFolder create(const std::string& path);
  // Holds the existing folder `path` when no running process holds it;
  // is_open() is false when another one does (last_error_number()
  // EWOULDBLOCK) or `path` names no folder (a link is none).
  static HeldFolder take(const std::string& path);
  ~HeldFolder();
  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  bool is_open() const { return fd_ >= 0; }
  // Lets go of the folder now; it stays where it is.
  void release();

 private:
  int fd_ = -1;
};

// The reserved-name prefix of the temporary files of `target`: "." and its
// name, "." and the mark ("dir/proj.sys" -> ".proj.sys.qv~").
std::string reserved_prefix(const std::string& target);

// Removes the temporary files of `target` that no running process holds:
// each regular file beside it that is reserved_prefix(target) and six
// letters or digits (the name's case aside) or is named after such a name
// (group_names.h), also when the reserved file itself is gone; never a file
// without the mark, whatever its shape. A file that
// another group in the folder may own is left (group_names.h:
// another_group_may_own), and so is every file in use: one that another
// process holds or that is named after a reserved name another process
// holds.
void remove_abandoned_files(const std::string& target);
// The same with the folder as `folder` lists it, for a step that lists its
// group's folder once.
void remove_abandoned_files(const std::string& target, const FolderNames& folder);

}  // namespace qv
