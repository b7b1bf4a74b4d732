// Reads a generated cube of 6 n^3 tetrahedra from a FIDAP neutral file and
// extracts its region boundaries, printing the time of each stage and the
// peak memory. Run: fidap_boundaries_bench [n ...] (default 50 100); doubling
// n should cost about 8x (the mesh grows 8x), never more.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/formats/fidap_reader.h"
#include "kernel/mesh/region_boundaries.h"
#include "../tests/support/fidap_cube.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peak_megabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

void run(int n, bool two_regions) {
  const std::string path = "/tmp/qv_bench_cube_" + std::to_string(n) + ".fdneut";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  qv::test::write_fidap_cube(out, n, two_regions);
  std::fclose(out);

  auto start = std::chrono::steady_clock::now();
  int32_t nodes = 0, tetras = 0, regions = 0;
  std::vector<qv::Point3fData> coordinates;
  std::vector<int32_t> tetra_list, region_of;
  int read = qv::read_fidap_file(path, nodes, tetras, regions, coordinates, tetra_list, region_of);
  double read_time = seconds_since(start);

  start = std::chrono::steady_clock::now();
  int32_t triangles = 0, pairs = 0;
  std::vector<int32_t> renumbered, triangle_list, triangle_pairs, distinct;
  int extracted = qv::extract_region_boundaries(nodes, tetras, tetra_list.data(), region_of.data(),
                                                coordinates.data(), triangles, pairs, renumbered,
                                                triangle_list, triangle_pairs, distinct);
  double extract_time = seconds_since(start);
  std::remove(path.c_str());
  std::printf("n=%d regions=%d tetras=%d read=%d %.2fs boundaries=%d %.2fs triangles=%d peak=%ldMB\n", n,
              regions, tetras, read, read_time, extracted, extract_time, triangles, peak_megabytes());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int k = 1; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
  if (sizes.empty()) sizes = {50, 100};
  for (int n : sizes)
    for (bool two : {false, true}) run(n, two);
  return 0;
}
