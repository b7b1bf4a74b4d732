// Zero-filled arrays and owned copies of texts, with the release that leaves
// nothing dangling.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace qv {

// Replaces `out` with `count` zero-filled elements; a count <= 0 leaves it
// empty. 1, or -1 when the memory cannot be had (out then empty).
template <typename T>
int alloc_zeroed(std::unique_ptr<T[]>& out, int count) {
  out.reset();
  if (count <= 0) return 1;
  out.reset(new (std::nothrow) T[static_cast<std::size_t>(count)]());
  return out ? 1 : -1;
}

// Releases the array and leaves the pointer empty.
template <typename T>
void free_and_null(std::unique_ptr<T[]>& pointer) {
  pointer.reset();
}

// An owned copy of a text: size is its length plus one, 0 when none is held.
struct OwnedTextData {
  int32_t size = 0;
  std::string text;
};

// Holds a copy of `text` (size = length + 1) and returns it.
const std::string& set_owned_text(OwnedTextData& owned, std::string_view text);

// Lets go of the text: size 0, no text.
void clear_owned_text(OwnedTextData& owned);

}  // namespace qv
