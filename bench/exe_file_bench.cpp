// Loads a generated project of k^3 cubes of six tetrahedra each (two bone
// materials, shells on the bottom face), applies the density floor and
// writes the solver input, printing the time of each stage and the peak
// memory next to the time of copying a file of the solver input's size.
// Run: exe_file_bench [--shells-from-solids] [k ...] (default 50 100;
// k = 100 gives 6 million tetrahedra). With --shells-from-solids the shells
// lie below the floor and take their values from the adjacent solids, so the
// floor builds its face table. Target: load + write within 2x the copy.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/binary_io.h"
#include "project/solver/analysis_records.h"
#include "project/solver/exe_file_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long peak_megabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// Node number of grid point (x, y, z) of a grid of k cubes a side.
int32_t node(int k, int x, int y, int z) { return x + (k + 1) * (y + (k + 1) * z); }

// The model file: a one-tetrahedron mesh part, then the model part.
void write_geom(const std::string& path, int k) {
  const int64_t n = int64_t{k + 1} * (k + 1) * (k + 1), e = 6 * int64_t{k} * k * k, t = 2 * int64_t{k} * k;
  qv::write_binary_file(path, [&](qv::BinaryWriter& w) {
    w.magic("GEO100");
    w.i32(1);
    for (int32_t v : {4, 1, 0, 1, 1, 0}) w.i32(v);
    w.i32(-1);
    w.zeros(48);
    for (int32_t v : {0, 1, 2, 3, 1, 1, 1, 0}) w.i32(v);
    w.zeros(152);
    for (int64_t v : {n, e, int64_t{0}, t, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0},
                      int64_t{0}, int64_t{0}, int64_t{0}, int64_t{1}})
      w.i32(static_cast<int32_t>(v));
    w.zeros(200);
    for (int set = 0; set < 3; ++set)
      for (int z = 0; z <= k; ++z)
        for (int y = 0; y <= k; ++y)
          for (int x = 0; x <= k; ++x) {
            const float p[3] = {float(x), float(y), float(z)};
            w.f32s(p, 3);
          }
    std::vector<int32_t> bits;
    bits.reserve(static_cast<std::size_t>(e));
    static const int kCube[6][4] = {{0, 1, 3, 7}, {0, 3, 2, 7}, {0, 2, 6, 7},
                                    {0, 6, 4, 7}, {0, 4, 5, 7}, {0, 5, 1, 7}};
    for (int z = 0; z < k; ++z)
      for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x)
          for (const auto& tet : kCube) {
            for (int corner : tet) w.i32(node(k, x + (corner & 1), y + ((corner >> 1) & 1), z + (corner >> 2)));
            bits.push_back(x < k / 2 ? 0x1 : 0x2);
          }
    w.i32s(bits.data(), bits.size());
    for (int y = 0; y < k; ++y)
      for (int x = 0; x < k; ++x) {
        const int32_t tris[6] = {node(k, x, y, 0), node(k, x + 1, y, 0), node(k, x + 1, y + 1, 0),
                                 node(k, x, y, 0), node(k, x + 1, y + 1, 0), node(k, x, y + 1, 0)};
        w.i32s(tris, 6);
      }
    for (int64_t i = 0; i < t; ++i) w.i32(0x1);
    w.zeros(20 + 5 * (4 + 55 * 8));
  });
}

