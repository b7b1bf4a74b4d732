#include "project/model/geom_file.h"

#include <cstring>
#include <new>

#include "project/component_io.h"
#include "project/magics.h"
#include "platform/last_error.h"

namespace qv {
namespace {

// Bytes after the 36-byte header that the mesh part takes before the
// special-material records.
int64_t mesh_part_bytes(int64_t nodes, int64_t tetras, int64_t triangles, int64_t regions,
                        int64_t region_pairs) {
  return 4 * regions + 12 * nodes + 20 * tetras + 20 * triangles + 12 * region_pairs + 152;
}

// Payload bytes of a special-material record, or -1 for an unknown kind.
int64_t special_payload_bytes(int32_t kind, int64_t count1, int64_t count2) {
  switch (kind) {
    case 0: return 4 * count1;
    case 1: return 4 * count1 + 12 * count2;
    case 2: return 12 * count1 + 12 * count2;
    case 3: return 0;
    case 4: return 8 * count1;
    default: return -1;
  }
}

// Reads the magic and the model flag; false on a short file or another magic.
bool read_head(BinaryReader& r, GeomData& g, int32_t& model_flag) {
  r.bytes(g.magic, sizeof g.magic);
  model_flag = r.i32();
  return r.ok() && std::strncmp(g.magic, kGeomMagic, 6) == 0;
}

// Seeks over the mesh part and the special-material records after the header.
bool skip_mesh_part(BinaryReader& r) {
  int32_t nodes = r.i32(), tetras = r.i32(), triangles = r.i32();
  int32_t regions = r.i32(), region_pairs = r.i32(), specials = r.i32();
  if (!r.ok() || nodes < 1 || tetras < 1 || regions < 1 || region_pairs < 1 || triangles < 0 ||
      specials < 0)
    return false;
  r.skip(mesh_part_bytes(nodes, tetras, triangles, regions, region_pairs));
  for (int32_t i = 0; i < specials && r.ok(); ++i) {
    r.skip(8);  // two int32 the suite does not use
    int32_t kind = r.i32(), count1 = r.i32(), count2 = r.i32();
    int64_t payload = special_payload_bytes(kind, count1, count2);
    if (!r.ok() || count1 < 0 || count2 < 0 || payload < 0) return false;
    r.skip(payload);
  }
  return r.ok();
}

// One pass over the model part. The arrays named in `arrays` are filled;
// every other array is sought over, and the counts and the laws are kept.
// The per-block, per-pair and per-group counts must add up to their totals
// either way, so no item lands past the end of an array and none is missing.
class ModelPartReader {
 public:
  ModelPartReader(BinaryReader& r, GeomData& g, unsigned arrays) : r_(r), g_(g), arrays_(arrays) {}

  bool read(int coordinate_set) {
    return read_counts() && read_coordinates(coordinate_set) && read_elements() &&
           read_set_blocks() && read_surface_pairs() &&
           items(g_.pair_items, 0, 2 * int64_t{g_.pair_item_count}, kGeomOtherArrays) && read_groups() &&
           read_laws();
  }

 private:
  bool read_counts() {
    int32_t* counts[] = {&g_.node_count,        &g_.tetra_count,        &g_.count_c,
                         &g_.triangle_count,    &g_.set_a_count,        &g_.set_b_count,
                         &g_.set_block_count,   &g_.surface_tri_total,  &g_.surface_pair_count,
                         &g_.pair_item_count,   &g_.group_entry_total,  &g_.group_count,
                         &g_.family_count};
    for (int32_t* count : counts) *count = r_.i32();
    r_.i32s(&g_.material_counts[0][0], 5 * 10);
    // count_c sizes nothing and is carried as it stands.
    return r_.ok() && g_.node_count >= 1 && g_.tetra_count >= 1 && g_.family_count >= 1 &&
           g_.triangle_count >= 0 && g_.set_a_count >= 0 && g_.set_b_count >= 0 &&
           g_.set_block_count >= 0 && g_.surface_tri_total >= 0 && g_.surface_pair_count >= 0 &&
           g_.pair_item_count >= 0 && g_.group_entry_total >= 0 && g_.group_count >= 0 &&
           g_.group_count <= kMaxGeomGroups;
  }

