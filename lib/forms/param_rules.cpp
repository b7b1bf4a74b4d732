/*
 * Reads and writes the form's numbers with from_chars and to_chars, applies the edit rules to
 * typed values, converts between an arc-length start step and a section-and-division selection,
 * and stores the analysis page into the settings. Parsing trims blanks and takes the sign itself,
 * so from_chars sees only the unsigned rest. locate_arc_start and arc_start_step_of walk the same
 * listed sections through section_division_count. As a result, a start step from 1 to the total
 * division count survives a round trip.
 */
#include "forms/param_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace qv {
namespace {

constexpr float kMinFactor = 0.01f;
constexpr int32_t kDefaultIterations = 7;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Splits off one leading sign; true for '-'. The rest must start with a
// digit or a point, so "--5", "+-5" and the spelled-out forms are refused.
bool take_sign(std::string_view& text, bool& ok) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Example: "-.5" passes, while "+-5", "-e5" and "inf" fail because no digit or point follows the
  // sign.
  ok = !text.empty() && (std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.');
  return negative;
}

// The factor rule's range for a typed value: not above 0 becomes 0.01,
// above 1 becomes 1; the values between stay, even below 0.01.
float clamp_factor(float value) {
  if (!(value > 0)) return kMinFactor;
  return value > 1 ? 1.0f : value;
}

// A factor as it is stored: always inside [0.01, 1], the documented range
// ("0.00" typed or shown for a tiny factor stores 0.01).
double stored_factor(double value) { return std::clamp(value, 0.01, 1.0); }

}  // namespace

std::optional<double> parse_number(std::string_view text) {
  text = trim_blanks(text);
  bool ok = false;
  bool negative = take_sign(text, ok);
  if (!ok) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole rest must be consumed, so "1.5x" fails. An out-of-range form such as "1e999" reports
  // an error and fails too.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

bool is_unfinished_number(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  std::size_t i = 0;
  const auto skip_sign = [&] {
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  };
  const auto skip_digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - start;
  };
  skip_sign();
  std::size_t mantissa_digits = skip_digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa_digits += skip_digits();
  }
  // A complete mantissa such as "5" or "2." ends here as false, since it is already a number.
  if (i == text.size()) return mantissa_digits == 0;  // "", "-", "."
  if (mantissa_digits == 0 || (text[i] != 'e' && text[i] != 'E')) return false;
  ++i;
  skip_sign();
  return i == text.size();  // "1e", "1e-"
}

std::optional<float> parse_float32(std::string_view text) {
  std::optional<double> value = parse_number(text);
  // Compared while still a double, so a value beyond float range is refused rather than narrowed.
  if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
  float rounded = static_cast<float>(*value);
  if (!std::isfinite(rounded)) return std::nullopt;
  return rounded;
}