// Properties: densities falling along the elements so that the floor raises
// the lowest; shells above the floor, or below it and looking up their solid.
void write_prop(const std::string& path, int64_t e, int64_t t, bool shells_from_solids) {
  qv::PropData p;
  std::memcpy(p.magic, "PRP100", 6);
  p.solid_count = static_cast<int32_t>(e);
  p.shell_count = static_cast<int32_t>(t);
  p.solid_bytes = new uint8_t[e]();
  for (float** a : {&p.solid_young, &p.solid_density, &p.solid_tensile_release, &p.solid_compressive_release,
                    &p.solid_crush_strain})
    *a = new float[e]();
  for (int32_t** a : {&p.solid_prop_b, &p.solid_prop_c, &p.solid_prop_d, &p.solid_prop_e,
                      &p.solid_yield_criterion, &p.solid_prop_k, &p.solid_prop_l})
    *a = new int32_t[e]();
  for (float** a : {&p.shell_young, &p.shell_density, &p.shell_tensile_release, &p.shell_compressive_release,
                    &p.shell_crush_strain})
    *a = new float[t]();
  for (int32_t** a : {&p.shell_prop_b, &p.shell_prop_c, &p.shell_prop_d, &p.shell_prop_e, &p.shell_prop_g,
                      &p.shell_yield_criterion, &p.shell_prop_l, &p.shell_prop_m})
    *a = new int32_t[t]();
  for (int64_t i = 0; i < e; ++i) p.solid_density[i] = 2e-6f * float(i + 1) / float(e);
  for (int64_t i = 0; i < t; ++i) p.shell_density[i] = shells_from_solids ? 1e-12f : 1e-6f;
  qv::PropMaterialData m;
  qv::init_prop_materials(m);
  m.density_law_on[0] = m.density_law_on[1] = 1;
  m.law_type[0][0] = m.law_type[1][0] = 1;
  if (shells_from_solids) m.shell_mode[0] = 1;
  qv::write_prop_file(path, p, m);
  qv::free_prop_data(p);
}

void write_project(const std::string& base, int k, bool shells_from_solids) {
  const int64_t e = 6 * int64_t{k} * k * k, t = 2 * int64_t{k} * k;
  qv::SetData set = qv::new_project_set_data();
  set.solver_kind = 1;
  set.solver_flags[2] = 1;
  set.density_floor_on = 1;
  set.density_floor_ratio = 0.001;
  qv::write_set_file(base + ".set", set);
  write_geom(base + ".geom", k);
  write_prop(base + ".prop", e, t, shells_from_solids);
  qv::ForcData forc;
  qv::init_forc_data(forc);
  qv::write_forc_file(base + ".forc", forc);
  qv::CondData cond{};
  std::memcpy(cond.magic, "CND8.0", 6);
  cond.scale_a = cond.scale_b = 1;
  qv::write_cond_file(base + ".cond", cond);
}

void run(int k, bool shells_from_solids) {
  const std::string folder = "/tmp/qv_bench_exe_" + std::to_string(k);
  std::filesystem::create_directories(folder);
  const std::string project = folder + "/cube.sys", output = folder + "/EXEC.BINP";
  auto start = Clock::now();
  write_project(folder + "/cube", k, shells_from_solids);
  std::printf("k=%d (%lld tetrahedra): generate %.2f s\n", k, 6LL * k * k * k, seconds_since(start));

  qv::CQvfilesData records;
  start = Clock::now();
  if (records.Load(project) != 1) std::printf("  load failed\n");
  const double load = seconds_since(start);
  start = Clock::now();
  if (records.WriteSolverInput(output, project, 0) != 1) std::printf("  write failed\n");
  const double write = seconds_since(start);
  // The same write with the floor switched off on disk: the writer alone.
  qv::SetData set{};
  qv::read_set_file(folder + "/cube.set", set);
  set.density_floor_on = 0;
  qv::write_set_file(folder + "/cube.set", set);
  start = Clock::now();
  records.WriteSolverInput(output, project, 0);
  const double write_only = seconds_since(start);
  start = Clock::now();
  std::filesystem::copy_file(output, output + ".copy", std::filesystem::copy_options::overwrite_existing);
  const double copy = seconds_since(start);
  std::printf("  load %.2f s, floor + write %.2f s (write alone %.2f s), copy of the %.0f MB output %.2f s,"
              " ratio %.2f, peak %ld MB\n",
              load, write, write_only, std::filesystem::file_size(output) / 1e6, copy, (load + write) / copy,
              peak_megabytes());
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  bool shells_from_solids = false;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--shells-from-solids") == 0)
      shells_from_solids = true;
    else
      sizes.push_back(std::atoi(argv[k]));
  }
  if (sizes.empty()) sizes = {50, 100};
  for (int k : sizes) run(k, shells_from_solids);
}
