#include "project/model/forc_file.h"

#include <cstring>
#include <type_traits>

#include "kernel/geometry/matrix.h"
#include "project/component_io.h"
#include "project/record_arrays.h"

namespace qv {
namespace {

// Bytes per point of a case: three float64 arrays and the node numbers.
inline constexpr int64_t kPointBytes = 28;

// The file order of the whole record, described once for both directions.
// `io` is a ForcReader or a ForcWriter; F is ForcData. The per-point part of
// a case differs between the directions and is left to io.points.
template <typename F, typename Io>
void forc_fields(F& f, Io& io) {
  for (int i = 0; i < kLoadCaseCount; ++i) {
    io.value(f.case_kind[i]);
    io.values(f.case_options[i]);
    io.value(f.point_count[i]);
    io.value(f.case_int[i]);
    io.values(f.case_direction[i]);
    io.values(f.case_matrix[i].m);
    io.values(f.case_pair[i]);
    io.values(f.case_moment[i]);
    io.value(f.case_real[i]);
    io.values(f.case_vector[i]);
    if (f.point_count[i] != 0) io.points(f, i);
  }
  for (int j = 0; j < kNodeGroupCount; ++j) {
    io.value(f.group_node_count[j]);
    for (auto& option : f.group_options) io.value(option[j]);
    io.list(f.group_nodes[j], f.group_node_count[j]);
  }
  for (int k = 0; k < kExtraRecordCount; ++k) {
    io.value(f.extra_count_a[k]);
    io.value(f.extra_count_b[k]);
    io.values(f.extra_vector[k]);
    io.values(f.extra_matrix[k].m);
    io.value(f.extra_scale[k]);
    io.list(f.extra_list_a[k], f.extra_count_a[k]);
    io.list(f.extra_list_b[k], f.extra_count_b[k]);
    io.value(f.extra_int[k]);
  }
}

// The fixed tail of a used case, after its per-point arrays.
template <typename F, typename Io>
void case_tail(F& f, int i, Io& io) {
  io.values(f.case_ints10[i]);
  io.values(f.ref_vectors[i]);
  io.values(f.ref_matrices[i]);
}

// The first item of a fixed array of any number of dimensions; the items
// lie one after another from there.
template <typename A>
auto* first_item(A& a) {
  if constexpr (std::is_array_v<A>) return first_item(a[0]);
  else return &a;
}

template <typename A>
constexpr std::size_t item_count = sizeof(A) / sizeof(std::remove_all_extents_t<A>);

struct ForcReader {
  BinaryReader& file;

  void value(int32_t& v) { v = file.i32(); }
  void value(double& v) { v = file.f64(); }
  // Any fixed array of int32 or float64, however many dimensions.
  void values(auto& a) { read_items(file, first_item(a), item_count<std::remove_reference_t<decltype(a)>>); }
  void list(int32_t*& items, int32_t count) {
    if (!file.fits(count, 4)) return;
    if (!allocate_items(items, count)) return file.fail();
    read_items(file, items, static_cast<std::size_t>(count));
  }
  void points(ForcData& f, int i) {
    const int32_t n = f.point_count[i];
    if (!file.fits(n, kPointBytes)) return;
    if (!allocate_items(f.point_values[i], n) || !allocate_items(f.point_nodes[i], n)) return file.fail();
    file.f64s(f.point_values[i], static_cast<std::size_t>(n));
    file.skip(16 * int64_t{n});  // point_values_b and point_values_c are not kept
    file.i32s(f.point_nodes[i], static_cast<std::size_t>(n));
    case_tail(f, i, *this);
  }
};

struct ForcWriter {
  BinaryWriter& file;

  void value(int32_t v) { file.i32(v); }
  void value(double v) { file.f64(v); }
  void values(const auto& a) { write_items(file, first_item(a), item_count<std::remove_cvref_t<decltype(a)>>); }
  // A list the record does not hold goes out as zeros.
  template <typename T>
  void list(const T* items, int32_t count) {
    if (count <= 0) return;
    if (items) write_items(file, items, static_cast<std::size_t>(count));
    else file.zeros(sizeof(T) * static_cast<std::size_t>(count));
  }
  void points(ForcData& f, int i) {
    if (f.point_count[i] < 0) return;
    if (f.case_options[i][2] == 1) std::memset(f.case_ints10[i], 0, sizeof f.case_ints10[i]);
    list(f.point_values[i], f.point_count[i]);
    list(f.point_values_b[i], f.point_count[i]);
    list(f.point_values_c[i], f.point_count[i]);
    list(f.point_nodes[i], f.point_count[i]);
    case_tail(f, i, *this);
  }
};

void set_up_vector(double (&v)[3]) {
  v[0] = 0;
  v[1] = 0;
  v[2] = 1;
}

}  // namespace

void init_forc_data(ForcData& data) {
  static_assert(std::is_trivially_copyable_v<ForcData>);
  std::memset(&data, 0, sizeof data);
  Matrix4dData identity;
  make_identity_matrix_d(&identity);
  for (int i = 0; i < kLoadCaseCount; ++i) {
    set_up_vector(data.case_direction[i]);
    data.case_matrix[i] = identity;
    for (auto& v : data.ref_vectors[i]) set_up_vector(v);
    for (auto& m : data.ref_matrices[i]) std::memcpy(m, identity.m, sizeof m);
  }
  for (int k = 0; k < kExtraRecordCount; ++k) {
    set_up_vector(data.extra_vector[k]);
    data.extra_matrix[k] = identity;
  }
}

int read_forc_file(const std::string& path, ForcData& data) {
  init_forc_data(data);
  BinaryReader file(resolve_path(path));
  if (!file.is_open()) return 0;
  if (file.magic(kForcMagic, 6)) {
    ForcReader reader{file};
    forc_fields(data, reader);
    if (file.ok()) return 1;
  }
  free_forc_data(data);
  return -1;
}

int write_forc_file(const std::string& path, ForcData& data) {
  return write_component_file(path, [&data](BinaryWriter& file) {
    file.magic(kForcMagic);
    ForcWriter writer{file};
    forc_fields(data, writer);
  });
}

void free_forc_data(ForcData& data) {
  for (int i = 0; i < kLoadCaseCount; ++i) {
    release_items(data.point_values[i]);
    release_items(data.point_values_b[i]);
    release_items(data.point_values_c[i]);
    release_items(data.point_nodes[i]);
  }
  for (auto& nodes : data.group_nodes) release_items(nodes);
  for (int k = 0; k < kExtraRecordCount; ++k) {
    release_items(data.extra_list_a[k]);
    release_items(data.extra_list_b[k]);
  }
}

}  // namespace qv
