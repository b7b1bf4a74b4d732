// Memory that runs out as it does on a machine short of it: a limit on the
// process's address space, beyond which every allocation fails, the
// checked ones (nothrow, malloc) with a null as the throwing ones with
// std::bad_alloc. For a process of the test's own (a death test): the limit
// stays for the rest of the process.
#pragma once

#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace qv::test {

// The bytes of the address space this process holds now.
inline int64_t address_space_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmSize:")) return std::stoll(line.substr(7)) * 1024;
  return -1;
}

// Lets the process have `more` bytes of address space beyond what it holds
// now. Large blocks become mappings of their own, so that heap freed
// earlier serves none of them past the limit. False when the limit cannot
// be set.
inline bool limit_address_space(int64_t more) {
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  ::malloc_trim(0);
  const rlimit limit{static_cast<rlim_t>(address_space_bytes() + more), RLIM_INFINITY};
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace qv::test
