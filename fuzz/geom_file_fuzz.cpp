// Any bytes as a ".geom" file through the model reader (each coordinate set,
// and some arrays only), the model-flag probe and the material-law probe:
// results 1 or -1 only, the same for a partial read as for a whole one, no
// array of a refused record left behind, and the arrays of an accepted one
// sized as its counts say.
#include <cstdint>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "project/model/geom_file.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".geom");
  qv::GeomData g{};
  int whole_result = 0;
  for (int set = 0; set < 3; ++set) {
    int result = qv::read_geom_file(path, set, g);
    whole_result = result;
    check(result == 1 || result == -1);
    if (result == 1) {
      check(g.coords.size() == 3 * static_cast<size_t>(g.node_count));
      check(g.tetra_bits.size() == static_cast<size_t>(g.tetra_count));
      check(g.surface_tris.size() == 3 * static_cast<size_t>(g.surface_tri_total));
      check(g.group_count >= 0 && g.group_count <= qv::kMaxGeomGroups);
    } else {
      check(g.coords.empty() && g.tetra_nodes.empty() && g.group_lists[0].empty());
    }
  }
  // Some arrays only: the file is checked as the whole read checks it.
  int partial = qv::read_geom_arrays(path, 2, qv::kGeomTetraBits | qv::kGeomTriangles, g);
  check(partial == whole_result);
  check(g.coords.empty() && g.tetra_nodes.empty() && g.surface_tris.empty());
  if (partial == 1) check(g.tetra_bits.size() == static_cast<size_t>(g.tetra_count));
  qv::free_geom_data(g);
  int32_t flag = 0;
  int result = qv::read_geom_model_flag(path, flag);
  check(result == 1 || result == -1);
  result = qv::read_geom_material_laws(path, g);
  check(result == 1 || result == -1);
  check(g.coords.empty());
  return 0;
}
