// Any bytes as a program's list of watched projects: the list is read
// whole or refused, every project it names is an absolute path within the
// path buffers, and the list written again reads back as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "platform/files/files.h"
#include "project/kept/kept_watch_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".qvwatch");
  const std::optional<std::set<std::string>> projects = qv::read_watch_list(path);
  if (!projects) return 0;
  for (const std::string& project : *projects)
    if (project.empty() || project.front() != '/' || project.size() > qv::kMaxPathBytes) std::abort();
  const std::string again = path + ".again";
  if (!qv::write_watch_list(again, *projects) || qv::read_watch_list(again) != projects) std::abort();
  std::remove(again.c_str());
  return 0;
}