std::optional<int32_t> parse_int32(std::string_view text) {
  text = trim_blanks(text);
  bool ok = false;
  bool negative = take_sign(text, ok);
  // A leading point is refused here; "1.5" fails later, when from_chars stops at the point.
  if (!ok || text.front() == '.') return std::nullopt;
  // Read as int64 so that "-2147483648" can be parsed as 2147483648 before the sign makes it the
  // int32 minimum.
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string fixed2_text(double value) {
  char buffer[400];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string general_float_text(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  if (error != std::errc()) return std::string();
  std::string text(buffer, end);
  // The exponent is written as "E", a sign only when negative, and no
  // leading zeros: 1e+20 reads "1E20", 1e-05 reads "1E-5".
  std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string exponent = text.substr(e + 1);
  bool negative = !exponent.empty() && exponent.front() == '-';
  // Example: "+20" keeps "20", "-05" keeps "5", and "+00" finds no digit and becomes "0".
  std::size_t digits = exponent.find_first_not_of("+-0");
  return text.substr(0, e) + "E" + (negative ? "-" : "") +
         (digits == std::string::npos ? "0" : exponent.substr(digits));
}

EditValue row_edit_value(std::string_view text, float minimum) {
  // An unreadable text takes minimum - 1, so the check below treats it as too small and shows the
  // minimum. Example: minimum 1 with text "0.5" gives 1, shown as "1.00".
  float value = parse_float32(text).value_or(minimum - 1);
  if (value < minimum) return {minimum, fixed2_text(minimum)};
  return {value, std::string(text)};
}

EditValue alpha_edit_value(std::string_view text) {
  float value = parse_float32(text).value_or(-1.0f);
  if (value < 0 || value > 1) return {0.07f, kDefaultAlphaText};
  return {value, std::string(text)};
}

EditValue factor_edit_value(std::string_view text) {
  // Example: "0" gives 0.01, "1.5" gives 1 and an unreadable text gives 1. "0.004" stays 0.004 but
  // shows as "0.00".
  float value = clamp_factor(parse_float32(text).value_or(1.0f));
  return {value, fixed2_text(value)};
}

int32_t iteration_edit_value(std::string_view text) {
  double value = std::trunc(parse_number(text).value_or(0));
  // Clamped while still a double, because converting an out-of-range double to int32 is undefined.
  // "1e12" becomes the int32 maximum, and "2.9" becomes 2.
  int32_t count = static_cast<int32_t>(std::clamp(value, double{std::numeric_limits<int32_t>::min()},
                                                  double{std::numeric_limits<int32_t>::max()}));
  return count < 1 ? kDefaultIterations : count;
}

// A step count of 1 or less lists no section, and a count above kMaxStepCount lists kMaxStepCount
// - 1 sections.
int listed_section_count(const CondData& cond) { return std::clamp(cond.step_count, 1, kMaxStepCount) - 1; }

int section_division_count(const CondData& cond, int section) {
  if (section < 1 || section > listed_section_count(cond)) return 0;
  return std::max(cond.step_divisions[section], 0);
}

ArcStartSelection locate_arc_start(const CondData& cond, int32_t start_step) {
  int64_t total = 0;
  for (int j = 1; j <= listed_section_count(cond); ++j) total += section_division_count(cond, j);
  // A step beyond the total is clamped to the last division, and a negative step becomes 0.
  int64_t step = std::clamp<int64_t>(start_step, 0, total);
  ArcStartSelection selection;
  int64_t rest = step;
  int64_t sum = 0;
  // Worked example: divisions 3, 4 and 2 (total 9) with step 5. Only the first sum, 3, is below 5,
  // so the loop counts one section with rest 2. The +1 below then gives section 2, division index
  // 1.
  for (int j = 1; j <= listed_section_count(cond); ++j) {
    sum += section_division_count(cond, j);
    // The test is strictly below. So step 3 with a first section of 3 divisions stays in section 1
    // as its last division, index 2.
    if (sum < step) {
      ++selection.section;
      rest = step - sum;
    }
  }
  if (step > 0) ++selection.section;
  selection.division_index = static_cast<int>(rest > 0 ? rest - 1 : rest);
  return selection;
}

int32_t arc_start_step_of(const CondData& cond, int section, int division_index) {
  // With divisions 3, 4 and 2, section 2 and division index 1 give 1 + 1 + 3 = 5. Section 0 or 1
  // adds no earlier section.
  int64_t step = int64_t{division_index} + 1;
  for (int j = 1; j < section; ++j) step += section_division_count(cond, j);
  return static_cast<int32_t>(std::clamp<int64_t>(step, 0, std::numeric_limits<int32_t>::max()));
}

int solver_index_of(int32_t solution_method) { return solution_method == 3 ? 2 : solution_method; }

void correct_solver_settings(SetData& set) {
  if (!(set.unbalanced_force_factor > 0 && set.unbalanced_force_factor <= 1)) set.unbalanced_force_factor = 1.0;
  if (set.iteration_limit < 1) set.iteration_limit = kDefaultIterations;
  if (!(set.arc_length > 0 && set.arc_length <= 1)) set.arc_length = 1.0;
}

SolverField store_solver_page(const SolverPageInput& input, const CondData& cond, SetData& set) {
  // All four fields are read before anything is written, so a failure leaves set unchanged. The
  // order here decides which failing field is reported.
  std::optional<double> deceleration = parse_number(input.deceleration);
  if (!deceleration) return SolverField::kDeceleration;
  std::optional<int32_t> iterations = parse_int32(input.iterations);
  if (!iterations) return SolverField::kIterations;
  std::optional<double> arc_length = parse_number(input.arc_length);
  if (!arc_length) return SolverField::kArcLength;
  std::optional<float> alpha = parse_float32(input.alpha);
  if (!alpha) return SolverField::kAlpha;

  // Index 2 is stored as method 3, the reverse of solver_index_of; -1 keeps the stored method.
  if (input.solver_index >= 0) set.solution_method = input.solver_index == 2 ? 3 : input.solver_index;
  if (input.preconditioner_index >= 0) set.preconditioner = input.preconditioner_index;
  set.unbalanced_force_factor = stored_factor(*deceleration);
  set.iteration_limit = *iterations;
  set.arc_length = stored_factor(*arc_length);
  set.arc_start_step = arc_start_step_of(cond, input.section_index, input.division_index);
  set.yield_alpha = *alpha;
  return SolverField::kNone;
}

}  // namespace qv
