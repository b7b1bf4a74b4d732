// Conversion between character codes (iconv), one call at a time, so that a
// caller can stop at a character boundary or step over a bad byte sequence.
#pragma once

#include <string>
#include <string_view>

namespace qv {

class CodeConverter {
 public:
  // Codes by their iconv names, e.g. "CP932", "UTF-8", "UTF-32LE".
  CodeConverter(const char* to_code, const char* from_code);
  ~CodeConverter();
  CodeConverter(const CodeConverter&) = delete;
  CodeConverter& operator=(const CodeConverter&) = delete;

  // False when the converter could not be opened: this system cannot
  // convert between the two codes, or memory ran out (open_error()).
  bool is_open() const;
  // Why the converter could not be opened: the system's error number
  // (ENOMEM when memory ran out, EINVAL for codes it cannot convert); 0
  // when it is open.
  int open_error() const { return open_error_; }

  enum class Stop {
    Done,        // all input converted
    Invalid,     // input begins with a sequence that is no character or has no equivalent
    Incomplete,  // input ends inside a character
    Full,        // the next character does not fit into the room left
  };

  // Converts from the front of `input`, appending to `out` no more than
  // `room` bytes, and never part of a character; `input` is advanced past
  // what was converted. Tells why it stopped.
  Stop convert(std::string_view& input, std::string& out, std::size_t room);

 private:
  void* handle_;
  int open_error_ = 0;
};

}  // namespace qv
