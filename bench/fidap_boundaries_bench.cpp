// Reads a generated cube of 6 n^3 tetrahedra from a FIDAP neutral file and
// extracts its region boundaries (read_fidap_file + extract_region_boundaries,
// as the ICEM route's mesh import calls them), timed beside its peer in the
// same run: a plain parse of the same file, every node and element line
// scanned into arrays with the same line reader and number scanner and
// nothing else. The ratio of the totals is printed; target at most 2.
// Run: fidap_boundaries_bench [--rounds N] [n ...] (default n 100, 3 rounds),
// each size as one region and as two.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/support/fidap_cube.h"
#include "bench_clock.h"
#include "kernel/formats/c_format.h"
#include "kernel/formats/fidap_reader.h"
#include "kernel/mesh/region_boundaries.h"
#include "platform/files/line_reader.h"

namespace {

using qv::bench::Clock;
using qv::bench::seconds_since;
using qv::bench::peak_megabytes;

// The peer: the counts line, then every node line as "%d %e %e %e" and every
// element line as five integers, into arrays sized by the counts.
bool plain_parse(const std::string& path) {
  qv::LineReader in(path);
  std::string_view line;
  for (int k = 0; k < 6; ++k)
    if (!in.next(line)) return false;
  int32_t nodes = 0, elements = 0;
  qv::LineScanner counts(line);
  if (!counts.integer(nodes) || !counts.integer(elements)) return false;
  std::vector<qv::Point3fData> coordinates(nodes);
  std::vector<int32_t> tetras(4 * static_cast<std::size_t>(elements));
  std::size_t next_tetra = 0;
  while (in.next(line) && line != "NODAL COORDINATES") {
  }
  for (int32_t k = 0; k < nodes && in.next(line); ++k) {
    qv::LineScanner scan(line);
    int32_t n = 0;
    qv::Point3fData p{};
    if (!scan.integer(n) || !scan.real(p.x) || !scan.real(p.y) || !scan.real(p.z) || n < 1 || n > nodes) return false;
    coordinates[n - 1] = p;
  }
  while (in.next(line)) {
    qv::LineScanner scan(line);
    int32_t v[5];
    bool element = true;
    for (int32_t& x : v) element = element && scan.integer(x);
    if (!element || next_tetra + 4 > tetras.size()) continue;  // a section or group line
    std::memcpy(&tetras[next_tetra], v + 1, 4 * sizeof(int32_t));
    next_tetra += 4;
  }
  return next_tetra == tetras.size();
}

void run(int n, bool two_regions, int rounds) {
  const std::string path = "/tmp/qv_bench_cube_" + std::to_string(n) + ".fdneut";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  qv::test::write_fidap_cube(out, n, two_regions);
  std::fclose(out);
  std::printf("n=%d, %s (%ld tetrahedra)\n", n, two_regions ? "two regions" : "one region", 6L * n * n * n);

  double ours_total = 0, peer_total = 0;
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    int32_t nodes = 0, tetras = 0, regions = 0;
    std::vector<qv::Point3fData> coordinates;
    std::vector<int32_t> tetra_list, region_of;
    const int read = qv::read_fidap_file(path, nodes, tetras, regions, coordinates, tetra_list, region_of);
    const double read_time = seconds_since(start);
    int32_t triangles = 0, pairs = 0;
    std::vector<int32_t> renumbered, triangle_list, triangle_pairs, distinct;
    const int extracted = qv::extract_region_boundaries(nodes, tetras, tetra_list.data(), region_of.data(),
                                                        coordinates.data(), triangles, pairs, renumbered,
                                                        triangle_list, triangle_pairs, distinct);
    const double ours = seconds_since(start);
    start = Clock::now();
    const bool parsed = plain_parse(path);
    const double peer = seconds_since(start);
    std::printf("  round %d: read %.2f s (%d, %d regions) + boundaries %.2f s (%d, %d triangles) = %.2f s;"
                " plain parse %.2f s%s\n",
                round + 1, read_time, read, regions, ours - read_time, extracted, triangles, ours, peer,
                parsed ? "" : " (failed)");
    ours_total += ours;
    peer_total += peer;
  }
  std::printf("  ratio to the plain parse %.2f (target 2); peak %ld MB\n", ours_total / peer_total, peak_megabytes());
  std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  int rounds = 3;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--rounds") == 0 && k + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++k]));
    else
      sizes.push_back(std::atoi(argv[k]));
  }
  if (sizes.empty()) sizes = {100};
  for (int n : sizes)
    for (bool two : {false, true}) run(n, two, rounds);
  return 0;
}
