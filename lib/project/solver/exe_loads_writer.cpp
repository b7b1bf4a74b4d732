// The loads and constraints section of the solver input: steps, load
// records, constraint groups, extra records and paired surfaces. Load case i
// of the ".forc" goes with curve i of the ".cond".
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/last_error.h"
#include "project/solver/exe_file_writer.h"
#include "project/solver/exe_generated_items.h"

namespace qv {
namespace {

// Load record codes.
enum : int32_t { kCodeForce = 0, kCodeKind2 = 1, kCodeKind3 = 2, kCodeSpread = 3 };

// Below this a kind-1 case's force or moment counts as absent.
constexpr double kLoadEpsilon = 1e-10;

// The kind-0 mode (0 per component, 1 spread over the points).
int32_t case_mode(const ForcData& forc, int i) { return forc.case_options[i][2]; }

// A case with no points is skipped everywhere: it writes no load record and no constraint group,
// and exe_loads_writable does not check its kind or curve.
bool case_used(const ForcData& forc, int i) { return forc.point_count[i] > 0; }

// Whether case i's curve values come from its curve references.
bool uses_curve_refs(const ForcData& forc, int i) {
  // These are exactly the cases written by write_components, which turns each curve reference into
  // a vector index, so only their references are range-checked.
  return (forc.case_kind[i] == 0 && case_mode(forc, i) == 0) || forc.case_kind[i] == 2;
}

// Sums the absolute point values: 3e-11 and -4e-11 give 7e-11, below 1e-10, so the case writes no
// force record.
bool kind1_has_force(const ForcData& forc, int i) {
  double sum = 0;
  for (int32_t p = 0; p < forc.point_count[i]; ++p) sum += std::fabs(forc.point_values[i][p]);
  return sum > kLoadEpsilon;
}

bool kind1_has_moment(const ForcData& forc, int i) {
  const double* m = forc.case_moment[i];
  return std::fabs(m[0]) + std::fabs(m[1]) + std::fabs(m[2]) > kLoadEpsilon;
}

// Load records that case i writes.
int32_t case_record_count(const ForcData& forc, int i) {
  if (!case_used(forc, i)) return 0;
  switch (forc.case_kind[i]) {
    case 0: return case_mode(forc, i) == 0 ? 3 : 1;
    case 1: return (kind1_has_force(forc, i) ? 1 : 0) + (kind1_has_moment(forc, i) ? 1 : 0);
    case 2: return 3;
    default: return 1;  // kind 3; other kinds are refused before writing
  }
}

// Holds references to the records and the step scale chosen by write_exe_loads, which it applies
// to every curve time.
class LoadWriter {
 public:
  LoadWriter(BinaryWriter& file, const ForcData& forc, const CondData& cond, double scale)
      : file_(file), forc_(forc), cond_(cond), scale_(scale) {}

  void write_case(int i) {
    switch (forc_.case_kind[i]) {
      case 0:
        if (case_mode(forc_, i) == 0)
          write_components(i, kCodeForce, cond_.curve_force[i]);
        else
          write_spread(i);
        break;
      case 1:
        if (kind1_has_force(forc_, i)) write_kind1_force(i);
        if (kind1_has_moment(forc_, i)) write_kind1_moment(i);
        break;
      case 2: write_components(i, kCodeKind2, cond_.curve_kind2[i]); break;
      case 3: write_kind3(i); break;
    }
  }

 private:
  // Code, curve (times scaled, values from `value(k)`), points.
  template <typename Value>
  void head(int i, int32_t code, Value&& value) {
    // Curve times are scaled as they go out (time 2.0 with scale 0.5 becomes 1.0), while curve
    // values come from the caller's function; the case pair goes out only for the spread code.
    const int32_t h = cond_.curve_count[i], l = forc_.point_count[i];
    file_.i32(code);
    file_.i32(h);
    write_generated<double>(file_, h, [&](int64_t k) { return cond_.curve_times[i][k] * scale_; });
    write_generated<double>(file_, h, value);
    file_.i32(l);
    if (code == kCodeSpread) file_.i32s(forc_.case_pair[i], 2);
    file_.i32s(forc_.point_nodes[i], static_cast<std::size_t>(l));
  }

