/*
 * Turns a project's per-material element counts into the material grid's rows and writes edited
 * rows back into the element arrays. lay_out_rows gives each material that has elements the next
 * consecutive solid and shell ranges, with bone materials 0-4 placed before other materials 0-4.
 * build_material_rows then reads each row's values from the first element of its ranges.
 * store_material_rows checks every range with material_rows_fit before it writes. ElementArrays
 * views let the same helpers serve both the solid and the shell family.
 */
#include "forms/param_data.h"

#include "forms/param_rules.h"

namespace qv {
namespace {

// The rows of GeomData::material_counts that hold each kind's solids and
// shells.
constexpr int kSolidCountRow[] = {0, 2};
// Indexed by the kind's value: bone (0) reads rows 0 and 1, and other (1) reads rows 2 and 3.
constexpr int kShellCountRow[] = {1, 3};

// The per-element arrays of one element family that the form edits.
struct ElementArrays {
  int32_t count;
  int32_t* yield_criterion;
  float* crush_strain;
  float* compressive_release;
  float* tensile_release;
};

// The view copies prop's array pointers, so store_range writes into prop's own arrays through it.
ElementArrays solid_arrays(const PropData& prop) {
  return {prop.solid_count, prop.solid_yield_criterion, prop.solid_crush_strain,
          prop.solid_compressive_release, prop.solid_tensile_release};
}

ElementArrays shell_arrays(const PropData& prop) {
  return {prop.shell_count, prop.shell_yield_criterion, prop.shell_crush_strain,
          prop.shell_compressive_release, prop.shell_tensile_release};
}

// True when elements first .. end - 1 exist in `arrays`.
bool range_fits(const ElementArrays& arrays, int32_t first, int32_t end) {
  // An empty range may sit at the very end. With count 10, first 10 and end 10 fit, while first 8
  // and end 11 do not.
  if (first < 0 || end < first || end > arrays.count) return false;
  // An empty range needs no arrays, so a material without shells fits even when the shell arrays
  // are null.
  return first == end || (arrays.yield_criterion && arrays.crush_strain && arrays.compressive_release &&
                          arrays.tensile_release);
}

// Takes the values of element `at` into `row`; zero values stand for the
// defaults.
void load_row(const ElementArrays& arrays, int32_t at, double crush_strain_default, MaterialRowData& row) {
  // The caller must pass an existing element. build_material_rows calls this only for non-empty
  // ranges, after lay_out_rows has checked them.
  row.yield_criterion = arrays.yield_criterion[at];
  row.crush_strain = arrays.crush_strain[at] != 0 ? arrays.crush_strain[at] : static_cast<float>(crush_strain_default);
  row.compressive_release = arrays.compressive_release[at] != 0 ? arrays.compressive_release[at] : 1.0f;
  row.tensile_release = arrays.tensile_release[at] != 0 ? arrays.tensile_release[at] : 1.0f;
  row.reserved = 0;
}

void store_range(const MaterialRowData& row, const ElementArrays& arrays, int32_t first, int32_t end) {
  for (int32_t e = first; e < end; ++e) {
    arrays.yield_criterion[e] = row.yield_criterion;
    arrays.crush_strain[e] = row.crush_strain;
    arrays.compressive_release[e] = row.compressive_release;
    arrays.tensile_release[e] = row.tensile_release;
  }
}

// Lays out the rows' element ranges from the material counts, without
// reading an element. False when a count is negative or the ranges run past
// the records' element counts.
bool lay_out_rows(const GeomData& geom, const PropData& prop, ParamData& rows) {
  // A cursor is never above an int32 record count, so adding one more int32 count to it cannot
  // overflow in 64 bits.
  int64_t solid_cursor = 0;
  int64_t shell_cursor = 0;
  for (int32_t kind : {kBoneMaterial, kOtherMaterial}) {
    for (int32_t i = 0; i < kMaterialsPerKind; ++i) {
      int32_t solids = geom.material_counts[kSolidCountRow[kind]][i];
      int32_t shells = geom.material_counts[kShellCountRow[kind]][i];
      if (solids < 0 || shells < 0) return false;
      // A material with no elements gets no row and moves neither cursor.
      if (solids == 0 && shells == 0) continue;
      // Example: with prop.solid_count 100 and the solid cursor at 90, a material with 20 solids
      // reaches 110, so the layout fails.
      if (solid_cursor + solids > prop.solid_count || shell_cursor + shells > prop.shell_count) return false;
      MaterialRowData row;
      row.kind = kind;
      row.index = i;
      row.first_solid = static_cast<int32_t>(solid_cursor);
      solid_cursor += solids;
      row.end_solid = static_cast<int32_t>(solid_cursor);
      row.first_shell = static_cast<int32_t>(shell_cursor);
      shell_cursor += shells;
      row.end_shell = static_cast<int32_t>(shell_cursor);
      rows.Add(row);
    }
  }
  // The counts alone do not reveal null arrays, so every range is checked again against the arrays
  // themselves.
  return material_rows_fit(rows, prop);
}

}  // namespace

MaterialRowData* ParamData::Get(int index) {
  return index >= 0 && index < Count() ? &rows_[static_cast<std::size_t>(index)] : nullptr;
}

const MaterialRowData* ParamData::Get(int index) const {
  return index >= 0 && index < Count() ? &rows_[static_cast<std::size_t>(index)] : nullptr;
}

int build_material_rows(const SetData& set, const GeomData& geom, const PropData& prop, ParamData& rows) {
  rows.Clear();
  if (!lay_out_rows(geom, prop, rows)) {
    // Clears again so that rows added before the failing material do not remain.
    rows.Clear();
    return -1;
  }
  for (int r = 0; r < rows.Count(); ++r) {
    MaterialRowData& row = *rows.Get(r);
    if (row.end_solid > row.first_solid)
      load_row(solid_arrays(prop), row.first_solid, set.crush_strain_default, row);
    // Loaded after the solid family, so for a material with both families the shell element's
    // values overwrite the solid's.
    if (row.end_shell > row.first_shell)
      load_row(shell_arrays(prop), row.first_shell, set.crush_strain_default, row);
  }
  return 1;
}

bool material_rows_fit(const ParamData& rows, const PropData& prop) {
  for (int r = 0; r < rows.Count(); ++r) {
    const MaterialRowData& row = *rows.Get(r);
    if (!range_fits(solid_arrays(prop), row.first_solid, row.end_solid) ||
        !range_fits(shell_arrays(prop), row.first_shell, row.end_shell))
      return false;
  }
  return true;
}

int store_material_rows(const ParamData& rows, PropData& prop) {
  if (!material_rows_fit(rows, prop)) return -1;
  for (int r = 0; r < rows.Count(); ++r) {
    const MaterialRowData& row = *rows.Get(r);
    store_range(row, solid_arrays(prop), row.first_solid, row.end_solid);
    store_range(row, shell_arrays(prop), row.first_shell, row.end_shell);
  }
  return 1;
}

std::string material_name_text(const MaterialRowData& row) {
  return (row.kind == kBoneMaterial ? "骨材料" : "他材料") + std::to_string(row.index + 1);
}

std::string crush_strain_text(float crush_strain) {
  return crush_strain > 0 ? general_float_text(crush_strain) : "3000";
}

std::string release_text(float release) { return release >= 1 ? fixed2_text(release) : "1.00"; }

std::string yield_criterion_text(int32_t criterion) {
  return criterion >= 0 && criterion < static_cast<int32_t>(std::size(kYieldCriterionItems))
             ? kYieldCriterionItems[criterion]
             : "";
}

}  // namespace qv
