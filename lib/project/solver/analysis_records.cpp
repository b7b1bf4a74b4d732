/*
 * Reads one project's five analysis records from the files beside its path and checks that the
 * model and the properties fit each other. CQvfilesData owns those records and manages them.
 * load_analysis_components reads them in a fixed order, and on a failure it frees the
 * array-holding records that were already read. Load allocates fresh records and fills them
 * through that function. WriteSolverInput hands the records to write_exe_file only after a Load
 * has succeeded.
 */
#include "project/solver/analysis_records.h"

#include <new>

#include "common/component_names.h"
#include "common/files/paths.h"
#include "platform/last_error.h"
#include "project/solver/exe_file_writer.h"

namespace qv {
namespace {

// Reads the component `extension` of the project with `read`; a path that
// cannot be made counts as a failed read.
template <typename Read>
bool read_component(const std::string& project_path, std::string_view extension, Read&& read) {
  // replace_extension must return 1. Because of short-circuit evaluation, `read` is never called
  // with a path that could not be built.
  std::string path;
  return replace_extension(project_path, extension, path) == 1 && read(path) == 1;
}

}  // namespace

bool analysis_records_consistent(const GeomData& geom, const PropData& prop) {
  return geom.node_count >= 1 && geom.tetra_count == prop.solid_count &&
         geom.triangle_count == prop.shell_count && geom.count_c == prop.count_c &&
         geom.set_a_count == prop.set_a_count && geom.set_b_count == prop.set_b_count &&
         geom.surface_pair_count == prop.surface_pair_count && prop.table_count >= 0 &&
         prop.table_count <= geom.group_count;
}

int load_analysis_components(const std::string& project_path, SetData& set, GeomData& geom,
                             PropData& prop, ForcData& forc, CondData& cond) {
  // The settings are read first. When they or the model fail, there is nothing to free here.
  if (!read_component(project_path, kExtSet, [&](const std::string& p) { return read_set_file(p, set); }))
    return -1;
  if (!read_component(project_path, kExtGeom,
                      [&](const std::string& p) { return read_geom_file(p, 2, geom); }))
    return -1;
  // Each reader releases its own record on failure; what was read before it
  // is released here.
  if (!read_component(project_path, kExtProp, [&](const std::string& p) { return read_prop_file(p, prop); })) {
    free_geom_data(geom);
    return -1;
  }
  if (!read_component(project_path, kExtForc, [&](const std::string& p) { return read_forc_file(p, forc); })) {
    free_geom_data(geom);
    free_prop_data(prop);
    return -1;
  }
  // A cond read that fails and a consistency check that fails share one cleanup path, which frees
  // all four records that hold arrays.
  bool ok = read_component(project_path, kExtCond, [&](const std::string& p) { return read_cond_file(p, cond); });
  // The consistency check runs only once all five records have been read.
  if (ok && !analysis_records_consistent(geom, prop)) {
    set_last_error("the model and the element properties of " + project_path + " do not match");
    ok = false;
  }
  if (!ok) {
    free_geom_data(geom);
    free_prop_data(prop);
    free_forc_data(forc);
    free_cond_data(cond);
    return -1;
  }
  return 1;
}

int CQvfilesData::Load(const std::string& project_path) {
  // Releasing first means a failed Load never leaves loaded_ true from an earlier project.
  Release();
  if (Allocate() != 1) {
    Release();
    return -1;
  }
  if (load_analysis_components(project_path, *set_, *geom_, *prop_, *forc_, *cond_) != 1) return -1;
  // loaded_ is set only at this point, so WriteSolverInput refuses any object whose last Load
  // failed.
  loaded_ = true;
  return 1;
}

int CQvfilesData::WriteSolverInput(const std::string& output_path, const std::string& project_path,
                                   int32_t iteration_override) {
  // Without this guard, the records would be null before the first Load.
  if (!loaded_) {
    set_last_error("no analysis records are loaded");
    return -1;
  }
  return write_exe_file(output_path, project_path, *set_, *geom_, *prop_, *forc_, *cond_,
                        iteration_override);
}

int CQvfilesData::Allocate() {
  Release();
  try {
    // make_unique value-initializes each record, so all of them start zeroed. If an allocation
    // fails, the catch releases the records created so far.
    set_ = std::make_unique<SetData>();
    geom_ = std::make_unique<GeomData>();
    prop_ = std::make_unique<PropData>();
    forc_ = std::make_unique<ForcData>();
    cond_ = std::make_unique<CondData>();
  } catch (const std::bad_alloc&) {
    Release();
    set_last_error("out of memory");
    return -1;
  }
  // Of the five records, only the loads record gets an init call after allocation.
  init_forc_data(*forc_);
  return 1;
}

void CQvfilesData::Release() {
  // The arrays are freed through each record's own free function before the pointers are reset.
  // The settings record has no free call.
  if (geom_) free_geom_data(*geom_);
  if (prop_) free_prop_data(*prop_);
  if (forc_) free_forc_data(*forc_);
  if (cond_) free_cond_data(*cond_);
  set_.reset();
  geom_.reset();
  prop_.reset();
  forc_.reset();
  cond_.reset();
  loaded_ = false;
}

}  // namespace qv