  void head_as_stored(int i, int32_t code, const double* curve) {
    head(i, code, [&](int64_t k) { return curve[k]; });
  }

  // `count` float32 of item(p) for p over the case's points.
  template <typename Item>
  void points(int i, Item&& item) {
    write_generated<float>(file_, forc_.point_count[i], item);
  }
  // Each zero array is one float32 per point, so 10 points and 2 arrays give 80 zero bytes.
  void zero_points(int i, int arrays) { file_.zeros(4 * static_cast<std::size_t>(forc_.point_count[i]) * arrays); }

  // Three records, one per axis: the curve factor times that component of
  // the vector each curve point refers to; the axis's array holds the point
  // values, the other five are 0.
  void write_components(int i, int32_t code, const double* factor) {
    // Axis 1, for example, writes one zero array, the point values, then four zero arrays.
    // Reference 0 takes the case's own direction and a reference r from 1 to 10 takes
    // ref_vectors[r-1].
    for (int axis = 0; axis < 3; ++axis) {
      head(i, code, [&](int64_t k) {
        const int32_t ref = cond_.curve_refs[i][k];
        const double* vector = ref == 0 ? forc_.case_direction[i] : forc_.ref_vectors[i][ref - 1];
        return factor[k] * vector[axis];
      });
      zero_points(i, axis);
      points(i, [&](int64_t p) { return static_cast<float>(forc_.point_values[i][p]); });
      zero_points(i, 5 - axis);
    }
  }

  // The case's total spread evenly over its points.
  void write_spread(int i) {
    head_as_stored(i, kCodeSpread, cond_.curve_force[i]);
    // The point count is above 0 because only used cases get here; a total of 12.0 over 4 points
    // gives 3.0 at each point.
    const float share = static_cast<float>(forc_.case_vector[i][0] / forc_.point_count[i]);
    points(i, [&](int64_t) { return share; });
  }

  // The direction scales each point value per axis: direction (0, 0, 1) and value 5 give 0, 0 and
  // 5 in the first three arrays; the last three are zeros.
  void write_kind1_force(int i) {
    head_as_stored(i, kCodeForce, cond_.curve_force[i]);
    for (int axis = 0; axis < 3; ++axis)
      points(i, [&](int64_t p) {
        return static_cast<float>(forc_.case_direction[i][axis] * forc_.point_values[i][p]);
      });
    zero_points(i, 3);
  }

  // Mirrors the force record against the moment curve: three zero arrays, then each moment
  // component repeated at every point.
  void write_kind1_moment(int i) {
    head_as_stored(i, kCodeForce, cond_.curve_moment[i]);
    zero_points(i, 3);
    for (int axis = 0; axis < 3; ++axis) {
      const float moment = static_cast<float>(forc_.case_moment[i][axis]);
      points(i, [&](int64_t) { return moment; });
    }
  }

  void write_kind3(int i) {
    // Code 2 has no value arrays: after the point nodes comes one float32, the case vector's first
    // component.
    head_as_stored(i, kCodeKind3, cond_.curve_kind3[i]);
    file_.f32(static_cast<float>(forc_.case_vector[i][0]));
  }

