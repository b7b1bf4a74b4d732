/*
 * Counts, lists and reads the steps of the stress result file in its two versions. Version 1 sizes
 * its records from the quantity flags of the file header through bso_record_sizes; version 2 uses
 * fixed sizes. bstr_layout gives the shared step walkers the header length and size function of
 * each version. Listing walks the complete steps and reports the counts of the last one, and
 * version 2 also reads the settings file for its list values. Reading a step first loads the
 * ".prop" named after the stress file, seeks step k, checks its counts and hands the records to
 * read_step_records. Guarded wrappers preset all outputs and preset them again on failure or
 * bad_alloc.
 */
#include "project/results/bstr_file.h"

#include <initializer_list>
#include <limits>
#include <new>
#include <utility>

#include "common/component_names.h"
#include "common/files/paths.h"
#include "platform/last_error.h"
#include "project/record_arrays.h"
#include "project/results/bstr_records.h"
#include "project/results/result_steps.h"
#include "project/set_file.h"

namespace qv {
namespace {

// Bytes a shell and a solid record take in a "BSO6.2" step under its flags.
struct BsoRecordSizes {
  // Sizes with no flag on; bso_record_sizes adds to them.
  int64_t shell = 28;
  int64_t solid = 12;
};

BsoRecordSizes bso_record_sizes(const int32_t* flags) {
  auto on = [&](int n) { return flags[n - 1] != 0; };
  BsoRecordSizes sizes;
  // Each flag that is on adds 4 bytes to a solid record and, except flags 2 and 5, 12 to a shell
  // record; the groups below add 12 more. Example: flag 1 alone gives solid 12 + 4 + 12 = 28 and
  // shell 28 + 12 + 12 = 52.
  for (int n = 1; n <= kBstrFlags; ++n) {
    if (!on(n)) continue;
    sizes.solid += 4;
    if (n != 2 && n != 5) sizes.shell += 12;
  }
  if (on(1) || on(4)) sizes.shell += 12, sizes.solid += 12;
  if (on(2) || on(5)) sizes.solid += 12;
  if (on(3) || on(6)) sizes.shell += 12, sizes.solid += 12;
  return sizes;
}

// Sum of count x bytes over the record kinds of a step; -1 for a negative
// count or an overflow.
int64_t records_size(std::initializer_list<std::pair<int32_t, int64_t>> kinds) {
  // Each product is checked before it is added, so the total never overflows. Example: 3 shells of
  // 52 bytes and 10 solids of 28 give 156 + 280 = 436 bytes.
  int64_t total = 0;
  for (const auto& [count, bytes] : kinds) {
    const int64_t size = checked_byte_count(count, bytes);
    if (size < 0 || size > std::numeric_limits<int64_t>::max() - total) return -1;
    total += size;
  }
  return total;
}

// Step header values: id a, id b, then H, L ("BSO6.2") or H, L1, L2, K.
enum StepValue { kIdA, kIdB, kShells, kSolids, kSolidsB, kTrailing };

int64_t bso_data_size(const ResultStepHeader& step, const void* context) {
  // The context is the flags array of the file header; the layout keeps only a pointer to it.
  const BsoRecordSizes sizes = bso_record_sizes(static_cast<const int32_t*>(context));
  return records_size({{step.values[kShells], sizes.shell}, {step.values[kSolids], sizes.solid}});
}

int64_t bst_data_size(const ResultStepHeader& step, const void*) {
  // The two solid forms share one element numbering held in int32.
  if (int64_t{step.values[kSolids]} + step.values[kSolidsB] > std::numeric_limits<int32_t>::max())
    return -1;
  return records_size({{step.values[kShells], kBstShellBytes},
                       {step.values[kSolids], kBstSolidBytes},
                       {step.values[kSolidsB], kBstSolidFormBBytes},
                       {step.values[kTrailing], 12}});
}

// The file header after the magic: "BSO6.2" two values (into `values` when
// given), then the nine flags.
bool read_bstr_header(BinaryReader& in, int version, int32_t* flags, int32_t* values = nullptr) {
  if (version == 1) {
    int32_t header_values[2];
    in.i32s(header_values, 2);
    // The two values are kept only when listing asks for them.
    if (values) values[0] = header_values[0], values[1] = header_values[1];
  }
  in.i32s(flags, kBstrFlags);
  return in.ok();
}

ResultStepLayout bstr_layout(int version, const int32_t* flags) {
  // Version 1 has 4 step header values and flag-dependent record sizes; version 2 has 6 values and
  // fixed sizes, so it needs no context.
  if (version == 1) return {4, bso_data_size, flags};
  return {6, bst_data_size, nullptr};
}

int count_version(BinaryReader& in, int version, int32_t& count) {
  count = 0;
  int32_t flags[kBstrFlags];
  if (!read_bstr_header(in, version, flags)) return -1;
  count = count_complete_steps(in, bstr_layout(version, flags));
  return 1;
}

// The outputs of a step list, preset.
struct StepListing {
  // References into the caller's outputs, so the listing fills them directly.
  BstrListData& list;
  int32_t& solid_count;
  int32_t& form2_count;
  int32_t& shell_count;
  int32_t& step_count;
  std::vector<uint32_t>& ids_a;
  std::vector<uint32_t>& ids_b;

