#include "project/kept/content_digest.h"

// On x86-64 the digest takes the widest vector unit the processor has.
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#else
#include <xxhash.h>
#endif

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "platform/files/files.h"
#include "platform/last_error.h"

namespace qv {
namespace {

// Large enough that reading a volume costs what the disk costs.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// Hands every block of the regular file `path` to `take` (bytes, count,
// offset of the first); false (a reason in last_error) when the file
// cannot be opened or a read fails.
template <typename Take>
bool read_blocks(const std::string& path, Take&& take) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_regular_file(path), std::fclose);
  if (!file) return false;
  std::vector<unsigned char> block(kBlockBytes);
  int64_t offset = 0;
  for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), file.get())) > 0; offset += got)
    take(block.data(), got, offset);
  if (!std::ferror(file.get())) return true;
  set_last_error_from_errno("cannot read " + path);
  return false;
}

}  // namespace

std::optional<uint64_t> content_digest(const std::string& path) {
  const std::unique_ptr<XXH3_state_t, XXH_errorcode (*)(XXH3_state_t*)> state(XXH3_createState(), XXH3_freeState);
  if (!state) throw std::bad_alloc();
  XXH3_64bits_reset(state.get());
  if (!read_blocks(path, [&](const unsigned char* bytes, std::size_t count, int64_t) {
        XXH3_64bits_update(state.get(), bytes, count);
      }))
    return std::nullopt;
  return XXH3_64bits_digest(state.get());
}

std::optional<uint64_t> masked_digest(const std::string& path, std::span<const ZeroedRange> zeroed) {
  uint64_t digest = 14695981039346656037ull;
  const bool read = read_blocks(path, [&](unsigned char* bytes, std::size_t count, int64_t offset) {
    const int64_t end = offset + static_cast<int64_t>(count);
    for (const ZeroedRange& range : zeroed) {
      const int64_t from = std::max(range.offset, offset);
      const int64_t to = std::min(range.offset + range.bytes, end);
      if (from < to) std::fill(bytes + (from - offset), bytes + (to - offset), 0);
    }
    for (std::size_t i = 0; i < count; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
  });
  if (!read) return std::nullopt;
  return digest;
}

}  // namespace qv
