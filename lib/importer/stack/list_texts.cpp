#include "importer/stack/list_texts.h"

#include <charconv>
#include <cmath>

#include "common/files/paths.h"

namespace qv {
namespace {

// Enough fractional digits for the exact decimal form of any double (the
// smallest subnormal has 1074), plus the integer part of the largest.
constexpr int kExactDigits = 1074;
constexpr int kDecimals = 5;

}  // namespace

std::string fixed5_text(double value) {
  if (!std::isfinite(value)) return value > 0 ? "INF" : value < 0 ? "-INF" : "NAN";
  char exact[kExactDigits + 320];
  auto [end, error] = std::to_chars(exact, exact + sizeof exact, std::fabs(value), std::chars_format::fixed,
                                    kExactDigits);
  if (error != std::errc()) return std::string();
  const std::string digits(exact, end);
  const std::size_t point = digits.find('.');
  // Keep five decimals; the sixth digit decides, since every remainder from
  // half a unit on begins with a 5 or more.
  std::string kept = digits.substr(0, point) + digits.substr(point + 1, kDecimals);
  if (digits[point + 1 + kDecimals] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[i - 1];
  }
  const std::string text = kept.substr(0, kept.size() - kDecimals) + "." + kept.substr(kept.size() - kDecimals);
  const bool shows_nonzero = kept.find_first_not_of('0') != std::string::npos;
  return value < 0 && shows_nonzero ? "-" + text : text;
}

std::string image_item_text(const std::string& path, int index, double slice_distance) {
  std::string name;
  get_file_name(path, name);
  return name + "  pos=" + fixed5_text(index * slice_distance);
}

std::string image_size_text(int32_t width, int32_t height, int32_t count) {
  return std::to_string(width) + " x " + std::to_string(height) + " x " + std::to_string(count);
}

}  // namespace qv
