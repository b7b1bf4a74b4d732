// The stress result file (".Bstr"; the solver writes "EXEC.Bstr"), step by
// step, one record per shell element (three layers) and one per solid
// element, in two versions (all values 4 bytes, little-endian):
//   "BSO6.2": char[8] magic; int32[2] header values; int32[9] quantity
//     flags F1-F9; steps: int32 id a, id b, shell count H, solid count L,
//     then H shell and L solid records whose sizes the flags give (136 and
//     84 bytes with every flag set, the only form a step is read in).
//   "BST8.0": char[8] magic; int32[9] quantity flags; steps: int32 id a,
//     id b, H, L1, L2, K, then H shell records (124 bytes), L1 solid records
//     of form 1 (92), L2 of form 2 (68) and K trailing records (12).
// Reading a step also turns two values of each element into percentages of
// reference values from the project's ".prop" beside the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/binary_io.h"
#include "project/magics.h"

namespace qv {

inline constexpr int kBstrFlags = 9;
// Steps list_bstr_steps lists at most.
inline constexpr int32_t kBstrMaxListedSteps = 5000;

// One step as read; the record owns its arrays (free_bstr_step). Arrays are
// indexed by element number - 1 (shells: three layer slots each, slot 0 the
// layer stored last in the file). In "BST8.0" the form-2 solids follow the
// form-1 solids: form-2 record j is solid L1 + j - 1.
struct BstrStep {
  int32_t version = 0;                       // 0 "BSO6.2", 1 "BST8.0"
  int32_t quantity_flags[kBstrFlags] = {};   // F1-F9 (1 where not read)
  uint32_t step_id_a = 0;
  uint32_t step_id_b = 0;
  int32_t shell_count = 0;    // H
  int32_t solid_count = 0;    // L, or L1 + L2
  int32_t solid_count_b = 0;  // 0, or L2
  int32_t* shell_codes = nullptr;     // per slot (p, q), or c: 6 or 3 a shell
  float* shell_values_a = nullptr;    // per slot (w0, w1)
  float* shell_values_b = nullptr;    // per slot (w2, w3), or (w3, w4)
  float* shell_value_c = nullptr;     // per slot w4, or w7
  float* shell_value_d = nullptr;     // per slot w5, or w8
  float* shell_value_e = nullptr;     // per slot w6, or w5
  float* shell_percent_a = nullptr;   // per slot, rule A
  float* shell_percent_b = nullptr;   // per slot, rule B
  int32_t* solid_codes = nullptr;     // (p, q), or c (0 for form 2): 2 or 1 a solid
  float* solid_values_a = nullptr;    // w0, w1, w2
  float* solid_values_b = nullptr;    // w3-w5, or w12-w14
  float* solid_value_c = nullptr;     // w6, or w19 (0 for form 2)
  float* solid_value_d = nullptr;     // w7, or w20 (0 for form 2)
  float* solid_value_e = nullptr;     // w8, or w15
  float* solid_percent_a = nullptr;   // rule A (0 for form 2)
  float* solid_percent_b = nullptr;   // rule B (0 for form 2)
};

// Further values of a step, filled only when the caller asks for them.
struct BstrExtraData {
  float* shell_extra = nullptr;  // 6 a shell: per slot (w7, w8), or (w2, w2 x pi)
  float* solid_extra = nullptr;  // 9 a solid: w9-w17, or w3-w11
};

// What list_bstr_steps reports besides the steps: the version (1 "BSO6.2",
// 2 "BST8.0") and three values: the two file header values and 0, or the
// three solver flags of the project's settings.
struct BstrListData {
  int32_t version = 1;
  int32_t value_a = 0;
  int32_t value_b = 1;
  int32_t value_c = 0;
};

// The version of the file at `path`. Result: 1 with version 1 ("BSO6.2") or
// 2 ("BST8.0"); 0 the file cannot be opened; -1 a short header or another
// magic (version 0).
int probe_bstr_version(const std::string& path, int32_t& version);

// The number of complete steps. A step cut short (the solver still writing)
// or with damaged counts ends the count. Result: 1; 0 the file cannot be
// opened; -1 another magic or a short file header (count 0).
int count_bstr_steps(const std::string& path, int32_t& count);

// The same on a file open after its magic, for each version. 1, or -1 on a
// short file header (count 0).
int count_bstr_steps_v1(BinaryReader& in, int32_t& count);
int count_bstr_steps_v2(BinaryReader& in, int32_t& count);

// Lists the complete steps (at most kBstrMaxListedSteps): their ids into
// `ids_a`, `ids_b`, their number into `step_count`, and the solid, form-2
// solid and shell counts of the last one listed. A "BST8.0" list takes its
// three values from the settings file `settings_path` (".set").
// Result: 1; 0 the file cannot be opened; -1 another magic, no complete
// step, or the settings cannot be read. Outputs are preset: `list` as
// BstrListData{}, counts 0, id lists empty.
int list_bstr_steps(const std::string& path, const std::string& settings_path, BstrListData& list,
                    int32_t& solid_count, int32_t& form2_count, int32_t& shell_count,
                    int32_t& step_count, std::vector<uint32_t>& ids_a, std::vector<uint32_t>& ids_b);

// The same on a file open after its magic, for each version. 1 or -1.
int list_bstr_steps_v1(BinaryReader& in, BstrListData& list, int32_t& solid_count,
                       int32_t& form2_count, int32_t& shell_count, int32_t& step_count,
                       std::vector<uint32_t>& ids_a, std::vector<uint32_t>& ids_b);
int list_bstr_steps_v2(BinaryReader& in, const std::string& settings_path, BstrListData& list,
                       int32_t& solid_count, int32_t& form2_count, int32_t& shell_count,
                       int32_t& step_count, std::vector<uint32_t>& ids_a,
                       std::vector<uint32_t>& ids_b);

// Reads step k (0-based) into `step` (preset first), and its further values
// into `extra` when that is not null. The reference values of the
// percentages come from the ".prop" of the same name beside `path`.
// Result: 1 read; 0 the file cannot be opened; -1 no ".prop" path, the
// ".prop" cannot be read, another magic, no step k, no solids in the step,
// shell or solid counts that differ from the ".prop", a "BSO6.2" file whose
// flags are not all set, an element number outside the step, a short read or
// no memory. On -1 no array is left behind.
int read_bstr_step(const std::string& path, int32_t k, BstrStep& step, BstrExtraData* extra);

// The same on a file open after its magic, with the ".prop" path given.
// 1 or -1.
int read_bstr_step_v1(BinaryReader& in, const std::string& prop_path, int32_t k, BstrStep& step,
                      BstrExtraData* extra);
int read_bstr_step_v2(BinaryReader& in, const std::string& prop_path, int32_t k, BstrStep& step,
                      BstrExtraData* extra);

// Free every array of the record and clear the pointers.
void free_bstr_step(BstrStep& step);
void free_bstr_extra(BstrExtraData& extra);

}  // namespace qv
