// Builds the analysis model of a grouped cube of 6 n^3 tetrahedra and cuts
// its iso-surface of a sphere, timing both at each size (best of a few
// runs) and printing each size's time against the first size's as the
// ratio. The cube's two
// halves (x below and above 1/2) are materials 1 and 2, with their
// interface as a two-sided face group, the nodes where the halves meet on
// the outer surface as a node group and the bottom face of the first half
// as a one-sided face group. Run: model_builder_bench [n ...] (default 50
// 100); doubling n makes the mesh 8x larger and should cost about 8x,
// never more.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kernel/mesh/iso_surface.h"
#include "kernel/mesh/model_builder.h"
#include "kernel/mesh/tetra_faces.h"
#include "../tests/support/tetra_cube.h"
#include "bench_clock.h"

namespace {

using qv::bench::Clock;
using qv::bench::seconds_since;
using qv::bench::peak_megabytes;

qv::GroupedMeshData grouped_cube(int n) {
  qv::GroupedMeshData mesh;
  mesh.nodes = qv::test::tetra_cube_nodes(n);
  mesh.tetras = qv::test::tetra_cube_tetras(n);
  mesh.node_count = static_cast<int32_t>(mesh.nodes.size());
  mesh.tetra_count = static_cast<int32_t>(mesh.tetras.size() / 4);
  auto low_half = [&](int32_t node) { return mesh.nodes[node].x < 0.5f; };
  for (int32_t t = 0; t < mesh.tetra_count; ++t) {
    bool low = true;
    for (int k = 0; k < 4; ++k) low = low && (low_half(mesh.tetras[4 * t + k]) || mesh.nodes[mesh.tetras[4 * t + k]].x == 0.5f);
    mesh.tetra_properties.push_back(low ? 0 : 1);
  }
  mesh.material_table = {1, 2};
  int32_t count = 0;
  std::vector<int32_t> triangles, pairs;
  qv::extract_group_boundaries(mesh.tetra_count, mesh.tetras.data(), mesh.tetra_properties.data(), count,
                               triangles, pairs);
  qv::MeshGroupSlot& interface = mesh.groups[0];
  interface.kind = qv::kTwoSidedFaceGroup;
  interface.values[0] = 1;
  interface.values[1] = 2;
  qv::MeshGroupSlot& seam = mesh.groups[1];
  seam.kind = qv::kNodeGroup;
  seam.values[0] = 1;
  qv::MeshGroupSlot& bottom = mesh.groups[2];
  bottom.kind = qv::kOneSidedFaceGroup;
  bottom.values[0] = 1;
  std::vector<uint8_t> on_seam(mesh.nodes.size(), 0), on_bottom(mesh.nodes.size(), 0);
  for (int32_t t = 0; t < count; ++t) {
    const int32_t* corner = &triangles[3 * t];
    if (pairs[2 * t + 1] >= 0) {  // an interface face, seen from one side
      std::vector<int32_t>& side = pairs[2 * t] == 0 ? interface.first : interface.second;
      side.insert(side.end(), corner, corner + 3);
      continue;
    }
    mesh.triangles.insert(mesh.triangles.end(), corner, corner + 3);
    mesh.triangle_properties.insert(mesh.triangle_properties.end(), {pairs[2 * t], 9});
    for (int k = 0; k < 3; ++k)
      if (mesh.nodes[corner[k]].x == 0.5f) on_seam[corner[k]] = 1;
    bool flat = true;
    for (int k = 0; k < 3; ++k) flat = flat && mesh.nodes[corner[k]].z == 0;
    if (flat && pairs[2 * t] == 0) {
      bottom.second.insert(bottom.second.end(), corner, corner + 3);
      for (int k = 0; k < 3; ++k) on_bottom[corner[k]] = 1;
    }
  }
  for (int32_t node = 0; node < mesh.node_count; ++node) {
    if (on_seam[node]) seam.first.push_back(node);
    if (on_bottom[node]) bottom.first.push_back(node);
  }
  interface.counts[0] = static_cast<int32_t>(interface.first.size() / 3);
  interface.counts[1] = static_cast<int32_t>(interface.second.size() / 3);
  seam.counts[0] = static_cast<int32_t>(seam.first.size());
  bottom.counts[0] = static_cast<int32_t>(bottom.first.size());
  bottom.counts[1] = static_cast<int32_t>(bottom.second.size() / 3);
  mesh.triangle_count = static_cast<int32_t>(mesh.triangles.size() / 3);
  mesh.side_rules = {0, 9, 1, 1, 9, 1};
  mesh.side_rule_count = 2;
  mesh.group_count = 3;
  return mesh;
}

// Timed calls of step(), each after an untimed prepare(): the first
// (cold: its memory is fresh from the system, page faults included) and the
// best of the rest (warm: the memory of the earlier rounds reused).
struct Times {
  double cold = 0;
  double warm = 1e30;
};

template <typename Prepare, typename Step>
Times time_rounds(int rounds, Prepare prepare, Step step) {
  Times times;
  for (int r = 0; r < rounds; ++r) {
    prepare();
    const auto start = Clock::now();
    step();
    const double seconds = seconds_since(start);
    if (r == 0) times.cold = seconds;
    else times.warm = std::min(times.warm, seconds);
  }
  return times;
}

struct Timing {
  Times build, iso;
};

Timing run(int n) {
  const qv::GroupedMeshData input = grouped_cube(n);
  qv::GroupedMeshData mesh;
  qv::MeshModelData model;
  qv::GroupCountData counts;
  int built = 0;
  Timing timing;
  timing.build = time_rounds(6, [&] { mesh = input; }, [&] { built = qv::build_mesh_model(mesh, model, counts); });

  std::vector<float> distance;
  for (const qv::Point3fData& p : model.nodes)
    distance.push_back(std::sqrt((p.x - 0.5f) * (p.x - 0.5f) + (p.y - 0.5f) * (p.y - 0.5f) + (p.z - 0.5f) * (p.z - 0.5f)));
  const float radius = 0.35f;
  qv::IsoSurfaceData surface;
  int cut = 0;
  timing.iso = time_rounds(11, [] {}, [&] { cut = qv::extract_iso_surface(model, nullptr, distance.data(), &radius, surface); });
  std::printf("n=%d tetras=%d nodes=%d->%d build=%d cold %.3fs warm %.3fs (split pairs=%d, one-sided nodes=%d) "
              "iso=%d cold %.3fs warm %.3fs (triangles=%d quads=%d) peak=%ldMB\n",
              n, model.tetra_count, input.node_count, mesh.node_count, built, timing.build.cold, timing.build.warm,
              counts.duplicated_pair_count, counts.one_sided_first_total, cut, timing.iso.cold, timing.iso.warm,
              surface.triangle_count, surface.quad_count, peak_megabytes());
  return timing;
}

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the process, so that every warm round reuses
  // it whatever the size (large blocks would otherwise go back to the
  // system and fault in again).
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  std::vector<int> sizes;
  for (int k = 1; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
  if (sizes.empty()) sizes = {50, 100};
  Timing first{};
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const Timing t = run(sizes[k]);
    if (k == 0) {
      first = t;
      continue;
    }
    std::printf("n=%d against n=%d (mesh x%.1f): build cold x%.1f warm x%.1f, iso-surface cold x%.1f warm x%.1f\n",
                sizes[k], sizes[0], std::pow(static_cast<double>(sizes[k]) / sizes[0], 3),
                t.build.cold / first.build.cold, t.build.warm / first.build.warm, t.iso.cold / first.iso.cold,
                t.iso.warm / first.iso.warm);
  }
  return 0;
}
