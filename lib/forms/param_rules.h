// The value rules of the solver-parameter form's edits, the texts it shows
// numbers with, the mapping between the arc-length start step and the load
// section and division lists, and the solver settings it stores. Numbers are
// read and written in the C locale, whatever the user's locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "project/model/cond_file.h"
#include "project/set_file.h"

namespace qv {

// A number typed into an edit: optional blanks, an optional sign, then a
// decimal or exponent form, then optional blanks. Infinite and NaN forms are
// not numbers. Empty when `text` is not one.
std::optional<double> parse_number(std::string_view text);

// True for a text that is no number yet but becomes one as more is typed
// at its end: nothing but blanks and a sign or a point ("-", "."), or a
// mantissa followed by an exponent mark and maybe its sign ("1e", "2.5E-").
bool is_unfinished_number(std::string_view text);

// As parse_number, rounded to float32; empty too when the value does not fit
// a finite float32.
std::optional<float> parse_float32(std::string_view text);

// A whole number in int32 range: optional blanks, an optional sign, digits,
// optional blanks. Empty when `text` is not one.
std::optional<int32_t> parse_int32(std::string_view text);

// `value` with two decimals ("%.2f").
std::string fixed2_text(double value);

// `value` in general float format: up to 15 significant digits without
// trailing zeros, in exponent form ("1.5E20", "1E-5") only when the value
// needs it.
std::string general_float_text(double value);

// An edit's value after a rule, with the text the edit shows; `corrected` is
// false when the edit keeps the user's text.
struct EditValue {
  float value = 0;
  std::string text;
  bool corrected = false;
};

// The rule of the grid-row edits (crush strain, release factors): the text's
// number (minimum - 1 when it is not one) rounded to float32; below
// `minimum` the edit shows the minimum with two decimals.
EditValue row_edit_value(std::string_view text, float minimum);

// The Drucker-Prager alpha shown when the value is outside [0, 1].
inline constexpr const char* kDefaultAlphaText = "0.07";

// The alpha rule: the text's number (-1 when it is not one) rounded to
// float32; outside [0, 1] the edit shows "0.07" (`corrected`).
EditValue alpha_edit_value(std::string_view text);

// The factor rule (unbalanced-force deceleration, arc-length width): the
// text's number (1 when it is not one) rounded to float32 and brought into
// [0.01, 1], always shown with two decimals.
EditValue factor_edit_value(std::string_view text);

// The iteration rule: the text's number (0 when it is not one) truncated
// toward zero; below 1 it becomes 7; shown as a whole number.
int32_t iteration_edit_value(std::string_view text);

// The load sections a project's arc-length start can lie in: sections 1 ..
// step_count - 1 of `cond` (section 0 is never a start).
int listed_section_count(const CondData& cond);

// The divisions of listed section `section` (1-based); 0 for a section
// outside the list or a negative count.
int section_division_count(const CondData& cond, int section);

// Where a start step shows in the section list (0 for "---", else the
// section) and the division list (index from 0). Steps count the divisions
// of sections 1, 2, ... from 1; 0 means no arc-length start. A step beyond
// the listed divisions is taken as the last division of the last section.
struct ArcStartSelection {
  int section = 0;
  int division_index = 0;
};
ArcStartSelection locate_arc_start(const CondData& cond, int32_t start_step);

// The start step of a selection: the divisions of the sections before
// `section` plus `division_index` + 1; 0 for section 0 ("---") with no
// division selected.
int32_t arc_start_step_of(const CondData& cond, int section, int division_index);

// The solver list's index of a solution method: 3 (modified BiCGStab) is
// the third item; other methods are their own index.
int solver_index_of(int32_t solution_method);

// Brings the settings that the analysis page shows into range before they
// are shown: a deceleration factor or arc-length width outside (0, 1]
// becomes 1, an iteration limit below 1 becomes 7.
void correct_solver_settings(SetData& set);

// The analysis page as the user left it.
struct SolverPageInput {
  int solver_index = 0;  // 0 sparse, 1 ICCG, 2 modified BiCGStab; -1 none
  int preconditioner_index = 0;  // -1 none
  std::string deceleration;
  std::string iterations;
  std::string arc_length;
  std::string alpha;
  int section_index = 0;
  int division_index = -1;
};

// The settings field that an input could not give.
enum class SolverField { kNone, kDeceleration, kIterations, kArcLength, kAlpha };

// Checks every field of `input` and, only when all are numbers, stores them
// into `set`: the solution method (the third solver as 3), the
// preconditioner, the deceleration factor and the arc-length width (both
// brought into [0.01, 1]), the iteration limit, the arc-length start step
// and alpha (rounded to float32). A list with nothing selected keeps the
// settings' value.
// Result: kNone stored; otherwise the first field that is not a number, and
// `set` is unchanged.
SolverField store_solver_page(const SolverPageInput& input, const CondData& cond, SetData& set);

}  // namespace qv