  BinaryWriter& file_;
  const ForcData& forc_;
  const CondData& cond_;
  double scale_;
};

// Node groups with nodes, then one group per kind-2 case that wrote records.
void write_constraint_groups(BinaryWriter& file, const ForcData& forc) {
  // The count uses the same tests as the two loops below, so the number of groups read back
  // matches those written.
  int32_t count = 0;
  for (int j = 0; j < kNodeGroupCount; ++j) count += forc.group_node_count[j] > 0 ? 1 : 0;
  for (int i = 0; i < kLoadCaseCount; ++i) count += case_used(forc, i) && forc.case_kind[i] == 2 ? 1 : 0;
  file.i32(count);
  for (int j = 0; j < kNodeGroupCount; ++j) {
    if (forc.group_node_count[j] <= 0) continue;
    file.i32(forc.group_node_count[j]);
    file.i32s(forc.group_nodes[j], static_cast<std::size_t>(forc.group_node_count[j]));
    for (int k = 0; k < 6; ++k) file.i32(forc.group_options[k][j]);
  }
  for (int i = 0; i < kLoadCaseCount; ++i) {
    if (!case_used(forc, i) || forc.case_kind[i] != 2) continue;
    const int32_t l = forc.point_count[i];
    file.i32(l);
    file.i32s(forc.point_nodes[i], static_cast<std::size_t>(l));
    bool moves = false;
    // A case moves when any point value is non-zero after narrowing to float32; 1e-50 becomes 0.0f
    // and does not count.
    for (int32_t p = 0; p < l; ++p) moves = moves || static_cast<float>(forc.point_values[i][p]) != 0.0f;
    // A moving kind-2 case gets options 2, 2, 2, 0, 0, 0; otherwise all six are 0.
    for (int k = 0; k < 3; ++k) file.i32(moves ? 2 : 0);
    for (int k = 0; k < 3; ++k) file.i32(0);
  }
}

void write_extra_records(BinaryWriter& file, const ForcData& forc) {
  int32_t count = 0;
  // Only slots with a positive first count are written, and sequence numbers run from 1 over
  // these: filled slots 0 and 2 get 1 and 2.
  for (int k = 0; k < kExtraRecordCount; ++k) count += forc.extra_count_a[k] > 0 ? 1 : 0;
  file.i32(count);
  int32_t sequence = 0;
  for (int k = 0; k < kExtraRecordCount; ++k) {
    if (forc.extra_count_a[k] <= 0) continue;
    file.i32(++sequence);
    file.i32(forc.extra_count_a[k]);
    file.i32(forc.extra_count_b[k]);
    for (int axis = 0; axis < 3; ++axis)
      file.f32(static_cast<float>(forc.extra_vector[k][axis] * forc.extra_scale[k]));
    file.i32s(forc.extra_list_a[k], static_cast<std::size_t>(forc.extra_count_a[k]));
    // The second count is written either way, its list only when that count is above 0.
    if (forc.extra_count_b[k] > 0)
      file.i32s(forc.extra_list_b[k], static_cast<std::size_t>(forc.extra_count_b[k]));
  }
}

// One triangle list of a surface pair.
struct SurfaceList {
  int32_t count = 0;
  const int32_t* tris = nullptr;
  int32_t number = 0;

