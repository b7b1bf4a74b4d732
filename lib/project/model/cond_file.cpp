/*
 * Reads and writes the condition component file. It holds a magic, two float64 scales and a step
 * count with its step values and divisions. Then, for each of kCurveCount curves, come four int32
 * values, a point count and six per-point arrays. curve_arrays walks those six arrays in one fixed
 * order for reading, writing and freeing, which keeps the three in step. read_cond_file returns 0
 * when the file cannot be opened, -1 when it is malformed and 1 on success.
 */
#include "project/model/cond_file.h"

#include <cstring>
#include <type_traits>

#include "project/component_io.h"
#include "project/record_arrays.h"

namespace qv {
namespace {

// Bytes per curve point: the int32 reference and five float64 values.
inline constexpr int64_t kCurvePointBytes = 44;

// The six per-point arrays of curve i in file order; `fn` (array pointer by
// reference) runs on each. C is CondData, const when writing.
template <typename C, typename Fn>
void curve_arrays(C& c, int i, Fn&& fn) {
  fn(c.curve_refs[i]);
  fn(c.curve_times[i]);
  fn(c.curve_force[i]);
  fn(c.curve_moment[i]);
  fn(c.curve_kind2[i]);
  fn(c.curve_kind3[i]);
}


// The count bounds both step arrays; 0 is allowed and leaves them unread.
bool valid_step_count(int32_t count) { return count >= 0 && count <= kMaxStepCount; }

}  // namespace

int read_cond_file(const std::string& path, CondData& data) {
  static_assert(std::is_trivially_copyable_v<CondData>);
  // Zeroing leaves every curve array pointer null and every count 0 before anything is read.
  std::memset(&data, 0, sizeof data);
  BinaryReader file(resolve_path(path));
  if (!file.is_open()) return 0;
  file.bytes(data.magic, sizeof data.magic);
  // Only the first six magic bytes are compared.
  if (!file.ok() || std::memcmp(data.magic, kCondMagic, 6) != 0) return -1;
  data.scale_a = file.f64();
  data.scale_b = file.f64();
  data.step_count = file.i32();
  // The record holds eleven sections; more would run past its arrays.
  if (!file.ok() || !valid_step_count(data.step_count)) return -1;
  file.f64s(data.step_values, static_cast<std::size_t>(data.step_count));
  file.i32s(data.step_divisions, static_cast<std::size_t>(data.step_count));
  // The loop stops at the first failed read.
  for (int i = 0; i < kCurveCount && file.ok(); ++i) {
    data.curve_int_a[i] = file.i32();
    data.curve_int_b[i] = file.i32();
    data.curve_int_c[i] = file.i32();
    data.curve_int_d[i] = file.i32();
    const int32_t m = data.curve_count[i] = file.i32();
    // Checks that m points of 44 bytes each could be there before any array is allocated.
    if (!file.fits(m, kCurvePointBytes)) break;
    curve_arrays(data, i, [&](auto*& items) {
      // A failed allocation marks the reader failed, so the read ends with -1.
      if (!allocate_items(items, m)) return file.fail();
      read_items(file, items, static_cast<std::size_t>(m));
    });
  }
  if (file.ok()) return 1;
  // Frees whatever curve arrays were already allocated before reporting the failure.
  free_cond_data(data);
  return -1;
}

int write_cond_file(const std::string& path, const CondData& data) {
  if (!valid_step_count(data.step_count)) return -1;
  for (int i = 0; i < kCurveCount; ++i) {
    // A negative point count refuses the write.
    bool complete = data.curve_count[i] >= 0;
    curve_arrays(data, i, [&](const auto* items) {
      // A curve that claims points but lacks one of its arrays refuses the write, before anything
      // is written.
      if (data.curve_count[i] > 0 && !items) complete = false;
    });
    if (!complete) return -1;
  }
  return write_component_file(path, [&data](BinaryWriter& file) {
    file.bytes(data.magic, sizeof data.magic);
    file.f64(data.scale_a);
    file.f64(data.scale_b);
    file.i32(data.step_count);
    file.f64s(data.step_values, static_cast<std::size_t>(data.step_count));
    file.i32s(data.step_divisions, static_cast<std::size_t>(data.step_count));
    for (int i = 0; i < kCurveCount; ++i) {
      file.i32(data.curve_int_a[i]);
      file.i32(data.curve_int_b[i]);
      file.i32(data.curve_int_c[i]);
      file.i32(data.curve_int_d[i]);
      file.i32(data.curve_count[i]);
      curve_arrays(data, i, [&](const auto* items) {
        // Writes each array's points in the same order curve_arrays gives the reader.
        write_items(file, items, static_cast<std::size_t>(data.curve_count[i]));
      });
    }
  });
}

void free_cond_data(CondData& data) {
  for (int i = 0; i < kCurveCount; ++i) curve_arrays(data, i, [](auto*& items) { release_items(items); });
}

}  // namespace qv