  // Three sets of 3n float32; the requested one is loaded.
  bool read_coordinates(int coordinate_set) {
    const int64_t set_bytes = 12 * int64_t{g_.node_count};
    if (!(arrays_ & kGeomCoordinates)) {
      r_.skip(3 * set_bytes);
      return r_.ok();
    }
    r_.skip(set_bytes * coordinate_set);
    if (!allocate(g_.coords, 3 * int64_t{g_.node_count})) return false;
    r_.f32s(g_.coords.data(), g_.coords.size());
    r_.skip(set_bytes * (2 - coordinate_set));
    return r_.ok();
  }

  bool read_elements() {
    const int64_t e = g_.tetra_count, t = g_.triangle_count;
    return items(g_.tetra_nodes, 0, 4 * e, kGeomTetraNodes) && items(g_.tetra_bits, 0, e, kGeomTetraBits) &&
           items(g_.tri_nodes, 0, 3 * t, kGeomTriangles) && items(g_.tri_bits, 0, t, kGeomTriangles);
  }

  // Blocks of ka set-A and kb set-B items, appended one block after another.
  bool read_set_blocks() {
    const int64_t a = g_.set_a_count, b = g_.set_b_count;
    constexpr unsigned kOwn = kGeomOtherArrays;
    if (!size(g_.set_a_nodes, 2 * a, kOwn) || !size(g_.set_a_values, 3 * a, kOwn) ||
        !size(g_.set_a_extra, 2 * a, kOwn) || !size(g_.set_b_nodes, 6 * b, kOwn))
      return false;
    int64_t a_done = 0, b_done = 0;
    for (int32_t block = 0; block < g_.set_block_count; ++block) {
      int32_t ka = r_.i32(), kb = r_.i32();
      if (!r_.ok() || ka < 0 || kb < 0 || a_done + ka > a || b_done + kb > b) return false;
      if (!fill(g_.set_a_nodes, 2 * a_done, 2 * int64_t{ka}, kOwn) ||
          !fill(g_.set_a_values, 3 * a_done, 3 * int64_t{ka}, kOwn) ||
          !fill(g_.set_a_extra, 2 * a_done, 2 * int64_t{ka}, kOwn) ||
          !fill(g_.set_b_nodes, 6 * b_done, 6 * int64_t{kb}, kOwn))
        return false;
      a_done += ka;
      b_done += kb;
    }
    // Blocks that hold fewer items than the totals would leave zeros in
    // the arrays, which the solver input would carry as items.
    return a_done == a && b_done == b;
  }

  // p pairs of c1 + c2 triangles, appended pair by pair.
  bool read_surface_pairs() {
    const int64_t p = g_.surface_pair_count, total = g_.surface_tri_total;
    constexpr unsigned kOwn = kGeomOtherArrays;
    if (!size(g_.surface_counts, 2 * p, kOwn) || !size(g_.surface_tris, 3 * total, kOwn)) return false;
    int64_t done = 0;
    for (int64_t pair = 0; pair < p; ++pair) {
      int32_t c1 = r_.i32(), c2 = r_.i32();
      if (!r_.ok() || c1 < 0 || c2 < 0 || done + c1 + c2 > total) return false;
      if (arrays_ & kOwn) {
        g_.surface_counts[2 * pair] = c1;
        g_.surface_counts[2 * pair + 1] = c2;
      }
      if (!fill(g_.surface_tris, 3 * done, 3 * (int64_t{c1} + c2), kOwn)) return false;
      done += int64_t{c1} + c2;
    }
    return done == total;
  }

  // Each group's list is sized as it is read; the sizes must add up to the
  // entry total the header gives.
  bool read_groups() {
    int64_t entries = 0;
    for (int32_t group = 0; group < g_.group_count; ++group) {
      int32_t group_size = r_.i32();
      if (!r_.ok() || group_size < 0 || entries + group_size > g_.group_entry_total) return false;
      if (arrays_ & kGeomOtherArrays) g_.group_sizes[group] = group_size;
      if (!items(g_.group_lists[group], 0, 2 * int64_t{group_size}, kGeomOtherArrays)) return false;
      entries += group_size;
    }
    return entries == g_.group_entry_total;
  }

