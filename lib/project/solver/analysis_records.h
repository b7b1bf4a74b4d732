// The five records an analysis needs at once (settings, model, properties,
// loads, constraints), loaded together and checked to belong together, and
// CQvfilesData, which keeps them for one queued project: the parameter form
// edits them in memory and the solver input is written from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "project/model/cond_file.h"
#include "project/model/forc_file.h"
#include "project/model/geom_file.h"
#include "project/model/prop_file.h"
#include "project/set_file.h"

namespace qv {

// True when the properties fit the model in every count that the solver
// input relies on: a model with nodes, one solid per tetrahedron and one
// shell per triangle, the same count_c, set-A, set-B and surface-pair counts,
// and no more named tables than node groups (table j is scaled by group j).
bool analysis_records_consistent(const GeomData& geom, const PropData& prop);

// Reads the project's ".set", ".geom" (coordinate set 2), ".prop", ".forc"
// and ".cond", each found beside the project path by its extension, and
// checks them with analysis_records_consistent.
// Result: 1 loaded; -1 a component is missing or unreadable or the records do
// not fit together. On -1 every record that was read is released (the
// settings have no arrays).
int load_analysis_components(const std::string& project_path, SetData& set, GeomData& geom,
                             PropData& prop, ForcData& forc, CondData& cond);

// One project's analysis records. Not copyable: it owns the records' arrays.
class CQvfilesData {
 public:
  // Not loaded, no records.
  CQvfilesData() = default;
  ~CQvfilesData() { Release(); }
  CQvfilesData(const CQvfilesData&) = delete;
  CQvfilesData& operator=(const CQvfilesData&) = delete;

  // Drops what the object held, allocates five zeroed records and loads the
  // project into them. Result: 1 loaded; -1 otherwise (not loaded; the
  // released records stay allocated until the next Load or Release).
  int Load(const std::string& project_path);

  // Writes the solver input at `output_path` from the records as they stand
  // in memory (write_exe_file); an override above 0 replaces the settings'
  // iteration limit. Result: 1 written; -1 failed or nothing loaded.
  int WriteSolverInput(const std::string& output_path, const std::string& project_path,
                       int32_t iteration_override);

  // Allocates five zeroed records in place of the current ones (which are
  // released first). Result: 1; -1 no memory (nothing allocated).
  int Allocate();

  // Releases the records with their arrays; not loaded afterwards.
  void Release();

  bool IsLoaded() const { return loaded_; }

  // The object's own records (null before the first Load): the parameter
  // form edits settings and properties through them.
  SetData* GetSetData() const { return set_.get(); }
  GeomData* GetGeomData() const { return geom_.get(); }
  PropData* GetPropData() const { return prop_.get(); }
  CondData* GetCondData() const { return cond_.get(); }

 private:
  bool loaded_ = false;
  std::unique_ptr<SetData> set_;
  std::unique_ptr<GeomData> geom_;
  std::unique_ptr<PropData> prop_;
  std::unique_ptr<ForcData> forc_;
  std::unique_ptr<CondData> cond_;
};

}  // namespace qv
