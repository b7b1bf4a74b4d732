// Any bytes as the five analysis components of a project, one after another,
// each from its own magic ("SET100", "GEO100", "PRP100", "FOC9.0", "CND8.0")
// to the next magic found: make_exe_file must refuse them or write a solver
// input that reads back whole, with the model's counts and coordinates.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>
#include <vector>

#include "project/magics.h"
#include "project/model/geom_file.h"
#include "project/solver/exe_file_reader.h"
#include "project/solver/exe_file_writer.h"

namespace {

struct Component {
  const char* magic;
  const char* extension;
};

constexpr Component kComponents[] = {
    {qv::kSetMagic, ".set"}, {qv::kGeomMagic, ".geom"}, {qv::kPropMagic, ".prop"},
    {qv::kForcMagic, ".forc"}, {qv::kCondMagic, ".cond"}};

void check(bool condition) {
  if (!condition) std::abort();
}

// This process's project folder, emptied.
std::string fresh_folder() {
  const auto folder = std::filesystem::temp_directory_path() / ("qv_fuzz_exe_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  return folder.string();
}

// Writes each component found in `input` beside `base` under its extension.
void write_components(std::string_view input, const std::string& base) {
  std::vector<std::pair<std::size_t, const Component*>> starts;
  for (const Component& c : kComponents) {
    const std::size_t at = input.find(std::string_view(c.magic, 6));
    if (at != std::string_view::npos) starts.emplace_back(at, &c);
  }
  std::sort(starts.begin(), starts.end());
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1].first : input.size();
    const std::string_view bytes = input.substr(starts[k].first, end - starts[k].first);
    std::ofstream(base + starts[k].second->extension, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fresh_folder();
  const std::string base = folder + "/p";
  write_components(std::string_view(reinterpret_cast<const char*>(data), size), base);
  const std::string output = folder + "/EXEC.BINP";
  const int result = qv::make_exe_file(base + ".sys", output);
  check(result == 1 || result == -1);
  if (result == -1) {
    check(!std::filesystem::exists(output));
    return 0;
  }
  qv::GeomData geom{};
  check(qv::read_geom_file(base + ".geom", 2, geom) == 1);
  qv::ExeData exe;
  check(qv::read_exe_file(output, exe) == 1);
  check(exe.node_count == geom.node_count && exe.tetra_count == geom.tetra_count &&
        exe.triangle_count == geom.triangle_count && exe.set_a_count == geom.set_a_count &&
        exe.set_b_count == geom.set_b_count);
  check(exe.coords.size() == geom.coords.size() &&
        std::memcmp(exe.coords.data(), geom.coords.data(), geom.coords.size() * sizeof(float)) == 0);
  qv::free_exe_data(exe);
  qv::free_geom_data(geom);
  return 0;
}