  bool read_laws() {
    r_.i32s(g_.law_flags, 5);
    for (int family = 0; family < 5; ++family) {
      g_.law_kind[family] = r_.i32();
      r_.f64s(g_.law_table_a[family], 30);
      r_.f64s(g_.law_table_b[family], 15);
      r_.f64s(g_.law_table_c[family], 5);
      r_.f64s(g_.law_table_d[family], 5);
    }
    return r_.ok();
  }

  // Sizes `v` for `count` items once the rest of the file is known to hold
  // them (a count from the file never sizes more than the file can back).
  // An UnsetVector is left unset: it is filled whole.
  template <typename Vector>
  bool allocate(Vector& v, int64_t count) {
    if (!r_.fits(count, sizeof(typename Vector::value_type))) return false;
    v.clear();
    v.resize(static_cast<std::size_t>(count));
    return true;
  }

  // allocate() when the array is among those loaded (`which`); nothing to
  // do when it is sought over.
  template <typename Vector>
  bool size(Vector& v, int64_t count, unsigned which) {
    return !(arrays_ & which) || allocate(v, count);
  }

  // Reads `count` int32 into `v` from index `at` on (within its size), or
  // seeks over them.
  template <typename Vector>
  bool fill(Vector& v, int64_t at, int64_t count, unsigned which) {
    if (!(arrays_ & which)) {
      r_.skip(4 * count);
      return r_.ok();
    }
    r_.i32s(v.data() + at, static_cast<std::size_t>(count));
    return r_.ok();
  }

  // A whole array: sized, then read (or sought over).
  template <typename Vector>
  bool items(Vector& v, int64_t at, int64_t count, unsigned which) {
    return size(v, count, which) && fill(v, at, count, which);
  }

  BinaryReader& r_;
  GeomData& g_;
  unsigned arrays_;
};

// Opens the file, checks the header and skips the mesh part, then runs the
// model part through ModelPartReader.
int read_model(const std::string& path, int coordinate_set, GeomData& data, unsigned arrays) {
  BinaryReader r(resolve_path(path));
  if (!r.is_open()) return 0;
  int32_t model_flag = 0;
  bool ok = false;
  try {
    ok = read_head(r, data, model_flag) && model_flag != 0 && skip_mesh_part(r) &&
         ModelPartReader(r, data, arrays).read(coordinate_set);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (ok) return 1;
  if (arrays) free_geom_data(data);
  set_last_error("cannot read the model in " + path);
  return -1;
}

}  // namespace

int read_geom_file(const std::string& path, int coordinate_set, GeomData& data) {
  return read_geom_arrays(path, coordinate_set, kGeomAllArrays, data);
}

int read_geom_arrays(const std::string& path, int coordinate_set, unsigned arrays, GeomData& data) {
  free_geom_data(data);
  if (coordinate_set < 0 || coordinate_set > 2) {
    set_last_error("no coordinate set " + std::to_string(coordinate_set));
    return -1;
  }
  return read_model(path, coordinate_set, data, arrays & kGeomAllArrays);
}

int read_geom_model_flag(const std::string& path, int32_t& model_flag) {
  BinaryReader r(resolve_path(path));
  if (!r.is_open()) return 0;
  char magic[8];
  r.bytes(magic, sizeof magic);
  int32_t flag = r.i32();
  if (!r.ok()) return -1;
  model_flag = flag;
  return std::strncmp(magic, kGeomMagic, 6) == 0 ? 1 : -1;
}

int read_geom_material_laws(const std::string& path, GeomData& data) {
  return read_model(path, 0, data, 0);
}

void free_geom_data(GeomData& data) {
  for (UnsetVector<int32_t>* v : {&data.tetra_nodes, &data.tetra_bits, &data.tri_nodes, &data.tri_bits})
    UnsetVector<int32_t>().swap(*v);
  for (std::vector<int32_t>* v : {&data.set_a_nodes, &data.set_a_values, &data.set_a_extra, &data.set_b_nodes,
                                  &data.surface_counts, &data.surface_tris, &data.pair_items})
    std::vector<int32_t>().swap(*v);
  UnsetVector<float>().swap(data.coords);
  for (auto& list : data.group_lists) std::vector<int32_t>().swap(list);
  std::memset(data.group_sizes, 0, sizeof data.group_sizes);
}

}  // namespace qv
