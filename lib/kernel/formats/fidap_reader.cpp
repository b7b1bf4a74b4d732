#include "kernel/formats/fidap_reader.h"

#include <algorithm>
#include <functional>
#include <new>
#include <numeric>
#include <string_view>

#include "kernel/formats/c_format.h"
#include "kernel/mesh/tetra_faces.h"
#include "platform/files/files.h"
#include "platform/files/line_blocks.h"
#include "platform/last_error.h"
#include "platform/memory/large_arrays.h"

namespace qv {
namespace {

// Columns of the numbers on a GROUP line.
constexpr std::size_t kElementCountColumn = 25;
constexpr std::size_t kNodesPerElementColumn = 45;
constexpr std::size_t kGeometryColumn = 76;
constexpr int32_t kTetraGeometry = 5;
// The shortest node line ("1 0 0 0" and its end): a node count needing more
// bytes than the file has cannot be true, and must not size an allocation.
constexpr int64_t kMinNodeLineBytes = 8;
// The shortest element line ("1 1 1 1 1" and its end): the room reserved
// for a group's tetras never exceeds what the file can hold.
constexpr int64_t kMinElementLineBytes = 10;

// Appends `items` to `to`; when `to` has no room for them, it first moves
// to a block of room for `room` items (or just enough, if more) advised
// huge pages, so that later groups append without a further move.
void append_large(std::vector<int32_t>& to, const std::vector<int32_t>& items, std::size_t room) {
  if (to.capacity() - to.size() < items.size()) {
    std::vector<int32_t> larger;
    reserve_large(larger, std::max(room, to.size() + items.size()));
    larger.assign(to.begin(), to.end());
    to = std::move(larger);
  }
  to.insert(to.end(), items.begin(), items.end());
}

bool starts_with(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// The parsed file, filled step by step.
struct FidapMesh {
  int32_t element_count = 0;
  int64_t element_lines = 0;  // the most element lines the file can hold
  std::vector<Point3fData> coordinates;
  std::vector<int32_t> tetras;
  std::vector<int32_t> regions;
  int32_t region_count = 0;

  // The most tetras the used groups can still bring: the counts line's
  // element count, or fewer when the file cannot hold that many lines.
  std::size_t element_room() const { return static_cast<std::size_t>(std::min<int64_t>(element_count, element_lines)); }
};

// Reads lines until one begins with `prefix`; false at the end of the file.
bool skip_to(LineBlockReader& in, std::string_view& line, std::string_view prefix) {
  while (in.next(line))
    if (starts_with(line, prefix)) return true;
  return false;
}

bool skip_lines(LineBlockReader& in, std::string_view& line, int64_t count) {
  for (int64_t k = 0; k < count; ++k)
    if (!in.next(line)) return false;
  return true;
}

// "%d" read from a fixed column of a GROUP line.
bool column_integer(std::string_view line, std::size_t column, int32_t& value) {
  if (line.size() <= column) return false;
  return LineScanner(line.substr(column)).integer(value);
}

// The next `count` lines, block by block, each block's lines parsed side by
// side: parse(k, line) for line k of the lines. False when the file ends
// first or any line does not parse.
bool parse_next_lines(LineBlockReader& in, int64_t count,
                      const std::function<bool(int64_t line_index, std::string_view line)>& parse) {
  for (int64_t done = 0; done < count;) {
    std::string_view block;
    const int64_t lines = in.next_lines(count - done, block);
    if (lines == 0) return false;
    if (!parse_lines_side_by_side(block, [&](int64_t k, std::string_view line) { return parse(done + k, line); }))
      return false;
    done += lines;
  }
  return true;
}

// The node lines, parsed side by side; then their points stored in file
// order, so that of two lines for one node the later one counts.
bool read_nodes(LineBlockReader& in, int32_t node_count, FidapMesh& mesh) {
  UnsetVector<int32_t> numbers(static_cast<std::size_t>(node_count));
  UnsetVector<Point3fData> points(static_cast<std::size_t>(node_count));
  const bool parsed = parse_next_lines(in, node_count, [&](int64_t k, std::string_view line) {
    LineScanner scan(line);
    int32_t n = 0;
    Point3fData p{};
    if (!scan.integer(n) || !scan.real(p.x) || !scan.real(p.y) || !scan.real(p.z)) return false;
    if (n < 1 || n > node_count) return false;
    numbers[k] = n;
    points[k] = p;
    return true;
  });
  if (!parsed) return false;
  for (int32_t k = 0; k < node_count; ++k) mesh.coordinates[numbers[k] - 1] = points[k];
  return true;
}

// One used group: its element lines, split into face-connected regions and
// appended to the mesh.
bool read_tetra_group(LineBlockReader& in, int32_t count, int32_t node_count, FidapMesh& mesh) {
  if (static_cast<int64_t>(mesh.tetras.size() / 4) + count > mesh.element_count) return false;
  // Room for as many element lines as the file can hold (a header and the
  // node lines come before them, so no line that parses finds it full).
  UnsetVector<int32_t> group(4 * static_cast<std::size_t>(std::min<int64_t>(count, mesh.element_lines)));
  const bool parsed = parse_next_lines(in, count, [&](int64_t k, std::string_view line) {
    LineScanner scan(line);
    int32_t element = 0;
    int32_t p[4];
    if (!scan.integer(element)) return false;
    for (int32_t& node : p) {
      if (!scan.integer(node) || node < 1 || node > node_count) return false;
    }
    if (4 * static_cast<std::size_t>(k) + 4 > group.size()) return false;
    // Stored fourth node first, then the third, the first and the second.
    int32_t* tetra = group.data() + 4 * k;
    tetra[0] = p[3] - 1;
    tetra[1] = p[2] - 1;
    tetra[2] = p[0] - 1;
    tetra[3] = p[1] - 1;
    return true;
  });
  if (!parsed) return false;
  int32_t components = 0;
  std::vector<int32_t> regrouped, component;
  if (split_tetra_components(count, group.data(), components, regrouped, component) != 1)
    return false;
  group = {};
  for (int32_t& c : component) c += mesh.region_count;
  if (mesh.tetras.empty()) {  // the first used group: taken over, not copied
    mesh.tetras = std::move(regrouped);
    mesh.regions = std::move(component);
  } else {
    append_large(mesh.tetras, regrouped, 4 * mesh.element_room());
    append_large(mesh.regions, component, mesh.element_room());
  }
  mesh.region_count += components;
  return true;
}

// New region numbers by size: 0 the region with most tetras; equal sizes
// keep the lower old number first.
void renumber_regions_by_size(FidapMesh& mesh) {
  std::vector<int64_t> size(mesh.region_count, 0);
  for (int32_t r : mesh.regions) ++size[r];
  std::vector<int32_t> order(mesh.region_count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return size[a] > size[b]; });
  std::vector<int32_t> new_number(mesh.region_count);
  for (int32_t k = 0; k < mesh.region_count; ++k) new_number[order[k]] = k;
  for (int32_t& r : mesh.regions) r = new_number[r];
}

int read_fidap(LineBlockReader& in, int64_t file_bytes, int32_t& node_count, FidapMesh& mesh) {
  std::string_view line;
  if (!in.next(line) || !starts_with(line, "** FIDAP")) return -1;
  if (!skip_lines(in, line, 4) || !in.next(line)) return -1;
  int32_t group_count = 0;
  int32_t dimension = 0;
  LineScanner counts(line);
  if (!counts.integer(node_count) || !counts.integer(mesh.element_count) ||
      !counts.integer(group_count) || !counts.integer(dimension))
    return -1;
  if (node_count < 1 || mesh.element_count < 1 || group_count < 1 || dimension != 3) return -1;
  if (node_count > file_bytes / kMinNodeLineBytes) return -1;
  resize_large(mesh.coordinates, static_cast<std::size_t>(node_count));  // unlisted nodes stay at 0, 0, 0
  mesh.element_lines = file_bytes / kMinElementLineBytes;

  if (!skip_to(in, line, "NODAL COORDINATES") || !read_nodes(in, node_count, mesh)) return -1;
  if (!skip_to(in, line, "ELEMENT GROUPS")) return -1;
  for (int32_t g = 0; g < group_count; ++g) {
    if (!skip_to(in, line, "GROUP:")) return -1;
    int32_t elements = 0, nodes_per_element = 0, geometry = 0;
    if (!column_integer(line, kElementCountColumn, elements) ||
        !column_integer(line, kNodesPerElementColumn, nodes_per_element) ||
        !column_integer(line, kGeometryColumn, geometry) || elements < 0)
      return -1;
    if (!skip_lines(in, line, 1)) return -1;
    if (geometry == kTetraGeometry && nodes_per_element == 4 && elements > 0) {
      if (!read_tetra_group(in, elements, node_count, mesh)) return -1;
    } else if (!skip_lines(in, line, elements)) {
      return -1;
    }
  }
  if (mesh.tetras.empty()) return -1;
  renumber_regions_by_size(mesh);
  return 1;
}

}  // namespace

int read_fidap_file(const std::string& path, int32_t& node_count, int32_t& tetra_count,
                    int32_t& region_count, std::vector<Point3fData>& coordinates,
                    std::vector<int32_t>& tetras, std::vector<int32_t>& regions) {
  node_count = tetra_count = region_count = 0;
  coordinates.clear();
  tetras.clear();
  regions.clear();
  LineBlockReader in(path);
  if (!in.is_open()) return 0;
  auto status = file_status(path);
  FidapMesh mesh;
  int32_t nodes = 0;
  int result = -1;
  try {
    result = status ? read_fidap(in, status->size, nodes, mesh) : -1;
  } catch (const std::bad_alloc&) {
    result = -1;
  }
  // A read error makes the file one that could not be read, not a bad one.
  if (in.failed()) return 0;
  if (result != 1) {
    set_last_error("not a readable FIDAP neutral file: " + path);
    return -1;
  }
  node_count = nodes;
  tetra_count = static_cast<int32_t>(mesh.tetras.size() / 4);
  region_count = mesh.region_count;
  coordinates = std::move(mesh.coordinates);
  tetras = std::move(mesh.tetras);
  regions = std::move(mesh.regions);
  return 1;
}

}  // namespace qv
