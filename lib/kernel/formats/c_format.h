// printf-style formatting and scanning that always use the C locale, for the
// text files the kernel exchanges with other programs (STL, point lists,
// mesher scripts, neutral files). The user's locale never changes a '.'.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qv {

// One argument of c_format: an integer, a floating-point value or a text.
struct FormatArg {
  enum class Kind { integer, real, text };
  FormatArg(int v) : kind(Kind::integer), integer(v) {}
  FormatArg(long v) : kind(Kind::integer), integer(v) {}
  FormatArg(long long v) : kind(Kind::integer), integer(v) {}
  FormatArg(double v) : kind(Kind::real), real(v) {}
  FormatArg(float v) : kind(Kind::real), real(v) {}
  FormatArg(const char* v) : kind(Kind::text), text(v) {}
  FormatArg(std::string_view v) : kind(Kind::text), text(v) {}
  FormatArg(const std::string& v) : kind(Kind::text), text(v) {}

  Kind kind;
  long long integer = 0;
  double real = 0;
  std::string_view text;
};

// Formats like snprintf in the C locale. Understood: "%%", and "%d", "%s",
// "%f", "%e" with an optional '0' flag, a width, a precision ".N" and the
// length 'l' (ignored, as printf does for doubles). An integer given for
// %f / %e is converted, a real given for %d is truncated; a missing argument
// or an unknown conversion writes nothing for that conversion.
std::string c_format(std::string_view format, std::initializer_list<FormatArg> args);

// A text file being written: appends formatted text to an open stream and
// remembers the first failed write, so a writer can check once at the end.
class TextOut {
 public:
  explicit TextOut(std::FILE* stream) : stream_(stream) {}

  bool ok() const { return stream_ != nullptr && !failed_; }

  // Writes `text` as it stands.
  void text(std::string_view text);
  // Writes c_format(format, args).
  void print(std::string_view format, std::initializer_list<FormatArg> args);

 private:
  std::FILE* stream_;
  bool failed_ = false;
};

// Reads numbers from one line the way sscanf's "%d" and "%f" / "%e" do in the
// C locale: leading white space is skipped, an optional sign is taken, and
// the longest valid number is consumed. A failed read leaves the position
// and the output as they were and returns false; once false, the line is not
// read further by the caller's convention.
class LineScanner {
 public:
  explicit LineScanner(std::string_view line) : rest_(line) {}

  // A decimal int32; out-of-range values fail.
  bool integer(int32_t& out);
  // A float or double (decimal or exponent form, "inf", "nan"), each
  // rounded once to its own type. A float too small for the type reads as
  // a zero; one too large fails.
  bool real(float& out);
  bool real(double& out);

 private:
  template <typename Real>
  bool read_real(Real& out);
  void skip_space();
  std::string_view number_text();

  std::string_view rest_;
};

}  // namespace qv
