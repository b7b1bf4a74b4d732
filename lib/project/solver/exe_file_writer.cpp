#include "project/solver/exe_file_writer.h"

#include <cstdio>
#include <memory>
#include <new>

#include "platform/files/atomic_file.h"
#include "platform/files/files.h"
#include "platform/last_error.h"
#include "project/model/density_floor.h"
#include "project/solver/analysis_records.h"
#include "project/solver/exe_settings.h"

namespace qv {
namespace {

int section_result(const BinaryWriter& file) { return file.ok() ? 1 : -1; }

// Loads, writes and releases: the body of both make_exe_file variants.
int make_exe(const std::string& project_path, int32_t iteration_override, const std::string& output_path) {
  SetData set{};
  GeomData geom{};
  PropData prop{};
  ForcData forc{};
  init_forc_data(forc);
  CondData cond{};
  if (load_analysis_components(project_path, set, geom, prop, forc, cond) != 1) return -1;
  const int result = write_exe_file(output_path, project_path, set, geom, prop, forc, cond, iteration_override);
  free_geom_data(geom);
  free_prop_data(prop);
  free_forc_data(forc);
  free_cond_data(cond);
  return result;
}

}  // namespace

int write_exe_header(BinaryWriter& file, const SetData& set) {
  file.magic(kExeMagic);
  file.i32(set.solver_kind);
  return section_result(file);
}

int write_exe_settings(BinaryWriter& file, const SetData& set) {
  put_exe_settings(file, make_exe_settings(set, set.iteration_limit));
  return section_result(file);
}

int write_exe_settings_override(BinaryWriter& file, const SetData& set, int32_t iteration_override) {
  put_exe_settings(file, make_exe_settings(set, iteration_override));
  return section_result(file);
}

int write_exe_file(const std::string& output_path, const std::string& project_path,
                   const SetData& set, const GeomData& geom, PropData& prop, const ForcData& forc,
                   const CondData& cond, int32_t iteration_override) {
  // Records the file cannot carry are refused before the density floor
  // changes the properties and the ".set".
  if (!analysis_records_consistent(geom, prop) || !exe_tables_writable(prop, geom) ||
      !exe_loads_writable(forc, cond)) {
    set_last_error("the analysis records of " + project_path + " cannot be written to the solver");
    return -1;
  }
  bool floor_failed = false;
  // Hundreds of megabytes go out in pieces of a few kilobytes (counts,
  // generated group numbers): a large buffer saves most of the system calls.
  // It outlives the stream, which is closed after the fill.
  constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferBytes]);
  const bool written = replace_file(resolve_path(output_path), [&](std::FILE* stream) {
    if (buffer) std::setvbuf(stream, buffer.get(), _IOFBF, kBufferBytes);
    BinaryWriter file(stream);
    if (write_exe_header(file, set) != 1 || write_exe_mesh(file, geom, prop) != 1) return false;
    const int settings = iteration_override > 0 ? write_exe_settings_override(file, set, iteration_override)
                                                : write_exe_settings(file, set);
    if (settings != 1) return false;
    // The mesh section goes to the disk while the floor reads the project.
    start_writeback(stream);
    if (apply_density_floor(project_path, prop) != 1) {
      floor_failed = true;
      return false;
    }
    return write_exe_materials(file, prop, geom) == 1 &&
           write_exe_loads(file, set, geom, prop, forc, cond) == 1;
  });
  if (written) return 1;
  if (!floor_failed) set_last_error("cannot write " + output_path);
  return -1;
}

int make_exe_file(const std::string& project_path, const std::string& output_path) {
  return make_exe(project_path, 0, output_path);
}

int make_exe_file_override(const std::string& project_path, int32_t iteration_override,
                           const std::string& output_path) {
  return make_exe(project_path, iteration_override, output_path);
}

}  // namespace qv
