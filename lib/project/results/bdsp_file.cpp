/*
 * Counts and reads the steps of the displacement result file in both versions. read_bdsp_header
 * gives the number of record kinds and their present flags. bdsp_layout pairs the step header
 * length with bdsp_data_size and passes the header as context, for the shared walkers
 * count_complete_steps and seek_result_step. The path-based entry points go through
 * run_on_result_file, which passes the version, and the _v1/_v2 ones take a file already past its
 * magic. read_step_guarded presets the step and frees partial arrays on failure; kind-1 records
 * are scattered by node number, and kinds 2-5 are kept in file order through a member-pointer
 * table.
 */
#include "project/results/bdsp_file.h"

#include <new>

#include "platform/last_error.h"
#include "project/record_arrays.h"
#include "project/results/result_steps.h"

namespace qv {
namespace {

constexpr int64_t kRecordBytes = 16;
constexpr int kCountsAt = 2;  // the counts follow the two step ids

// What a version's file header says about its steps.
struct BdspHeader {
  // 4 kinds give an 8-value step header (two ids, N1-N4, two unused), and 5 kinds give a 7-value
  // one; bdsp_layout chooses by this.
  int kinds;                       // 4 ("BDO6.2") or 5 ("BDS8.0")
  int32_t present[kBdspKinds] = {};  // nonzero: the kind is in every step
};

// Only kinds flagged present add records, and a negative count of one gives -1. Example: present
// {1,0,1,1,1} with N1-N5 of 10, 5, 2, 0, 1 gives 13 records, 208 bytes.
int64_t bdsp_data_size(const ResultStepHeader& step, const void* context) {
  const auto& header = *static_cast<const BdspHeader*>(context);
  int64_t records = 0;
  for (int kind = 0; kind < header.kinds; ++kind) {
    if (!header.present[kind]) continue;
    const int32_t n = step.values[kCountsAt + kind];
    if (n < 0) return -1;
    records += n;
  }
  return checked_byte_count(records, kRecordBytes);
}

// Reads the file header of a version ("BDO6.2" has two unused values first).
bool read_bdsp_header(BinaryReader& in, int version, BdspHeader& header) {
  header.kinds = version == 1 ? 4 : 5;
  if (version == 1) in.skip(8);
  in.i32s(header.present, static_cast<std::size_t>(header.kinds));
  return in.ok();
}

ResultStepLayout bdsp_layout(const BdspHeader& header) {
  // The layout keeps a pointer to `header`, so the header must outlive every use of the layout.
  return {header.kinds == 4 ? 8 : 7, bdsp_data_size, &header};
}

int count_version(BinaryReader& in, int version, int32_t& count) {
  count = 0;
  BdspHeader header;
  if (!read_bdsp_header(in, version, header)) return -1;
  count = count_complete_steps(in, bdsp_layout(header));
  return 1;
}

// The id and value arrays of kinds 2-5.
struct KindArrays {
  // Pointers to members let one loop fill kinds 2-5; entry i holds kind i + 2.
  int32_t* BdspStep::*ids;
  float* BdspStep::*values;
};
constexpr KindArrays kKindArrays[kBdspKinds - 1] = {
    {&BdspStep::kind2_ids, &BdspStep::kind2_values},
    {&BdspStep::kind3_ids, &BdspStep::kind3_values},
    {&BdspStep::kind4_ids, &BdspStep::kind4_values},
    {&BdspStep::kind5_ids, &BdspStep::kind5_values},
};

// Kind-1 records land by node number; one outside 1 to N1 fails the read.
bool read_node_records(BinaryReader& in, BdspStep& step) {
  // N1 both counts the records and bounds the node numbers. node_values comes zeroed, so a node
  // with no record stays 0 and a repeated node keeps its last values. Example: id 4 fills slots 9
  // to 11.
  const int32_t n = step.count[0];
  for (int32_t r = 0; r < n; ++r) {
    const int32_t id = in.i32();
    float values[3];
    in.f32s(values, 3);
    // Checked before the range test so that a short read is not reported as a bad node.
    if (!in.ok()) return false;
    if (id < 1 || id > n) {
      set_last_error("displacement record names a node outside the step");
      return false;
    }
    for (int c = 0; c < 3; ++c) step.node_values[3 * static_cast<int64_t>(id - 1) + c] = values[c];
  }
  return true;
}

bool read_kind_records(BinaryReader& in, int32_t n, int32_t* ids, float* values) {
  for (int32_t r = 0; r < n; ++r) {
    // Ids are stored 0-based as read, and the values are packed three per record in file order.
    ids[r] = in.i32() - 1;
    in.f32s(values + 3 * static_cast<int64_t>(r), 3);
  }
  return in.ok();
}

int read_step_body(BinaryReader& in, int version, int32_t k, BdspStep& step) {
  step.version = version - 1;
  BdspHeader header;
  if (!read_bdsp_header(in, version, header)) return -1;
  for (int kind = 0; kind < header.kinds; ++kind) step.present[kind] = header.present[kind];
  ResultStepHeader found;
  if (!seek_result_step(in, bdsp_layout(header), k, found)) return -1;
  step.step_id_a = static_cast<uint32_t>(found.values[0]);
  step.step_id_b = static_cast<uint32_t>(found.values[1]);
  // In "BDO6.2" the loop stops at kind 4, so N5 stays 0.
  for (int kind = 0; kind < header.kinds; ++kind) step.count[kind] = found.values[kCountsAt + kind];
  // N1 must be at least 1 even when kind 1 is absent.
  if (step.count[0] < 1) return -1;
  // The whole step must be in the file before anything is sized by it.
  if (!in.fits(bdsp_data_size(found, &header), 1)) return -1;

  if (header.present[0]) {
    if (!allocate_items(step.node_values, 3 * int64_t{step.count[0]}) || !read_node_records(in, step))
      return -1;
  }
  for (int kind = 1; kind < header.kinds; ++kind) {
    if (!header.present[kind]) continue;
    const int32_t n = step.count[kind];
    const KindArrays& arrays = kKindArrays[kind - 1];
    if (!allocate_items(step.*arrays.ids, n) || !allocate_items(step.*arrays.values, 3 * int64_t{n}) ||
        !read_kind_records(in, n, step.*arrays.ids, step.*arrays.values))
      return -1;
  }
  return 1;
}

// Releases what `step` holds and presets it: no arrays, every kind present.
void preset_step(BdspStep& step) {
  // Freeing first releases what an earlier read left; resetting first would drop those pointers.
  free_bdsp_step(step);
  step = BdspStep{};
  for (int32_t& p : step.present) p = 1;
}

// Presets `step`, runs the version reader and releases its arrays on failure.
int read_step_guarded(BinaryReader& in, int version, int32_t k, BdspStep& step) {
  preset_step(step);
  int result = -1;
  try {
    result = read_step_body(in, version, k, step);
  } catch (const std::bad_alloc&) {
    result = -1;
  }
  // On failure only the arrays are released; the ids, counts and flags already set stay.
  if (result != 1) free_bdsp_step(step);
  return result;
}

}  // namespace

int probe_bdsp_version(const std::string& path, int32_t& version) {
  return probe_result_file(path, kBdspMagicV1, kBdspMagicV2, version);
}

int count_bdsp_steps(const std::string& path, int32_t& count) {
  count = 0;
  return run_on_result_file(path, kBdspMagicV1, kBdspMagicV2, [&](BinaryReader& in, int version) {
    return count_version(in, version, count);
  });
}

int count_bdsp_steps_v1(BinaryReader& in, int32_t& count) { return count_version(in, 1, count); }
int count_bdsp_steps_v2(BinaryReader& in, int32_t& count) { return count_version(in, 2, count); }

int read_bdsp_step(const std::string& path, int32_t k, BdspStep& step) {
  // Presetting here too covers a file that cannot be opened or has another magic, where the
  // version reader never runs.
  preset_step(step);
  return run_on_result_file(path, kBdspMagicV1, kBdspMagicV2, [&](BinaryReader& in, int version) {
    return read_step_guarded(in, version, k, step);
  });
}

int read_bdsp_step_v1(BinaryReader& in, int32_t k, BdspStep& step) {
  return read_step_guarded(in, 1, k, step);
}

int read_bdsp_step_v2(BinaryReader& in, int32_t k, BdspStep& step) {
  return read_step_guarded(in, 2, k, step);
}

void free_bdsp_step(BdspStep& step) {
  release_items(step.node_values);
  // release_items nulls each pointer, so freeing twice is harmless.
  for (const KindArrays& arrays : kKindArrays) {
    release_items(step.*arrays.ids);
    release_items(step.*arrays.values);
  }
}

}  // namespace qv
