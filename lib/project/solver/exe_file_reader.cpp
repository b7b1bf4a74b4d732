/*
 * Parses a solver input file into ExeData in a single forward pass. The sections come in this
 * order: header counts, mesh arrays sized by those counts, settings, materials, load steps, loads,
 * groups, extras, and an optional surface section. ExeReader joins the sections with && so that
 * the first failure stops the read. Before any vector is resized, its count from the file goes
 * through BinaryReader::fits. read_exe_file turns bad_alloc into a failure and empties the data on
 * every error.
 */
#include "project/solver/exe_file_reader.h"

#include <cstring>
#include <new>

#include "platform/files/files.h"
#include "platform/last_error.h"
#include "project/record_arrays.h"
#include "project/solver/exe_file_writer.h"

namespace qv {
namespace {

// The fewest bytes a record of each list takes in the file: a count read
// from the file sizes a list only when the rest of the file could hold it.
constexpr int64_t kMinLoadRecordBytes = 12;   // code, h, l
// A group record holds a node count and six options, which is 7 int32 values, or 28 bytes.
constexpr int64_t kMinGroupBytes = 28;        // count, six options
// An extra record holds three int32 values and three float32 values, which is 24 bytes.
constexpr int64_t kMinExtraBytes = 24;        // sequence, two counts, three float32
// A surface record holds two int32 values, its number and its triangle count, which is 8 bytes.
constexpr int64_t kMinSurfaceBytes = 8;       // number, triangle count
// A table record holds its pair count, one int32, which is 4 bytes.
constexpr int64_t kMinTableBytes = 4;         // pair count

// The reader holds only references. Its state is the file position, so the sections must be read
// in file order.
class ExeReader {
 public:
  ExeReader(BinaryReader& file, ExeData& data) : r_(file), d_(data) {}

  // The order of this chain is the order of the file's sections.
  bool read() {
    return read_header() && read_mesh() && read_settings() && read_materials() && read_steps() &&
           read_loads() && read_groups() && read_extras() && read_surfaces();
  }

 private:
  bool read_header() {
    // Only the first six characters of the magic are compared.
    r_.bytes(d_.magic, sizeof d_.magic);
    if (!r_.ok() || std::strncmp(d_.magic, kExeMagic, 6) != 0) return false;
    d_.solver_kind = r_.i32();
    // The order of this list is the order of the counts in the file; reordering it changes what
    // each count receives.
    for (int32_t* count : {&d_.node_count, &d_.tetra_count, &d_.count_c, &d_.triangle_count,
                           &d_.set_a_count, &d_.set_b_count, &d_.group_entry_total})
      *count = r_.i32();
    return r_.ok() && d_.node_count >= 0 && d_.tetra_count >= 0 && d_.triangle_count >= 0 &&
           d_.set_a_count >= 0 && d_.set_b_count >= 0 && d_.group_entry_total >= 0;
  }

  bool read_mesh() {
    // The counts are widened to int64 so the products cannot overflow int32. For example, a
    // tetra_count of 600 million times 4 is 2.4 billion, which is beyond INT32_MAX.
    const int64_t e = d_.tetra_count, t = d_.triangle_count, a = d_.set_a_count, b = d_.set_b_count;
    const int64_t entries = d_.group_entry_total;
    // The per-item widths are: 3 coordinates per node, 4 nodes per tetra, 3 per triangle, 2 nodes
    // and 3 values per set-A item, 6 nodes per set-B item, and 2 list values per group entry.
    return list(d_.coords, 3 * int64_t{d_.node_count}) && list(d_.tetra_groups, e) &&
           list(d_.tetra_flags, e) && list(d_.tetra_nodes, 4 * e) && list(d_.tri_groups, t) &&
           list(d_.tri_flags, t) && list(d_.tri_nodes, 3 * t) && list(d_.tri_shell_prop, t) &&
           list(d_.set_a_nodes, 2 * a) && list(d_.set_a_prop, a) && list(d_.set_a_values, 3 * a) &&
           list(d_.set_b_nodes, 6 * b) && list(d_.set_b_prop_a, b) && list(d_.set_b_prop_b, b) &&
           list(d_.group_numbers, entries) && list(d_.group_lists, 2 * entries);
  }

  bool read_settings() {
    // get_exe_settings returns no status, so success is taken from the reader's state.
    get_exe_settings(r_, d_.settings);
    return r_.ok();
  }

  bool read_materials() {
    // Every solid array holds one value per tetra, and every shell array holds one value per
    // triangle.
    for (auto& array : d_.solid_arrays)
      if (!list(array, d_.tetra_count)) return false;
    for (auto& array : d_.shell_arrays)
      if (!list(array, d_.triangle_count)) return false;
    if (!list(d_.set_a_prop3, 3 * int64_t{d_.set_a_count}) || !list(d_.set_a_prop_c, d_.set_a_count))
      return false;
    if (!records(d_.tables, kMinTableBytes)) return false;
    // Each table's pair count is read inline, just before its pairs, and sizes a list of two
    // values per pair.
    for (ExeTableRecord& table : d_.tables)
      if (!list(table.pairs, 2 * int64_t{r_.i32()})) return false;
    return true;
  }

