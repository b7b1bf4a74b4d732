/*
 * Turns the records of one stress step into the per-element arrays of BstrStep and, when asked,
 * BstrExtraData. read_step_records compares the step's counts with the ".prop", allocates every
 * array for the step's version, then reads the shells and then the solids of form 1 and form 2 in
 * file order. Each record's element number, not its position, picks where its values land.
 * Percentages come from percent_rule with that element's ".prop" reference values. On failure the
 * arrays made so far stay in the records for free_bstr_step and free_bstr_extra.
 */
#include "project/results/bstr_records.h"

#include <bit>
#include <cmath>

#include "platform/last_error.h"
#include "project/record_arrays.h"

namespace qv {
namespace {

// Three layer groups in each shell record, and so three slots a shell in every per-slot array.
constexpr int kLayers = 3;

// Sizes the chosen array member for elements x per_element items; elements is int64_t, so the
// product is taken in 64 bits.
template <typename Record, typename T>
bool allocate_array(Record& record, T* Record::*member, int64_t elements, int per_element) {
  return allocate_items(record.*member, elements * per_element);
}

// Allocates the shell or solid arrays of a step (version 0 stores two codes
// where version 1 stores one).
bool allocate_shells(BstrStep& step, int64_t n) {
  // The && chain stops at the first failed allocation; the arrays already made stay in `step` for
  // the caller to release.
  const int codes = step.version == 0 ? 2 * kLayers : kLayers;
  return allocate_array(step, &BstrStep::shell_codes, n, codes) &&
         allocate_array(step, &BstrStep::shell_values_a, n, 2 * kLayers) &&
         allocate_array(step, &BstrStep::shell_values_b, n, 2 * kLayers) &&
         allocate_array(step, &BstrStep::shell_value_c, n, kLayers) &&
         allocate_array(step, &BstrStep::shell_value_d, n, kLayers) &&
         allocate_array(step, &BstrStep::shell_value_e, n, kLayers) &&
         allocate_array(step, &BstrStep::shell_percent_a, n, kLayers) &&
         allocate_array(step, &BstrStep::shell_percent_b, n, kLayers);
}

bool allocate_solids(BstrStep& step, int64_t n) {
  // Version 0 stores two codes (p, q) a solid and version 1 one, so e.g. 100 solids take 200 or
  // 100 code entries.
  return allocate_array(step, &BstrStep::solid_codes, n, step.version == 0 ? 2 : 1) &&
         allocate_array(step, &BstrStep::solid_values_a, n, 3) &&
         allocate_array(step, &BstrStep::solid_values_b, n, 3) &&
         allocate_array(step, &BstrStep::solid_value_c, n, 1) &&
         allocate_array(step, &BstrStep::solid_value_d, n, 1) &&
         allocate_array(step, &BstrStep::solid_value_e, n, 1) &&
         allocate_array(step, &BstrStep::solid_percent_a, n, 1) &&
         allocate_array(step, &BstrStep::solid_percent_b, n, 1);
}

// Reads a record's element number and checks it names one of `count`
// elements; the index (number - 1), or -1.
int64_t read_element_index(BinaryReader& in, int64_t count) {
  // Numbers are 1-based: with count 40, number 40 gives index 39, while 0 or 41 fails the reader
  // so later reads stop too. A short read of the number returns -1 without a message.
  const int32_t number = in.i32();
  if (!in.ok()) return -1;
  if (number < 1 || number > count) {
    set_last_error("a stress record names an element outside the step");
    in.fail();
    return -1;
  }
  return number - 1;
}

// One layer group of a shell record as read: codes (p, q), or c in p.
struct Layer {
  int32_t p = 0;
  int32_t q = 0;
  // Nine floats a layer group in both versions; q stays 0 in version 1, which stores only the code
  // in p.
  float w[9] = {};
};

// The reference values of element e: the third and fourth shell or solid
// arrays of the ".prop", whose 32-bit patterns are float32 here.
struct References {
  float a;
  float b;
};

// bit_cast keeps the stored 32-bit pattern as is, with no integer-to-float conversion. e must lie
// below the ".prop" counts, which the count checks in read_step_records tie to the step's counts.
References shell_references(const PropData& prop, int64_t e) {
  return {std::bit_cast<float>(prop.shell_prop_c[e]), std::bit_cast<float>(prop.shell_prop_d[e])};
}

References solid_references(const PropData& prop, int64_t e) {
  return {std::bit_cast<float>(prop.solid_prop_c[e]), std::bit_cast<float>(prop.solid_prop_d[e])};
}

// Record size from the reads below: version 0 is 4 + 3 x (4 + 4 + 36) = 136 bytes, version 1 is 4
// + 3 x (4 + 36) = 124.
bool read_shells(BinaryReader& in, const PropData& prop, BstrStep& step, BstrExtraData* extra) {
  const bool old = step.version == 0;
  for (int32_t r = 0; r < step.shell_count; ++r) {
    const int64_t e = read_element_index(in, step.shell_count);
    if (e < 0) return false;
    Layer layers[kLayers];
    for (Layer& layer : layers) {
      layer.p = in.i32();
      if (old) layer.q = in.i32();
      in.f32s(layer.w, 9);
    }
    // One check after all three groups: nothing of a cut-short record is stored.
    if (!in.ok()) return false;
    const References ref = shell_references(prop, e);
    for (int g = 0; g < kLayers; ++g) {
      // The group stored last in the file fills slot 0.
      const Layer& l = layers[g];
      // Groups are reversed into slots: for element index 4, group 0 fills slot 14 and group 2
      // slot 12; two-wide arrays use pair 2 x slot.
      const int64_t slot = 3 * e + (kLayers - 1 - g);
      const int64_t pair = 2 * slot;
      if (old) {
        step.shell_codes[pair] = l.p;
        step.shell_codes[pair + 1] = l.q;
      } else {
        step.shell_codes[slot] = l.p;
      }
      step.shell_values_a[pair] = l.w[0];
      step.shell_values_a[pair + 1] = l.w[1];
      step.shell_values_b[pair] = old ? l.w[2] : l.w[3];
      step.shell_values_b[pair + 1] = old ? l.w[3] : l.w[4];
      step.shell_value_c[slot] = old ? l.w[4] : l.w[7];
      step.shell_value_d[slot] = old ? l.w[5] : l.w[8];
      step.shell_value_e[slot] = old ? l.w[6] : l.w[5];
      // Forced to 100 when q is 1 or 11 (version 0) or p is 1 (version 1); otherwise w0 against
      // ref.a, e.g. w0 50 and reference 200 give 25.
      step.shell_percent_a[slot] =
          percent_rule(ref.a, old ? (l.q == 1 || l.q == 11) : l.p == 1, l.w[0]);
      step.shell_percent_b[slot] =
          percent_rule(ref.b, old ? l.p >= 1 : (l.p == 2 || l.p == 3), old ? l.w[4] : l.w[7]);
      if (extra) {
        extra->shell_extra[pair] = old ? l.w[7] : l.w[2];
        // Version 1's second extra value is w2 times pi, rounded to float.
        extra->shell_extra[pair + 1] = old ? l.w[8] : static_cast<float>(l.w[2] * 3.141592653589);
      }
    }
  }
  return true;
}

// A solid record of either version and form as read.
struct Solid {
  // Form 2 stores no code, so p stays 0 for those solids.
  int32_t p = 0;  // p, or c of form 1
  int32_t q = 0;
  float w[21] = {};
};

// Stores solid e. Version 0: (p, q), w0-w17. Version 1 form 1: c, w0-w20;
// form 2: w0-w15 and no code.
void store_solid(BstrStep& step, BstrExtraData* extra, const References& ref, int64_t e,
                 const Solid& s, bool form2) {
  // Form-2 solids get no percentage here: only version 0 and version 1 form 1 write the percent
  // arrays.
  const bool old = step.version == 0;
  const float* w = s.w;
  if (old) {
    step.solid_codes[2 * e] = s.p;
    step.solid_codes[2 * e + 1] = s.q;
  } else {
    step.solid_codes[e] = s.p;
  }
  for (int c = 0; c < 3; ++c) {
    step.solid_values_a[3 * e + c] = w[c];
    step.solid_values_b[3 * e + c] = old ? w[3 + c] : w[12 + c];
  }
  step.solid_value_c[e] = old ? w[6] : w[19];
  step.solid_value_d[e] = old ? w[7] : w[20];
  step.solid_value_e[e] = old ? w[8] : w[15];
  if (old) {
    step.solid_percent_a[e] = percent_rule(ref.a, s.q == 1 || s.q == 11 || s.q == 111, w[0]);
    step.solid_percent_b[e] = percent_rule(ref.b, s.p >= 1, w[6]);
  } else if (!form2) {
    step.solid_percent_a[e] = percent_rule(ref.a, s.p == 1, w[0]);
    step.solid_percent_b[e] = percent_rule(ref.b, s.p == 2 || s.p == 3, w[19]);
  }
  if (extra)
    for (int c = 0; c < 9; ++c) extra->solid_extra[9 * e + c] = old ? w[9 + c] : w[3 + c];
}

// Reads `n` solid records of one form; each lands at `first` + its number
// - 1. Form-1 numbers run over all solids of the step, form-2 numbers over
// the form-2 solids only.
bool read_solids(BinaryReader& in, const PropData& prop, BstrStep& step, BstrExtraData* extra,
                 int32_t n, int64_t first, bool form2) {
  const bool old = step.version == 0;
  // Record sizes follow: version 0 is 4 + 8 + 18 x 4 = 84 bytes, form 1 is 4 + 4 + 21 x 4 = 92,
  // form 2 is 4 + 16 x 4 = 68.
  const int values = old ? 18 : form2 ? 16 : 21;
  // Form-1 numbers are checked against all solids, form-2 numbers against the n form-2 records;
  // with L1 10, form-2 number 3 lands at e = 10 + 2 = 12.
  const int64_t numbers = form2 ? n : step.solid_count;
  for (int32_t r = 0; r < n; ++r) {
    const int64_t index = read_element_index(in, numbers);
    if (index < 0) return false;
    Solid s;
    if (!form2) s.p = in.i32();
    if (old) s.q = in.i32();
    in.f32s(s.w, static_cast<std::size_t>(values));
    if (!in.ok()) return false;
    const int64_t e = first + index;
    store_solid(step, extra, solid_references(prop, e), e, s, form2);
  }
  return true;
}

}  // namespace

// NaN compares false with 0, hence the separate isnan test. E.g. 30 of 120 gives 25, 150 of 100
// gives 100 and -5 gives 0.
float percent_of_reference(float value, float reference) {
  const float percent = value * 100.0f / reference;
  if (std::isnan(percent) || percent < 0) return 0;
  return percent > 100 ? 100.0f : percent;
}

float percent_rule(float reference, bool forced, float value) {
  // The reference test comes first, so a forced element with a reference of 0 or less gets 0, not
  // 100.
  if (reference <= 0) return 0;
  if (forced) return 100;
  return percent_of_reference(value, reference);
}

int read_step_records(BinaryReader& in, const PropData& prop, BstrStep& step, BstrExtraData* extra,
                      int32_t form1_solids) {
  // A step without shells skips the shell count check, whereas the solid count is always compared,
  // even when it is 0.
  if (step.shell_count > 0) {
    if (step.shell_count != prop.shell_count) {
      set_last_error("the stress step's shell count differs from the property file");
      return -1;
    }
    if (!allocate_shells(step, step.shell_count) ||
        (extra && !allocate_items(extra->shell_extra, int64_t{step.shell_count} * 6)) ||
        !read_shells(in, prop, step, extra))
      return -1;
  }
  if (step.solid_count != prop.solid_count) {
    set_last_error("the stress step's solid count differs from the property file");
    return -1;
  }
  // Form-1 solids fill indices from 0, form-2 solids from form1_solids; with solid_count_b 0 the
  // second read_solids reads nothing.
  if (!allocate_solids(step, step.solid_count) ||
      (extra && !allocate_items(extra->solid_extra, int64_t{step.solid_count} * 9)) ||
      !read_solids(in, prop, step, extra, form1_solids, 0, false) ||
      !read_solids(in, prop, step, extra, step.solid_count_b, form1_solids, true))
    return -1;
  return 1;
}

void free_bstr_step(BstrStep& step) {
  // Codes and float arrays are released through one pointer list each, so a step that a failed
  // read left partly allocated is cleared by this same call.
  for (int32_t** codes : {&step.shell_codes, &step.solid_codes}) release_items(*codes);
  for (float** values :
       {&step.shell_values_a, &step.shell_values_b, &step.shell_value_c, &step.shell_value_d,
        &step.shell_value_e, &step.shell_percent_a, &step.shell_percent_b, &step.solid_values_a,
        &step.solid_values_b, &step.solid_value_c, &step.solid_value_d, &step.solid_value_e,
        &step.solid_percent_a, &step.solid_percent_b})
    release_items(*values);
}

void free_bstr_extra(BstrExtraData& extra) {
  release_items(extra.shell_extra);
  release_items(extra.solid_extra);
}

}  // namespace qv
