// The rows of the solver-parameter form's material grid: one row per
// material that owns elements, with the material's yield criterion, crush
// strain and stress-release factors and the ranges of solid and shell
// elements it covers. Plain C++, so the rules run without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/model/geom_file.h"
#include "project/model/prop_file.h"
#include "project/set_file.h"

namespace qv {

// Material kinds of a row.
inline constexpr int32_t kBoneMaterial = 0;
inline constexpr int32_t kOtherMaterial = 1;

// Materials of each kind that own elements (numbers 0-4).
inline constexpr int kMaterialsPerKind = 5;

// Yield criteria: the index of the criterion's item in the yield list.
inline constexpr int32_t kYieldAuto = 0;
inline constexpr int32_t kYieldVonMises = 1;
inline constexpr int32_t kYieldDruckerPrager = 2;

// The items of the yield list, by criterion.
inline constexpr const char* kYieldCriterionItems[] = {"Auto", "Von-Mises", "Drucker-Prager"};

// One grid row. A material's elements are elements first .. end - 1 of the
// solid arrays (family A) and of the shell arrays (family B) of PropData;
// first == end when it has none of a family.
struct MaterialRowData {
  int32_t kind = kBoneMaterial;  // kBoneMaterial or kOtherMaterial
  int32_t index = 0;  // material number 0-4 within its kind
  int32_t yield_criterion = kYieldAuto;
  float crush_strain = 0;  // micro-strain
  float compressive_release = 0;
  float tensile_release = 0;
  int32_t reserved = 0;
  int32_t first_solid = 0;
  int32_t end_solid = 0;
  int32_t first_shell = 0;
  int32_t end_shell = 0;
};

// The rows of the grid, in grid order.
class ParamData {
 public:
  // Deletes every row.
  void Clear() { rows_.clear(); }

  // Appends `row`.
  void Add(const MaterialRowData& row) { rows_.push_back(row); }

  // The row at `index`, or null for an index outside 0 .. Count() - 1.
  MaterialRowData* Get(int index);
  const MaterialRowData* Get(int index) const;

  int Count() const { return static_cast<int>(rows_.size()); }

 private:
  std::vector<MaterialRowData> rows_;
};

// Builds the rows of a project into `rows` (cleared first): bone materials
// 0-4, then other materials 0-4, each material that owns solids or shells by
// `geom.material_counts` (rows 0/1 bone solids/shells, rows 2/3 other solids
// /shells) taking the next elements of each family. A row's values are those
// of its first element; with both families the shell element's win. A crush
// strain of 0 becomes `set.crush_strain_default`, release factors of 0
// become 1.
// Result: 1 built; -1 the counts do not fit `prop` (a negative count, more
// elements than the record holds or a missing array), in which case `rows`
// is left empty and nothing was read.
int build_material_rows(const SetData& set, const GeomData& geom, const PropData& prop, ParamData& rows);

// True when every row's element ranges lie inside `prop`'s solid and shell
// arrays (and those arrays exist where a range is not empty).
bool material_rows_fit(const ParamData& rows, const PropData& prop);

// Writes each row's yield criterion, crush strain and release factors into
// every element of its ranges.
// Result: 1 written; -1 a range does not fit `prop` (nothing is written).
int store_material_rows(const ParamData& rows, PropData& prop);

// The grid texts of a row: "骨材料" or "他材料" followed by the material
// number from 1; the crush strain in general float format when above 0,
// else "3000"; a release factor with two decimals when at least 1, else
// "1.00"; the yield criterion's item, "" for an unknown criterion.
std::string material_name_text(const MaterialRowData& row);
std::string crush_strain_text(float crush_strain);
std::string release_text(float release);
std::string yield_criterion_text(int32_t criterion);

}  // namespace qv
