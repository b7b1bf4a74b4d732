/*
 * Writes a small sample project for a cube of k cells a side, and can add results for it.
 * write_cube_project first deletes old result components beside the base, then writes the status,
 * settings, model, properties, forces and conditions files. The status is set to a finished model
 * without results, which cube_project_ready checks. write_geom and write_prop share the counts e =
 * 6k³ tetrahedra and t = 2k² bottom triangles. write_synthetic_results then adds displacement,
 * stress and log files for the same grid.
 */
#include "sample_project/cube_project.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/component_names.h"
#include "common/files/file_ops.h"
#include "platform/files/binary_io.h"
#include "project/magics.h"
#include "project/model/cond_file.h"
#include "project/model/forc_file.h"
#include "project/model/prop_file.h"
#include "project/model/prop_materials.h"
#include "project/set_file.h"
#include "project/sys_file.h"

namespace qv::sample {
namespace {

// Node number of grid point (x, y, z) of a grid of k cells a side.
int32_t node(int k, int x, int y, int z) { return x + (k + 1) * (y + (k + 1) * z); }

// The model file: a one-tetrahedron mesh part, then the model part with
// three identical coordinate sets, elements, shells and empty groups.
bool write_geom(const std::string& path, int k) {
  // The counts are computed in 64 bits before being written as 32-bit values; for k = 2 this gives
  // n = 27, e = 48, t = 8.
  const int64_t n = int64_t{k + 1} * (k + 1) * (k + 1), e = 6 * int64_t{k} * k * k, t = 2 * int64_t{k} * k;
  return write_binary_file(path, [&](BinaryWriter& w) {
    w.magic(kGeomMagic);
    w.i32(1);  // model flag
    // The mesh part is a fixed single tetrahedron whatever k is.
    for (int32_t v : {4, 1, 0, 1, 1, 0}) w.i32(v);  // mesh part counts, no special materials
    w.i32(-1);                                      // region number
    w.zeros(48);                                    // mesh part coordinates
    for (int32_t v : {0, 1, 2, 3, 1, 1, 1, 0}) w.i32(v);  // tetrahedron, region, region pair
    w.zeros(152);
    for (int64_t v : {n, e, int64_t{0}, t, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0},
                      int64_t{0}, int64_t{0}, int64_t{0}, int64_t{1}})
      w.i32(static_cast<int32_t>(v));  // model counts, one family
    w.zeros(200);                      // element counts by material
    // Each of the three sets holds the (k+1)³ grid points at integer coordinates, x varying
    // fastest, which matches node()'s numbering.
    for (int set = 0; set < 3; ++set)
      for (int z = 0; z <= k; ++z)
        for (int y = 0; y <= k; ++y)
          for (int x = 0; x <= k; ++x) {
            const float p[3] = {float(x), float(y), float(z)};
            w.f32s(p, 3);
          }
    std::vector<int32_t> bits;
    bits.reserve(static_cast<std::size_t>(e));
    // Corner c of a cell has offset (c & 1, c >> 1 & 1, c >> 2), so corner 6 is (0, 1, 1). All six
    // tetrahedra share the diagonal 0–7.
    static const int kCube[6][4] = {{0, 1, 3, 7}, {0, 3, 2, 7}, {0, 2, 6, 7},
                                    {0, 6, 4, 7}, {0, 4, 5, 7}, {0, 5, 1, 7}};
    for (int z = 0; z < k; ++z)
      for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x)
          for (const auto& tet : kCube) {
            for (int corner : tet) w.i32(node(k, x + (corner & 1), y + ((corner >> 1) & 1), z + (corner >> 2)));
            // One value per tetrahedron: cells with x < k/2 get 0x1 and the rest 0x2. For k = 1,
            // k/2 is 0, so every element gets 0x2.
            bits.push_back(x < k / 2 ? 0x1 : 0x2);
          }
    w.i32s(bits.data(), bits.size());
    for (int y = 0; y < k; ++y)
      for (int x = 0; x < k; ++x) {
        // Two triangles for each cell on the z = 0 face, k² cells, giving the t = 2k² shells.
        const int32_t tris[6] = {node(k, x, y, 0), node(k, x + 1, y, 0), node(k, x + 1, y + 1, 0),
                                 node(k, x, y, 0), node(k, x + 1, y + 1, 0), node(k, x, y + 1, 0)};
        w.i32s(tris, 6);
      }
    for (int64_t i = 0; i < t; ++i) w.i32(0x1);
    // 20 + 5 × 444 = 2240 zero bytes.
    w.zeros(20 + 5 * (4 + 55 * 8));  // law flags and the five law tables
  });
}