  void preset() {
    list = BstrListData{};
    solid_count = form2_count = shell_count = step_count = 0;
    ids_a.clear();
    ids_b.clear();
  }
};

// Walks and lists the complete steps after the file header; -1 when there
// is none.
int list_steps(BinaryReader& in, int version, const int32_t* flags, StepListing& out) {
  const ResultStepLayout layout = bstr_layout(version, flags);
  ResultStepHeader step;
  ResultStepHeader last;
  std::vector<uint32_t> ids_a;
  std::vector<uint32_t> ids_b;
  // Stops at kBstrMaxListedSteps or at the first incomplete step. The ids go into local vectors
  // and reach `out` only on success.
  while (static_cast<int32_t>(ids_a.size()) < kBstrMaxListedSteps && next_complete_step(in, layout, step)) {
    ids_a.push_back(static_cast<uint32_t>(step.values[kIdA]));
    ids_b.push_back(static_cast<uint32_t>(step.values[kIdB]));
    last = step;
  }
  if (ids_a.empty()) return -1;
  out.step_count = static_cast<int32_t>(ids_a.size());
  // The element counts come from the last listed step. In version 2 solid_count adds both solid
  // forms: L1 100 and L2 20 give 120, with form2_count 20.
  out.shell_count = last.values[kShells];
  out.solid_count = last.values[kSolids] + (version == 2 ? last.values[kSolidsB] : 0);
  out.form2_count = version == 2 ? last.values[kSolidsB] : 0;
  out.ids_a.swap(ids_a);
  out.ids_b.swap(ids_b);
  return 1;
}

int list_version1(BinaryReader& in, StepListing& out) {
  int32_t flags[kBstrFlags];
  int32_t values[2] = {};
  if (!read_bstr_header(in, 1, flags, values)) return -1;
  if (list_steps(in, 1, flags, out) != 1) return -1;
  // Set after list_steps: the version, the file header's two values and 0.
  out.list = {1, values[0], values[1], 0};
  return 1;
}

int list_version2(BinaryReader& in, const std::string& settings_path, StepListing& out) {
  SetData settings{};
  // The settings file is read before the stress header, and a failure to read it fails the
  // listing.
  if (read_set_file(settings_path, settings) != 1) return -1;
  int32_t flags[kBstrFlags];
  if (!read_bstr_header(in, 2, flags)) return -1;
  if (list_steps(in, 2, flags, out) != 1) return -1;
  out.list = {2, settings.solver_flags[0], settings.solver_flags[1], settings.solver_flags[2]};
  return 1;
}

int list_guarded(BinaryReader& in, int version, const std::string& settings_path, StepListing& out) {
  out.preset();
  int result = -1;
  try {
    result = version == 1 ? list_version1(in, out) : list_version2(in, settings_path, out);
  } catch (const std::bad_alloc&) {
    result = -1;
  }
  // A failed listing leaves every output preset, not half filled.
  if (result != 1) out.preset();
  return result;
}

// Reads the ".prop", walks to step k and reads its records.
int read_step_body(BinaryReader& in, int version, const std::string& prop_path, int32_t k,
                   BstrStep& step, BstrExtraData* extra) {
  step.version = version - 1;
  PropGuard prop;
  // The ".prop" is read before the stress header, so a missing or bad one fails before any step is
  // sought.
  if (read_prop_file(prop_path, prop.data) != 1) return -1;
  // The flags go straight into the step, and for version 1 the layout points at them.
  if (!read_bstr_header(in, version, step.quantity_flags)) return -1;
  const ResultStepLayout layout = bstr_layout(version, step.quantity_flags);
  ResultStepHeader found;
  if (!seek_result_step(in, layout, k, found)) return -1;
  step.step_id_a = static_cast<uint32_t>(found.values[kIdA]);
  step.step_id_b = static_cast<uint32_t>(found.values[kIdB]);
  step.shell_count = found.values[kShells];
  if (version == 1) {
    step.solid_count = found.values[kSolids];
  } else {
    // Version 2 sums both solid forms into solid_count and keeps the second form in solid_count_b.
    step.solid_count = found.values[kSolids] + found.values[kSolidsB];
    step.solid_count_b = found.values[kSolidsB];
  }
  if (step.solid_count < 1) {
    set_last_error("the stress step holds no solid element");
    return -1;
  }
  // Version 1 requires that the solid record size given by the flags equals kBsoSolidBytes.
  if (version == 1 && bso_record_sizes(step.quantity_flags).solid != kBsoSolidBytes) {
    set_last_error("the stress file's quantities are not all stored");
    return -1;
  }
  // The whole step must be in the file before anything is sized by it.
  if (!in.fits(layout.data_size(found, layout.context), 1)) return -1;
  // The first-form solid count (L or L1) is passed apart from solid_count.
  return read_step_records(in, prop.data, step, extra, found.values[kSolids]);
}

void preset_step(BstrStep& step, BstrExtraData* extra) {
  free_bstr_step(step);
  step = BstrStep{};
  // extra is released only when the caller gives it.
  for (int32_t& flag : step.quantity_flags) flag = 1;
  if (extra) free_bstr_extra(*extra);
}

int read_step_guarded(BinaryReader& in, int version, const std::string& prop_path, int32_t k,
                      BstrStep& step, BstrExtraData* extra) {
  preset_step(step, extra);
  int result = -1;
  try {
    result = read_step_body(in, version, prop_path, k, step, extra);
  } catch (const std::bad_alloc&) {
    result = -1;
  }
  // Presetting again on failure releases partial arrays and sets the flags back to 1.
  if (result != 1) preset_step(step, extra);
  return result;
}

}  // namespace

int probe_bstr_version(const std::string& path, int32_t& version) {
  return probe_result_file(path, kBstrMagicV1, kBstrMagicV2, version);
}

int count_bstr_steps(const std::string& path, int32_t& count) {
  count = 0;
  return run_on_result_file(path, kBstrMagicV1, kBstrMagicV2, [&](BinaryReader& in, int version) {
    return count_version(in, version, count);
  });
}

int count_bstr_steps_v1(BinaryReader& in, int32_t& count) { return count_version(in, 1, count); }
int count_bstr_steps_v2(BinaryReader& in, int32_t& count) { return count_version(in, 2, count); }

int list_bstr_steps(const std::string& path, const std::string& settings_path, BstrListData& list,
                    int32_t& solid_count, int32_t& form2_count, int32_t& shell_count,
                    int32_t& step_count, std::vector<uint32_t>& ids_a, std::vector<uint32_t>& ids_b) {
  StepListing out{list, solid_count, form2_count, shell_count, step_count, ids_a, ids_b};
  // Presetting before the file is opened keeps the outputs cleared when it cannot be opened or its
  // magic differs.
  out.preset();
  return run_on_result_file(path, kBstrMagicV1, kBstrMagicV2, [&](BinaryReader& in, int version) {
    return list_guarded(in, version, settings_path, out);
  });
}

int list_bstr_steps_v1(BinaryReader& in, BstrListData& list, int32_t& solid_count,
                       int32_t& form2_count, int32_t& shell_count, int32_t& step_count,
                       std::vector<uint32_t>& ids_a, std::vector<uint32_t>& ids_b) {
  StepListing out{list, solid_count, form2_count, shell_count, step_count, ids_a, ids_b};
  // An empty settings path is enough, since version 1 never reads it.
  return list_guarded(in, 1, std::string(), out);
}

int list_bstr_steps_v2(BinaryReader& in, const std::string& settings_path, BstrListData& list,
                       int32_t& solid_count, int32_t& form2_count, int32_t& shell_count,
                       int32_t& step_count, std::vector<uint32_t>& ids_a,
                       std::vector<uint32_t>& ids_b) {
  StepListing out{list, solid_count, form2_count, shell_count, step_count, ids_a, ids_b};
  return list_guarded(in, 2, settings_path, out);
}

int read_bstr_step(const std::string& path, int32_t k, BstrStep& step, BstrExtraData* extra) {
  preset_step(step, extra);
  std::string prop_path;
  // The ".prop" path is the stress path with its extension replaced; without one, the read fails
  // before the file is opened.
  if (replace_extension(path, kExtProp, prop_path) != 1) {
    set_last_error("no property file name for " + path);
    return -1;
  }
  return run_on_result_file(path, kBstrMagicV1, kBstrMagicV2, [&](BinaryReader& in, int version) {
    return read_step_guarded(in, version, prop_path, k, step, extra);
  });
}

int read_bstr_step_v1(BinaryReader& in, const std::string& prop_path, int32_t k, BstrStep& step,
                      BstrExtraData* extra) {
  // Here the caller names the ".prop" path directly.
  return read_step_guarded(in, 1, prop_path, k, step, extra);
}

int read_bstr_step_v2(BinaryReader& in, const std::string& prop_path, int32_t k, BstrStep& step,
                      BstrExtraData* extra) {
  return read_step_guarded(in, 2, prop_path, k, step, extra);
}

}  // namespace qv
