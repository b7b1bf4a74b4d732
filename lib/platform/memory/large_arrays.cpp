/*
 * Advises huge pages only on the whole pages that lie inside a large block.
 */
#include "platform/memory/large_arrays.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace qv {

void advise_large_block(void* block, std::size_t bytes) {
  if (!block || bytes < kLargeBlockBytes) return;
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  // The start is rounded up and the end rounded down, because madvise needs a page-aligned start.
  const auto begin = (reinterpret_cast<uintptr_t>(block) + page - 1) / page * page;
  const auto end = (reinterpret_cast<uintptr_t>(block) + bytes) / page * page;
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace qv
