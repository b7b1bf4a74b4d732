/*
 * Wraps one iconv descriptor. The constructor opens it and records errno if opening fails, and the
 * destructor closes it. Each convert call resets the shift state, converts once, trims `out` to
 * the bytes actually written and advances `input` past what was consumed.
 */
#include "platform/code_converter.h"

#include <iconv.h>

#include <cerrno>

namespace qv {
namespace {

// iconv_open reports failure with (iconv_t)-1, so this value marks a converter that never opened.
const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);

}  // namespace

CodeConverter::CodeConverter(const char* to_code, const char* from_code)
    : handle_(::iconv_open(to_code, from_code)) {
  if (handle_ == kClosed) open_error_ = errno;
}

CodeConverter::~CodeConverter() {
  if (handle_ != kClosed) ::iconv_close(handle_);
}

bool CodeConverter::is_open() const { return handle_ != kClosed; }

CodeConverter::Stop CodeConverter::convert(std::string_view& input, std::string& out, std::size_t room) {
  if (!is_open()) return Stop::Invalid;
  ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // start from the initial state
  const std::size_t start = out.size();
  out.resize(start + room);
  char* in_ptr = const_cast<char*>(input.data());
  std::size_t in_left = input.size();
  char* out_ptr = out.data() + start;
  std::size_t out_left = room;
  const std::size_t result = ::iconv(handle_, &in_ptr, &in_left, &out_ptr, &out_left);
  // errno is saved before the resizes below, since they may allocate.
  const int error = errno;
  // Example: with room 16 and 4 bytes of that room unused, 12 new bytes are kept.
  out.resize(start + (room - out_left));
  input.remove_prefix(input.size() - in_left);
  if (result != static_cast<std::size_t>(-1)) return Stop::Done;
  if (error == E2BIG) return Stop::Full;
  if (error == EINVAL) return Stop::Incomplete;
  return Stop::Invalid;
}

}  // namespace qv
