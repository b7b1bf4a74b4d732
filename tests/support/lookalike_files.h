// Hidden files that the user or another program made beside a project,
// shaped like the hidden files the suite keeps beside a project's header,
// "." + its name + "." + letters or digits and names built on one, but
// without the suite's mark: the user's notes, rsync's temporary copy of the
// header and a file named after that copy, and backups of other lengths
// than the six of a reserved name. Every step on the project leaves them
// as they are.
#pragma once

#include <map>
#include <string>

namespace qv::test {

// The files beside the header named `header_name`, with their bytes.
inline std::map<std::string, std::string> lookalike_files(const std::string& header_name) {
  const std::string hidden = "." + header_name + ".";
  return {{hidden + "notes1.txt", "the user's notes"},
          {hidden + "Ab12Cd", "rsync's copy of the header"},
          {hidden + "Ab12Cd.tmp", "named after rsync's copy"},
          {hidden + "backup123", "the user's backup"},
          {hidden + "v20240131", "the user's dated copy"},
          {hidden + "b", "a backup of one letter"}};
}

}  // namespace qv::test