  // Lists match only with the same count and the same 12 bytes (three int32) per triangle in the
  // same order; the same triangles reordered count as different.
  bool same_as(const SurfaceList& other) const {
    return count == other.count && std::memcmp(tris, other.tris, 12 * static_cast<std::size_t>(count)) == 0;
  }
};

struct SurfacePair {
  SurfaceList second, first;
};

// The model's pairs with their surface numbers: in pair order the second list
// gets the next number and the first list the one after; a list equal to one
// of an earlier pair takes that list's number instead. Returns the number of
// distinct surfaces.
int32_t number_surfaces(const GeomData& geom, std::vector<SurfacePair>& pairs) {
  // Triangles are stored pair by pair, first list then second, with their counts at 2i and 2i+1;
  // the pointer walks them in that order.
  pairs.resize(static_cast<std::size_t>(geom.surface_pair_count));
  const int32_t* tris = geom.surface_tris.data();
  int32_t next = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    SurfacePair& pair = pairs[i];
    pair.first = {geom.surface_counts[2 * i], tris};
    tris += 3 * static_cast<std::size_t>(pair.first.count);
    pair.second = {geom.surface_counts[2 * i + 1], tris};
    tris += 3 * static_cast<std::size_t>(pair.second.count);

    pair.second.number = next + 1;
    pair.first.number = next + 2;
    next += 2;
    for (std::size_t j = 0; j < i; ++j) {
      const SurfaceList* match = pair.second.same_as(pairs[j].second) ? &pairs[j].second
                                 : pair.second.same_as(pairs[j].first) ? &pairs[j].first
                                                                       : nullptr;
      // A reused second list frees a number, so the first list shifts down. Trace: after pair 0
      // took 1 and 2, next is 2; if pair 1's second equals pair 0's first it takes 2, next becomes
      // 3 and the first list 3.
      if (match) {
        pair.second.number = match->number;
        --next;
        pair.first.number = next;
        break;
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      const SurfaceList* match = pair.first.same_as(pairs[j].first)    ? &pairs[j].first
                                 : pair.first.same_as(pairs[j].second) ? &pairs[j].second
                                                                       : nullptr;
      // In the trace above, a first list equal to pair 0's second takes 1 and next falls back to
      // 2.
      if (match) {
        pair.first.number = match->number;
        --next;
        break;
      }
    }
  }
  return next;
}

void write_surfaces(BinaryWriter& file, const GeomData& geom, const PropData& prop) {
  // Flag 0 ends the section; nothing about pairs follows it.
  const bool on = geom.surface_tri_total > 0;
  file.i32(on ? 1 : 0);
  if (!on) return;
  file.i32(geom.pair_item_count);
  if (geom.pair_item_count > 0) file.i32s(geom.pair_items.data(), 2 * static_cast<std::size_t>(geom.pair_item_count));
  std::vector<SurfacePair> pairs;
  file.i32(number_surfaces(geom, pairs));
  int32_t written = 0;
  for (const SurfacePair& pair : pairs)
    for (const SurfaceList* list : {&pair.second, &pair.first}) {
      // New numbers are handed out in the order lists are met here, each one above all before it,
      // so a number above `written` is the next new surface and each surface goes out once.
      if (list->number <= written) continue;
      file.i32(list->number);
      file.i32(list->count);
      file.i32s(list->tris, 3 * static_cast<std::size_t>(list->count));
      ++written;
    }
  file.i32(geom.surface_pair_count);
  for (const SurfacePair& pair : pairs) {
    file.i32(pair.second.number);
    file.i32(pair.first.number);
  }
  if (geom.surface_pair_count > 0) {
    file.i32s(prop.pair_prop_a, static_cast<std::size_t>(geom.surface_pair_count));
    file.i32s(prop.pair_prop_b, static_cast<std::size_t>(geom.surface_pair_count));
  }
}

}  // namespace

bool exe_loads_writable(const ForcData& forc, const CondData& cond) {
  // Runs in write_exe_file before any byte or property changes, and again in write_exe_loads.
  if (cond.step_count < 0 || cond.step_count > kMaxStepCount) return false;
  for (int i = 0; i < kLoadCaseCount; ++i) {
    if (!case_used(forc, i)) continue;
    const int32_t kind = forc.case_kind[i];
    if (kind < 0 || kind > 3 || (kind == 0 && case_mode(forc, i) != 0 && case_mode(forc, i) != 1)) return false;
    if (!uses_curve_refs(forc, i)) continue;
    for (int32_t k = 0; k < cond.curve_count[i]; ++k)
      if (cond.curve_refs[i][k] < 0 || cond.curve_refs[i][k] > 10) return false;
  }
  return true;
}

int write_exe_loads(BinaryWriter& file, const SetData& set, const GeomData& geom, const PropData& prop,
                    const ForcData& forc, const CondData& cond) {
  if (!exe_loads_writable(forc, cond)) {
    set_last_error("a load case has an unknown kind or a curve refers to no vector");
    return -1;
  }
  // The chosen scale is written and then multiplies each step value and curve time: step value 10
  // with scale 0.1 goes out as 1.0.
  const double scale = set.solver_kind == 1 && set.solver_flags[2] == 1 ? cond.scale_b : cond.scale_a;
  file.f64(scale);
  file.i32(cond.step_count);
  write_generated<double>(file, cond.step_count, [&](int64_t k) { return cond.step_values[k] * scale; });
  file.i32s(cond.step_divisions, static_cast<std::size_t>(cond.step_count));

  int32_t records = 0;
  for (int i = 0; i < kLoadCaseCount; ++i) records += case_record_count(forc, i);
  file.i32(records);
  LoadWriter loads(file, forc, cond, scale);
  for (int i = 0; i < kLoadCaseCount; ++i)
    if (case_used(forc, i)) loads.write_case(i);

  write_constraint_groups(file, forc);
  write_extra_records(file, forc);
  write_surfaces(file, geom, prop);
  // The writer's failure is sticky, so one check at the end covers every write above.
  return file.ok() ? 1 : -1;
}

}  // namespace qv
