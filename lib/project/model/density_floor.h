// The density floor: before the solver input is written, elements of a
// density-dependent material whose density lies below a fraction of the
// largest element density are raised to that floor and given the Young's
// modulus of their material's law, so that nearly empty elements do not make
// the analysis singular. The floor changes the properties in memory only; the
// ".prop" and ".geom" on disk stay as they are, and what the floor did is
// recorded in the project's ".set".
#pragma once

#include <cstdint>
#include <string>

#include "project/model/geom_file.h"
#include "project/model/prop_file.h"
#include "project/model/prop_materials.h"
#include "project/set_file.h"

namespace qv {

// The material index of an element: the lowest set bit among bits 0-9 of its
// material bits, or -1 when none of them is set (the element takes no part).
int element_material_index(int32_t material_bits);

// Raises a solid element of `material` (0-9) whose `element_density`
// (kg/mm3) lies below `floor`: the new density is the floor, bounded by the
// material's density_min / density_max where switched on (a negative result
// counts as 0); the new Young's modulus (kgf/mm2) is that of law 1 of the
// material at the new density, clamped by young_min / young_max.
// Result: 1 raised, `young` and `density` set; -1 the density is not below
// the floor or the material index is out of range (outputs untouched).
int raise_solid_density(const PropMaterialData& materials, int material, double element_density, double floor,
                        double& young, double& density);

// The same for a shell element, with the material's shell bounds
// (shell_density_min .. shell_young_max) and the same law 1.
int raise_shell_density(const PropMaterialData& materials, int material, double element_density, double floor,
                        double& young, double& density);

// Applies the density floor to `properties`, the element properties of the
// project at `project_path` (any component path; the ".set", ".geom" and
// ".prop" beside it are used) that are about to be written to the solver.
// The floor works when the settings switch it on (density_floor_on,
// solver_kind and solver_flags[2] all 1); otherwise it only clears
// density_floor_done. `properties` must hold the project's element arrays as
// read by read_prop_file (counts equal to the model's).
// Result: 1 done (also when nothing needed doing); -1 a file cannot be read
// or the ".set" cannot be rewritten, the counts disagree, or no memory. On -1
// `properties` is unchanged.
int apply_density_floor(const std::string& project_path, PropData& properties);

// The floor on records already loaded: `settings` as read from `set_path`,
// `model` read with its second coordinate set, `materials` the ".prop"
// material section. The settings are rewritten to `set_path` and, when that
// succeeded, copied into `settings` and the raised values into `properties`.
// Result and failures as apply_density_floor; -1 also when an array of
// `model` or `properties` disagrees with its count.
int apply_density_floor_loaded(const std::string& set_path, SetData& settings, const GeomData& model,
                               const PropMaterialData& materials, PropData& properties);

}  // namespace qv
