// A FIDAP neutral file of the cube of tetra_cube.h, as one region or, with
// `two_regions`, as two element groups split at x = 1/2 (n even), and the
// reader's outputs in one record. Shared by the tests and the benchmark.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/formats/fidap_reader.h"
#include "tetra_cube.h"

namespace qv::test {

// What read_fidap_file gives: its result and its outputs.
struct FidapResult {
  int result = 0;
  int32_t nodes = 0, tetras = 0, regions = 0;
  std::vector<Point3fData> coordinates;
  std::vector<int32_t> tetra_list, region_of;
};

inline FidapResult read_fidap(const std::string& path) {
  FidapResult r;
  r.result = read_fidap_file(path, r.nodes, r.tetras, r.regions, r.coordinates, r.tetra_list, r.region_of);
  return r;
}

// The GROUP line with its three numbers at the columns the format fixes.
inline std::string fidap_group_line(int group, long elements, int nodes, int geometry) {
  std::string line(84, ' ');
  auto put = [&](std::size_t column, const std::string& text) { line.replace(column, text.size(), text); };
  put(0, "GROUP:");
  put(7, std::to_string(group));
  put(15, "ELEMENTS:");
  put(25, std::to_string(elements));
  put(36, "NODES:");
  put(45, std::to_string(nodes));
  put(66, "GEOMETRY:");
  put(76, std::to_string(geometry));
  put(79, "TYPE: 1");
  return line;
}

inline std::string fidap_header(long nodes, long elements, int groups) {
  return "** FIDAP NEUTRAL FILE\nunit cube\nVERSION    8.60\n01 Jan 2026\n"
         "    NO. OF NODES    NO. ELEMENTS NO. ELT GROUPS          NDFCD          NDFVL\n" +
         std::to_string(nodes) + " " + std::to_string(elements) + " " + std::to_string(groups) +
         " 3 3\n";
}

inline void write_fidap_cube(std::FILE* out, int n, bool two_regions) {
  const long side = n + 1;
  const long nodes = side * side * side;
  const long tetras = 6L * n * n * n;
  std::fputs(fidap_header(nodes, tetras, two_regions ? 2 : 1).c_str(), out);
  std::fputs("NODAL COORDINATES\n", out);
  auto id = [&](long x, long y, long z) { return 1 + x + side * (y + side * z); };
  for (long z = 0; z <= n; ++z)
    for (long y = 0; y <= n; ++y)
      for (long x = 0; x <= n; ++x)
        std::fprintf(out, "%ld %.9e %.9e %.9e\n", id(x, y, z), double(x) / n, double(y) / n,
                     double(z) / n);
  std::fputs("ELEMENT GROUPS\n", out);
  long element = 1;
  for (int g = 0; g < (two_regions ? 2 : 1); ++g) {
    const long x0 = two_regions ? g * (n / 2) : 0;
    const long x1 = two_regions ? x0 + n / 2 : n;
    std::fprintf(out, "%s\nENTITY NAME:   fluid\n",
                 fidap_group_line(g + 1, 6L * (x1 - x0) * n * n, 4, 5).c_str());
    for_each_cube_tetra(n, x0, x1, [&](long a, long b, long c, long d) {
      std::fprintf(out, "%ld %ld %ld %ld %ld\n", element++, a + 1, b + 1, c + 1, d + 1);
    });
  }
}

}  // namespace qv::test