bool write_prop(const std::string& path, int64_t e, int64_t t, bool shells_from_solids) {
  PropData p;
  std::memcpy(p.magic, kPropMagic, 6);
  p.solid_count = static_cast<int32_t>(e);
  p.shell_count = static_cast<int32_t>(t);
  // The () zero-fills every array; free_prop_data releases them below.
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
  for (int64_t i = 0; i < e; ++i) {
    // Every 64th element nearly empty, below any floor.
    p.solid_density[i] = i % 64 == 0 ? 1e-12f : 2e-6f * float(i + 1) / float(e);
    p.solid_young[i] = 1000.0f;
  }
  for (int64_t i = 0; i < t; ++i) {
    // When shells come from solids, the shells are given a near-zero density and shell mode 0 is
    // set below.
    p.shell_density[i] = shells_from_solids ? 1e-12f : 1e-6f;
    p.shell_young[i] = 1000.0f;
  }
  PropMaterialData m;
  init_prop_materials(m);
  m.density_law_on[0] = m.density_law_on[1] = 1;
  m.law_type[0][0] = m.law_type[1][0] = 1;
  if (shells_from_solids) m.shell_mode[0] = 1;
  // The data is freed whether or not the write gave 1.
  const bool written = write_prop_file(path, p, m) == 1;
  free_prop_data(p);
  free_prop_materials(m);
  return written;
}

// The status values 0-12 of a finished model without results.
constexpr int32_t kFinishedModel[] = {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 0, 0, 1};

}  // namespace

bool write_cube_project(const std::string& base, const CubeProjectShape& shape) {
  const int k = shape.cells_per_side;
  // A size below 1 is refused before anything is deleted or written.
  if (k < 1) return false;
  const int64_t e = 6 * int64_t{k} * k * k, t = 2 * int64_t{k} * k;
  SysData sys = new_project_sys_data();
  std::copy(std::begin(kFinishedModel), std::end(kFinishedModel), sys.status);
  SetData set = new_project_set_data();
  set.solver_kind = 1;
  set.solver_flags[2] = 1;
  set.density_floor_on = 1;
  set.density_floor_ratio = 0.001;
  set.ready_flag = 1;
  ForcData forc;
  init_forc_data(forc);
  CondData cond{};
  std::memcpy(cond.magic, kCondMagic, 6);
  cond.scale_a = cond.scale_b = 1;
  // Old result components of this base are deleted first. The first deletion that reports a
  // negative value stops the whole write.
  for (std::string_view ext : {kExtBdsp, kExtBstr, kExtLog, kExtRst, kExtSol, kExtShl})
    if (delete_component(base + std::string(kExtSys), ext) < 0) return false;
  // The && chain writes the files in this order and stops at the first failure, leaving the
  // earlier files in place.
  return write_sys_file(base + ".sys", sys) == 1 && write_set_file(base + ".set", set) == 1 &&
         write_geom(base + ".geom", k) && write_prop(base + ".prop", e, t, shape.shells_from_solids) &&
         write_forc_file(base + ".forc", forc) == 1 && write_cond_file(base + ".cond", cond) == 1;
}

bool cube_project_ready(const std::string& sys_path) {
  SysData sys{};
  // sys starts zeroed. The project counts as ready only when the read succeeds and all 13 status
  // values match.
  return read_sys_file(sys_path, sys) == 1 && std::equal(std::begin(kFinishedModel), std::end(kFinishedModel), sys.status);
}

bool write_synthetic_results(const std::string& base, const CubeProjectShape& shape) {
  const int k = shape.cells_per_side;
  if (k < 1) return false;
  const int32_t nodes = (k + 1) * (k + 1) * (k + 1);
  const bool bdsp = write_binary_file(base + ".Bdsp", [&](BinaryWriter& w) {
    w.magic(kBdspMagicV2);
    for (int32_t present : {1, 0, 0, 0, 0}) w.i32(present);  // node displacements only
    for (int32_t v : {1, 1, nodes, 0, 0, 0, 0}) w.i32(v);      // step ids, record counts N1-N5
    for (int z = 0; z <= k; ++z)
      for (int y = 0; y <= k; ++y)
        for (int x = 0; x <= k; ++x) {
          // Node numbers are written counted from 1.
          w.i32(node(k, x, y, z) + 1);
          // Only z moves, growing downward with height: z = 2 gives −0.002.
          const float displacement[3] = {0.0f, 0.0f, -0.001f * static_cast<float>(z)};
          w.f32s(displacement, 3);
        }
  });
  const int32_t solids = 6 * k * k * k;
  const bool bstr = write_binary_file(base + ".Bstr", [&](BinaryWriter& w) {
    w.magic(kBstrMagicV2);
    w.zeros(9 * 4);                                      // quantity flags
    for (int32_t v : {1, 1, 0, solids, 0, 0}) w.i32(v);  // step ids, shells H, solids L1, L2, trailing K
    // Elements are numbered 1 to solids, and each record carries 21 zeroed floats.
    for (int32_t e = 1; e <= solids; ++e) {
      w.i32(e);          // element number
      w.i32(0);          // state code
      w.zeros(21 * 4);   // no stresses
    }
  });
  const std::string log = "Synthetic results of the solver stand-in: no analysis was computed.\n";
  const bool text = write_binary_file(base + ".log", [&](BinaryWriter& w) { w.bytes(log.data(), log.size()); });
  // All three files are written before this test, so one failure does not stop the others from
  // being written.
  return bdsp && bstr && text;
}

}  // namespace qv::sample
