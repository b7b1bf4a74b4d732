/*
 * Answers identity questions with stat, which follows links. Two paths name one file when their
 * device and inode agree, and a path lies on a target's file system when its device matches that
 * of the folder that will hold the target.
 */
#include "platform/files/file_identity.h"

#include <sys/stat.h>

#include "platform/files/files.h"

namespace qv {

std::optional<FileIdentity> file_identity(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  // Seconds and nanoseconds fold into one count: 2 s and 5 ns give 2000000005.
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      static_cast<int64_t>(st.st_size),
                      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool same_file_system(const std::string& path, const std::string& target) {
  const std::string folder = split_path(target).first;
  struct stat sp, sf;
  if (::stat(path.c_str(), &sp) != 0 || ::stat(folder.empty() ? "." : folder.c_str(), &sf) != 0) return false;
  return sp.st_dev == sf.st_dev;
}

}  // namespace qv
