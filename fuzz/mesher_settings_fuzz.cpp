// Any bytes as the preferences file that the batch runner reads for its
// mesher settings: the ICEM folder fits the path buffers and names the
// batch program, a folder other than the default comes only with the ICEM
// route, and the ICEM route only from a file that holds the folder's key.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_input_file.h"
#include "jobdeck/mesher_settings.h"
#include "platform/files/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".ini");
  const jobdeck::MesherSettings s = jobdeck::read_mesher_settings(path);
  if (s.icem_folder.empty() || s.icem_folder.size() > qv::kMaxPathBytes) std::abort();
  if (s.icem_batch_path != jobdeck::icem_batch_program(s.icem_folder)) std::abort();
  if (s.mesh_route == jobdeck::MeshRoute::own_mesher && s.icem_folder != jobdeck::kDefaultIcemFolder) std::abort();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (s.mesh_route == jobdeck::MeshRoute::icem && input.find("MESH_DIR") == std::string_view::npos) std::abort();
  return 0;
}