  bool read_steps() {
    // One step count sizes both step lists.
    d_.scale = r_.f64();
    const int32_t steps = r_.i32();
    return list(d_.step_values, steps) && list(d_.step_divisions, steps);
  }

  bool read_loads() {
    if (!records(d_.loads, kMinLoadRecordBytes)) return false;
    for (ExeLoadRecord& load : d_.loads) {
      load.code = r_.i32();
      const int32_t h = r_.i32();
      if (!list(load.curve_times, h) || !list(load.curve_values, h)) return false;
      load.point_count = r_.i32();
      const int64_t l = load.point_count;
      // Only code 3 has a case pair, which sits between the point count and the point nodes. This
      // read must come before the nodes.
      if (load.code == 3) r_.i32s(load.case_pair, 2);
      if (!list(load.point_nodes, l)) return false;
      // Codes 0 and 1 read one list per component, code 2 reads one float, and code 3 reads one
      // value per point. Any other code fails the whole read.
      switch (load.code) {
        case 0:
        case 1:
          for (auto& component : load.components)
            if (!list(component, l)) return false;
          break;
        case 2: load.value = r_.f32(); break;
        case 3:
          if (!list(load.point_values, l)) return false;
          break;
        default: return false;
      }
    }
    return r_.ok();
  }

  bool read_groups() {
    if (!records(d_.groups, kMinGroupBytes)) return false;
    for (ExeGroupRecord& group : d_.groups) {
      // The node count is read as the argument and sizes the node list, and the six options follow
      // it.
      if (!list(group.nodes, r_.i32())) return false;
      r_.i32s(group.options, 6);
    }
    return r_.ok();
  }

  bool read_extras() {
    if (!records(d_.extras, kMinExtraBytes)) return false;
    for (ExeExtraRecord& extra : d_.extras) {
      extra.sequence = r_.i32();
      extra.count_a = r_.i32();
      extra.count_b = r_.i32();
      r_.f32s(extra.vector, 3);
      if (!list(extra.list_a, extra.count_a)) return false;
      // list_b is present only when count_b is positive, while list_a is read even when its count
      // is zero.
      if (extra.count_b > 0 && !list(extra.list_b, extra.count_b)) return false;
    }
    return r_.ok();
  }

  bool read_surfaces() {
    d_.surface_flag = r_.i32();
    // A flag other than 1 ends the file with no surface data. Returning r_.ok() still fails a flag
    // that could not be read.
    if (!r_.ok() || d_.surface_flag != 1) return r_.ok();
    const int32_t items = r_.i32();
    if (items > 0 && !list(d_.pair_items, 2 * int64_t{items})) return false;
    if (!records(d_.surfaces, kMinSurfaceBytes)) return false;
    for (ExeSurfaceRecord& surface : d_.surfaces) {
      surface.number = r_.i32();
      if (!list(surface.triangles, 3 * int64_t{r_.i32()})) return false;
    }
    const int32_t pairs = r_.i32();
    if (!list(d_.pair_numbers, 2 * int64_t{pairs})) return false;
    // The two property lists appear only when the pair count is positive.
    return pairs <= 0 || (list(d_.pair_prop_a, pairs) && list(d_.pair_prop_b, pairs));
  }

  // Sizes and reads `count` items.
  template <typename T>
  bool list(std::vector<T>& v, int64_t count) {
    // The fits check comes before the resize, so a corrupt count fails here instead of allocating.
    if (!r_.fits(count, sizeof(T))) return false;
    v.resize(static_cast<std::size_t>(count));
    read_items(r_, v.data(), v.size());
    return r_.ok();
  }

  // Reads a record count and sizes `v` for it.
  template <typename T>
  bool records(std::vector<T>& v, int64_t min_bytes) {
    const int32_t count = r_.i32();
    if (!r_.fits(count, min_bytes)) return false;
    // Only the records' count is set here; the caller then fills each record.
    v.resize(static_cast<std::size_t>(count));
    return true;
  }

  BinaryReader& r_;
  ExeData& d_;
};

}  // namespace

int read_exe_file(const std::string& path, ExeData& data) {
  // Freeing first means a failed read always leaves the data empty.
  free_exe_data(data);
  BinaryReader file(resolve_path(path));
  // Result 0 means the file could not be opened, and -1 means it could not be parsed.
  if (!file.is_open()) return 0;
  bool ok = false;
  try {
    // bad_alloc can arise from any resize and counts as a failed read.
    ok = ExeReader(file, data).read();
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (ok) return 1;
  free_exe_data(data);
  set_last_error("cannot read the solver input " + path);
  return -1;
}

// Assigning a default-constructed ExeData drops every vector along with its storage.
void free_exe_data(ExeData& data) { data = ExeData{}; }

}  // namespace qv
