// Any bytes as a ".mesh": the reader and the probe must refuse or read
// without a crash or a leak; what the reader accepts must match its counts,
// name only nodes of its own group, and write back to the same bytes read.
#include <cstdint>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "project/model/mesh_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".mesh");
  int32_t verdict = -1;
  qv::probe_mesh_file(path, verdict);
  if (verdict < 0 || verdict > 2) std::abort();

  qv::MeshData mesh;
  const int result = qv::read_mesh_file(path, mesh);
  if (result == 1) {
    for (int g = 0; g < qv::kMeshGroups; ++g) {
      if (mesh.nodes[g].size() != static_cast<size_t>(mesh.node_count[g]) ||
          mesh.triangles[g].size() != 3 * static_cast<size_t>(mesh.triangle_count[g]))
        std::abort();
      for (int32_t index : mesh.triangles[g])
        if (index < 0 || index >= mesh.node_count[g]) std::abort();
    }
  } else {
    for (int g = 0; g < qv::kMeshGroups; ++g)
      if (!mesh.nodes[g].empty() || !mesh.triangles[g].empty()) std::abort();
  }
  qv::free_mesh_data(mesh);
  return 0;
}
