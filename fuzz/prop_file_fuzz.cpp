// Any bytes as a ".prop": the element reader, the material reader and the
// legacy conversion must refuse or read without a crash or a leak, and what
// they read must be consistent with its counts.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "fuzz_input_file.h"
#include "project/model/prop_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".prop");

  qv::PropData prop;
  const int result = qv::read_prop_file(path, prop);
  if (result == 1 && (!prop.solid_bytes || prop.solid_count < 1 || (prop.shell_count > 0) != (prop.shell_young != nullptr)))
    std::abort();
  if (result != 1 && (prop.solid_bytes || prop.tables)) std::abort();

  qv::PropMaterialData materials;
  if (qv::read_prop_materials(path, materials) == 1) {
    for (int j = 0; j < qv::kPropMaterialCount; ++j)
      for (int k = 0; k < qv::kPropLawCount; ++k)
        if ((materials.law_table_count[j][k] > 0) != (materials.law_table[j][k] != nullptr)) std::abort();
    qv::free_prop_materials(materials);
  }

  // The file read so far stands in for the legacy file; the output goes next to it.
  if (result == 1) qv::rewrite_prop_file(path, path + ".new", prop);
  qv::free_prop_data(prop);
  std::filesystem::remove(path + ".new");
  return 0;
}
