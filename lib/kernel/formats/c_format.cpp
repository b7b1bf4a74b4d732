#include "kernel/formats/c_format.h"

#include <charconv>
#include <cmath>
#include <type_traits>

namespace qv {
namespace {

struct Directive {
  bool zero_pad = false;
  int width = 0;
  int precision = -1;
  char conversion = 0;
};

// Parses the conversion that starts after a '%' at `pos`; leaves `pos` after it.
Directive parse_directive(std::string_view format, std::size_t& pos) {
  Directive directive;
  while (pos < format.size() && format[pos] == '0') {
    directive.zero_pad = true;
    ++pos;
  }
  while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9')
    directive.width = directive.width * 10 + (format[pos++] - '0');
  if (pos < format.size() && format[pos] == '.') {
    directive.precision = 0;
    ++pos;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9')
      directive.precision = directive.precision * 10 + (format[pos++] - '0');
  }
  while (pos < format.size() && format[pos] == 'l') ++pos;
  if (pos < format.size()) directive.conversion = format[pos++];
  return directive;
}

// Pads `digits` to the directive's width: zeros after the sign with the '0' flag
// (finite numbers only, as printf does), spaces in front otherwise.
void append_padded(std::string& out, std::string_view digits, const Directive& directive, bool numeric) {
  std::size_t length = digits.size();
  std::size_t width = static_cast<std::size_t>(directive.width);
  if (length >= width) {
    out.append(digits);
    return;
  }
  std::size_t fill = width - length;
  if (directive.zero_pad && numeric) {
    std::size_t sign = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    out.append(digits.substr(0, sign));
    out.append(fill, '0');
    out.append(digits.substr(sign));
  } else {
    out.append(fill, ' ');
    out.append(digits);
  }
}

void append_integer(std::string& out, long long value, const Directive& directive) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  append_padded(out, std::string_view(buffer, result.ptr - buffer), directive, true);
}

void append_real(std::string& out, double value, const Directive& directive) {
  // Enough for the largest double in fixed notation with a generous precision.
  char buffer[400];
  int precision = directive.precision < 0 ? 6 : (directive.precision > 60 ? 60 : directive.precision);
  auto style = directive.conversion == 'e' ? std::chars_format::scientific : std::chars_format::fixed;
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, style, precision);
  append_padded(out, std::string_view(buffer, result.ptr - buffer), directive, std::isfinite(value));
}

void append_argument(std::string& out, const FormatArg& arg, const Directive& directive) {
  switch (directive.conversion) {
    case 'd':
      append_integer(out, arg.kind == FormatArg::Kind::real ? static_cast<long long>(arg.real)
                                                            : arg.integer,
                     directive);
      break;
    case 'f':
    case 'e':
      append_real(out, arg.kind == FormatArg::Kind::integer ? static_cast<double>(arg.integer)
                                                            : arg.real,
                  directive);
      break;
    case 's':
      if (arg.kind == FormatArg::Kind::text) append_padded(out, arg.text, directive, false);
      break;
    default:
      break;
  }
}

}  // namespace

std::string c_format(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  auto next = args.begin();
  std::size_t pos = 0;
  while (pos < format.size()) {
    char c = format[pos++];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (pos < format.size() && format[pos] == '%') {
      out.push_back('%');
      ++pos;
      continue;
    }
    Directive directive = parse_directive(format, pos);
    if (next == args.end()) continue;
    append_argument(out, *next++, directive);
  }
  return out;
}

void TextOut::text(std::string_view text) {
  if (!ok() || text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) failed_ = true;
}

void TextOut::print(std::string_view format, std::initializer_list<FormatArg> args) {
  text(c_format(format, args));
}

void LineScanner::skip_space() {
  std::size_t n = 0;
  while (n < rest_.size() && (rest_[n] == ' ' || (rest_[n] >= '\t' && rest_[n] <= '\r'))) ++n;
  rest_.remove_prefix(n);
}

// The text of the next number: white space skipped and a leading '+' removed
// (from_chars takes a '-' only); empty when a second sign follows the '+'.
std::string_view LineScanner::number_text() {
  skip_space();
  std::string_view text = rest_;
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text[0] == '-') return {};
  }
  return text;
}

bool LineScanner::integer(int32_t& out) {
  std::string_view text = number_text();
  int32_t value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc()) return false;
  out = value;
  rest_ = std::string_view(result.ptr, text.data() + text.size() - result.ptr);
  return true;
}

template <typename Real>
bool LineScanner::read_real(Real& out) {
  std::string_view text = number_text();
  Real value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (text.empty()) return false;
  if constexpr (std::is_same_v<Real, float>) {
    // Out of the float range: a value too small for a float becomes a zero
    // of its sign, as the C library's "%f" makes it; one too large for a
    // float is refused (its conversion would be undefined).
    if (result.ec == std::errc::result_out_of_range) {
      double wide = 0;
      auto wide_result = std::from_chars(text.data(), text.data() + text.size(), wide, std::chars_format::general);
      if (wide_result.ec != std::errc() || !(std::fabs(wide) < 1.0)) return false;
      value = static_cast<float>(std::copysign(0.0, wide));
      result = wide_result;
    }
  }
  if (result.ec != std::errc()) return false;
  out = value;
  rest_ = std::string_view(result.ptr, text.data() + text.size() - result.ptr);
  return true;
}

// A float is parsed as a float: rounding to a double first could round
// twice and miss the nearest float.
bool LineScanner::real(float& out) { return read_real(out); }
bool LineScanner::real(double& out) { return read_real(out); }

}  // namespace qv
