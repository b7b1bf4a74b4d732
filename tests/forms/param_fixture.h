// A project for the solver-parameter form, built in memory: bone material 2
// owns solids 0-2, other material 0 owns shells 0-1, and one solid and one
// shell belong to no material. The load has sections of 3 and 4 divisions
// (after section 0, which is never a start). Element values follow from
// where they stand, so a test sees which elements were written.
#pragma once

#include <cstdint>
#include <cstring>

#include "project/solver/analysis_records.h"
#include "project/record_arrays.h"

namespace qv::test {

struct ParamFixture {
  static constexpr int32_t kSolids = 4;
  static constexpr int32_t kShells = 3;

  CQvfilesData files;

  ParamFixture() {
    files.Allocate();
    SetData& s = set();
    std::memcpy(s.magic, "SET100", 7);
    s.crush_strain_default = 3000;
    s.solution_method = 3;
    s.preconditioner = 2;
    s.unbalanced_force_factor = 2;  // out of range: shown and kept as 1
    s.iteration_limit = 0;  // below 1: shown and kept as 7
    s.arc_length = 0.5;
    s.arc_start_step = 5;  // section 2, division 2
    s.yield_alpha = 0.25;

    GeomData& g = *files.GetGeomData();
    g.material_counts[0][2] = 3;  // bone material 2: solids
    g.material_counts[3][0] = 2;  // other material 0: shells

    PropData& p = prop();
    p.solid_count = kSolids;
    p.shell_count = kShells;
    allocate_items(p.solid_yield_criterion, kSolids);
    allocate_items(p.solid_crush_strain, kSolids);
    allocate_items(p.solid_compressive_release, kSolids);
    allocate_items(p.solid_tensile_release, kSolids);
    allocate_items(p.shell_yield_criterion, kShells);
    allocate_items(p.shell_crush_strain, kShells);
    allocate_items(p.shell_compressive_release, kShells);
    allocate_items(p.shell_tensile_release, kShells);
    for (int32_t e = 0; e < kSolids; ++e) {
      p.solid_yield_criterion[e] = 2;
      p.solid_crush_strain[e] = 0;  // the settings' default stands in
      p.solid_compressive_release[e] = 1.5f + e;
      p.solid_tensile_release[e] = 0;  // 1 stands in
    }
    for (int32_t e = 0; e < kShells; ++e) {
      p.shell_yield_criterion[e] = 0;
      p.shell_crush_strain[e] = 4500.5f + e;
      p.shell_compressive_release[e] = 0;
      p.shell_tensile_release[e] = 2.25f + e;
    }

    CondData& c = cond();
    c.step_count = 3;
    c.step_divisions[0] = 9;
    c.step_divisions[1] = 3;
    c.step_divisions[2] = 4;
  }

  SetData& set() { return *files.GetSetData(); }
  GeomData& geom() { return *files.GetGeomData(); }
  PropData& prop() { return *files.GetPropData(); }
  CondData& cond() { return *files.GetCondData(); }
};

}  // namespace qv::test
