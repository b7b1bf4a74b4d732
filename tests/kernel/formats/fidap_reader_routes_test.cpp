// The reader against a plain line-by-line reading of the same rules (one
// line at a time through LineReader, nothing side by side), on generated
// files: several groups of every kind, section and entity lines, shuffled
// and repeated node lines, CR LF ends, and broken lines, numbers and cuts.
#include "kernel/formats/fidap_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/formats/c_format.h"
#include "kernel/mesh/tetra_faces.h"
#include "platform/files/files.h"
#include "platform/files/line_reader.h"
#include "support/fidap_cube.h"
#include "support/temp_folder.h"
#include "support/work_threads.h"

namespace qv {
namespace {

using Mesh = test::FidapResult;
using test::fidap_group_line;
using test::fidap_header;

// The plain reading: every step as the file format's rules state it.
int plain_read(const std::string& path, Mesh& m) {
  LineReader in(path);
  if (!in.is_open()) return 0;
  const int64_t bytes = file_status(path)->size;
  std::string_view line;
  auto next = [&] { return in.next(line); };
  auto skip_to = [&](std::string_view prefix) {
    while (next())
      if (line.substr(0, prefix.size()) == prefix) return true;
    return false;
  };
  if (!next() || line.substr(0, 8) != "** FIDAP") return -1;
  for (int k = 0; k < 5; ++k)
    if (!next()) return -1;
  int32_t nodes = 0, elements = 0, groups = 0, dimension = 0;
  LineScanner counts(line);
  if (!counts.integer(nodes) || !counts.integer(elements) || !counts.integer(groups) || !counts.integer(dimension))
    return -1;
  if (nodes < 1 || elements < 1 || groups < 1 || dimension != 3 || nodes > bytes / 8) return -1;
  std::vector<Point3fData> coordinates(nodes, Point3fData{0, 0, 0});
  if (!skip_to("NODAL COORDINATES")) return -1;
  for (int32_t k = 0; k < nodes; ++k) {
    if (!next()) return -1;
    LineScanner scan(line);
    int32_t n = 0;
    Point3fData p{};
    if (!scan.integer(n) || !scan.real(p.x) || !scan.real(p.y) || !scan.real(p.z) || n < 1 || n > nodes) return -1;
    coordinates[n - 1] = p;
  }
  if (!skip_to("ELEMENT GROUPS")) return -1;
  std::vector<int32_t> tetras, regions;
  int32_t region_count = 0;
  auto column = [&](std::size_t at, int32_t& v) { return line.size() > at && LineScanner(line.substr(at)).integer(v); };
  for (int32_t g = 0; g < groups; ++g) {
    int32_t count = 0, per_element = 0, geometry = 0;
    if (!skip_to("GROUP:") || !column(25, count) || !column(45, per_element) || !column(76, geometry) || count < 0)
      return -1;
    if (!next()) return -1;
    const bool used = geometry == 5 && per_element == 4 && count > 0;
    if (used && static_cast<int64_t>(tetras.size() / 4) + count > elements) return -1;
    std::vector<int32_t> group;
    for (int32_t k = 0; k < count; ++k) {
      if (!next()) return -1;
      if (!used) continue;
      LineScanner scan(line);
      int32_t number = 0, p[4];
      if (!scan.integer(number)) return -1;
      for (int32_t& node : p)
        if (!scan.integer(node) || node < 1 || node > nodes) return -1;
      group.insert(group.end(), {p[3] - 1, p[2] - 1, p[0] - 1, p[1] - 1});
    }
    if (!used) continue;
    int32_t components = 0;
    std::vector<int32_t> regrouped, component;
    if (split_tetra_components(count, group.data(), components, regrouped, component) != 1) return -1;
    tetras.insert(tetras.end(), regrouped.begin(), regrouped.end());
    for (int32_t c : component) regions.push_back(c + region_count);
    region_count += components;
  }
  if (tetras.empty()) return -1;
  std::vector<int64_t> size(region_count, 0);
  for (int32_t r : regions) ++size[r];
  std::vector<int32_t> order(region_count), renumber(region_count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return size[a] > size[b]; });
  for (int32_t k = 0; k < region_count; ++k) renumber[order[k]] = k;
  for (int32_t& r : regions) r = renumber[r];
  m.nodes = nodes;
  m.tetras = static_cast<int32_t>(regions.size());
  m.regions = region_count;
  m.coordinates = std::move(coordinates);
  m.tetra_list = std::move(tetras);
  m.region_of = std::move(regions);
  return 1;
}

void expect_same(const Mesh& got, const Mesh& want) {
  ASSERT_EQ(got.result, want.result);
  ASSERT_EQ(got.nodes, want.nodes);
  ASSERT_EQ(got.tetras, want.tetras);
  ASSERT_EQ(got.regions, want.regions);
  ASSERT_EQ(got.coordinates.size(), want.coordinates.size());
  // Bytes compared: a NaN coordinate equals nothing, not even itself.
  if (!got.coordinates.empty()) {
    ASSERT_EQ(
        std::memcmp(got.coordinates.data(), want.coordinates.data(), got.coordinates.size() * sizeof(Point3fData)), 0);
  }
  ASSERT_EQ(got.tetra_list, want.tetra_list);
  ASSERT_EQ(got.region_of, want.region_of);
}

// A file of `n`^3 cube cells cut into 2 to 4 element groups (some not
// tetra groups), its node lines shuffled, with random damage when `damage`.
std::string generated_file(std::mt19937& rng, int n, bool damage) {
  const int side = n + 1;
  const int nodes = side * side * side;
  std::vector<std::string> node_text(nodes);
  for (int k = 0; k < nodes; ++k)
    node_text[k] = std::to_string(k + 1) + " " + std::to_string(k % side) + ".5 " +
                   std::to_string(rng() % 100) + "e-2 -" + std::to_string(k / side) + "\n";
  std::shuffle(node_text.begin(), node_text.end(), rng);
  if (rng() % 2 == 0)  // one node twice (at two other places), one missing
    node_text[rng() % nodes] = std::to_string(1 + rng() % nodes) + " 9.25 9.5 9.75\n";

  const int groups = 2 + static_cast<int>(rng() % 3);
  std::string elements = "ELEMENT GROUPS\n";
  long element = 1, tetras = 0;
  for (int g = 0; g < groups; ++g) {
    const long x0 = n * g / groups, x1 = n * (g + 1) / groups;
    const int kind = static_cast<int>(rng() % 4);  // 0, 1: tetras; 2: triangles; 3: tetras, wrong geometry
    std::string lines;
    long count = 0;
    test::for_each_cube_tetra(n, x0, x1, [&](long a, long b, long c, long d) {
      if (kind == 0 && rng() % 9 == 0) return;  // holes: more regions
      ++count;
      lines += std::to_string(element++) + " " + std::to_string(a + 1) + " " + std::to_string(b + 1);
      if (kind != 2) lines += " " + std::to_string(c + 1) + " " + std::to_string(d + 1);
      lines += rng() % 5 == 0 ? "\r\n" : "\n";
    });
    if (kind != 2) tetras += count;
    elements += "junk before the group\n" + fidap_group_line(g + 1, count, kind == 2 ? 3 : 4, kind == 3 ? 4 : 5) +
                "\nENTITY NAME:   part\n" + lines;
  }
  std::string text = fidap_header(nodes, tetras + static_cast<long>(rng() % 3), groups) + "NODAL COORDINATES\n";
  for (const std::string& line : node_text) text += line;
  text += elements;
  if (!damage) return text;
  switch (rng() % 5) {
    case 0: {  // a character changed
      text[rng() % text.size()] = "x -9\n\r0+."[rng() % 10];
      break;
    }
    case 1:  // cut short
      text.resize(rng() % text.size());
      break;
    case 2: {  // a line dropped
      const std::size_t at = text.find('\n', rng() % text.size());
      if (at != std::string::npos) text.erase(at, text.find('\n', at + 1) - at);
      break;
    }
    case 3: {  // a node number one past the last
      const std::string from = " " + std::to_string(1 + rng() % nodes) + " ";
      const std::size_t at = text.find(from, text.find("ELEMENT GROUPS"));
      if (at != std::string::npos) text.replace(at, from.size(), " " + std::to_string(nodes + 1) + " ");
      break;
    }
    default:  // a larger group count than there are groups
      text.replace(text.find(" " + std::to_string(groups) + " 3 3\n"), 2 + std::to_string(groups).size(),
                   " " + std::to_string(groups + 1) + " ");
      break;
  }
  return text;
}

TEST(FidapReaderRoutes, GeneratedFilesReadAsLineByLine) {
  std::mt19937 rng(8);
  test::TempFolder dir;
  int read = 0, refused = 0;
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const std::string path = dir.write("m.fdneut", generated_file(rng, 2 + round % 5, round % 2 == 1));
    Mesh plain;
    plain.result = plain_read(path, plain);
    const Mesh got = test::read_fidap(path);
    expect_same(got, plain);
    (got.result == 1 ? read : refused) += 1;
  }
  // Both kinds of outcome were compared.
  EXPECT_GT(read, 40);
  EXPECT_GT(refused, 20);
}

// A file long enough for its lines to be parsed in pieces side by side
// gives the same mesh on one thread and on several.
TEST(FidapReaderRoutes, LongFilesReadAlikeOnAnyThreadCount) {
  std::mt19937 rng(9);
  test::TempFolder dir;
  for (bool damage : {false, true}) {
    const std::string path = dir.write("m.fdneut", generated_file(rng, 16, damage));
    Mesh plain;
    {
      test::WorkThreads one(1);
      plain.result = plain_read(path, plain);
    }
    for (int threads : {1, 3, 8}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, damage " << damage);
      test::WorkThreads use(threads);
      expect_same(test::read_fidap(path), plain);
    }
  }
}

}  // namespace
}  // namespace qv
