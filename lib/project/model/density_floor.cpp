#include "project/model/density_floor.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "common/component_names.h"
#include "common/files/paths.h"
#include "kernel/core/keyed_sort.h"
#include "platform/memory/large_arrays.h"
#include "project/model/material_laws.h"

namespace qv {
namespace {

inline constexpr int kMaterialBitCount = 10;

// The bounds of one material that a raise applies: its solid or its shell set.
struct RaiseBounds {
  int32_t density_min_on;
  double density_min;
  int32_t density_max_on;
  double density_max;
  int32_t young_min_on;
  double young_min;
  int32_t young_max_on;
  double young_max;
};

int raise_density(const PropMaterialData& materials, int m, const RaiseBounds& b, double element_density,
                  double floor, double& young, double& density) {
  if (!(element_density < floor)) return -1;
  double raised = floor;
  if (b.density_min_on && raised < b.density_min) raised = b.density_min;
  if (b.density_max_on && raised > b.density_max) raised = b.density_max;
  if (raised < 0.0) raised = 0.0;  // a negative density must not reach the solver
  young = compute_young_modulus(raised, materials.law_type[m][0], materials.law_table_count[m][0],
                                materials.law_table[m][0], b.young_min_on, b.young_max_on, b.young_min,
                                b.young_max);
  density = raised;
  return 1;
}

bool valid_material(int m) { return m >= 0 && m < kPropMaterialCount; }

// Sorts a few node numbers ascending (equal numbers are interchangeable).
void sort_nodes(int32_t* v, int n) {
  for (int i = 1; i < n; ++i)
    for (int k = i; k > 0 && v[k - 1] > v[k]; --k) std::swap(v[k - 1], v[k]);
}

// Smallest and largest density and Young's modulus of the elements the
// floor treats.
struct Survey {
  bool any = false;
  float min_density = 0, max_density = 0, min_young = 0, max_young = 0;

  void add(float density, float young) {
    if (!any) {
      any = true;
      min_density = max_density = density;
      min_young = max_young = young;
      return;
    }
    if (density < min_density) min_density = density;
    if (density > max_density) max_density = density;
    if (young < min_young) min_young = young;
    if (young > max_young) max_young = young;
  }
};

// A solid the floor raised, with its new values.
struct RaisedSolid {
  int32_t index;
  float young, density;
};

// The element values the floor gives, computed apart from the caller's
// record so that it changes only once the settings are safely written.
// Solids are few next to the model's (only those below the floor) and are
// kept by index; shells, few next to the solids, as whole arrays.
struct FloorValues {
  std::vector<RaisedSolid> solids;  // ascending index
  std::vector<float> shell_young, shell_density;
  std::vector<int32_t> shell_b, shell_c, shell_d, shell_e;

  // Solid j's Young's modulus and density as the floor leaves them.
  std::pair<float, float> solid(const PropData& p, int32_t j) const {
    auto raised = std::lower_bound(solids.begin(), solids.end(), j,
                                   [](const RaisedSolid& r, int32_t index) { return r.index < index; });
    if (raised != solids.end() && raised->index == j) return {raised->young, raised->density};
    return {p.solid_young[j], p.solid_density[j]};
  }
};

template <typename T>
std::vector<T> copy_of(const T* items, int32_t count) {
  return count > 0 ? std::vector<T>(items, items + count) : std::vector<T>();
}

template <typename T>
void copy_back(const std::vector<T>& from, T* to) {
  if (!from.empty()) std::memcpy(to, from.data(), from.size() * sizeof(T));
}

template <typename T>
bool same_bits(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The face a shell shares with its solid: its three nodes ascending.
void shell_face(const GeomData& model, int shell, int32_t face[3]) {
  std::memcpy(face, &model.tri_nodes[3 * static_cast<std::size_t>(shell)], 3 * sizeof(int32_t));
  sort_nodes(face, 3);
}

// Every face of every tetrahedron as a sorted node triple tagged with its
// tetrahedron, in the order of the kernel's keyed sort. Only the faces that
// shells look up are needed, so the sort stops short of the ranges holding
// none of them (sort_int_triples_toward): the look-ups find the same
// tetrahedra in the same order as in a fully sorted table.
struct FaceTable {
  // Filled whole by build(), so left unzeroed: hundreds of megabytes.
  std::unique_ptr<int32_t[]> triples;  // [3 faces]
  std::unique_ptr<int32_t[]> tetras;   // [faces]
  int faces = 0;

  // `wanted` holds the looked-up faces, 3 ints each.
  int build(const GeomData& model, const std::vector<int32_t>& wanted) {
    int e = model.tetra_count;
    if (e > std::numeric_limits<int>::max() / 4 || model.tetra_nodes.size() != 4 * static_cast<std::size_t>(e))
      return -1;
    faces = 4 * e;
    triples.reset(new_unset_array<int32_t>(static_cast<std::size_t>(3) * faces));
    tetras.reset(new_unset_array<int32_t>(static_cast<std::size_t>(faces)));
    if (!triples || !tetras) return -1;
    static constexpr int kFaceCorners[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (int k = 0; k < e; ++k) {
      int32_t n[4];
      std::memcpy(n, &model.tetra_nodes[static_cast<std::size_t>(4) * k], sizeof n);
      sort_nodes(n, 4);
      for (int f = 0; f < 4; ++f) {
        std::size_t face = static_cast<std::size_t>(4) * k + f;
        for (int c = 0; c < 3; ++c) triples[3 * face + c] = n[kFaceCorners[f][c]];
        tetras[face] = k;
      }
    }
    return sort_int_triples_toward(triples.get(), tetras.get(), faces, wanted.data(),
                                   static_cast<int>(wanted.size() / 3)) == 1
               ? 1
               : -1;
  }

  // The first tetrahedron in table order that has the (wanted) face and
  // material bit m, or -1.
  int adjacent_solid(const int32_t face[3], int m, const UnsetVector<int32_t>& tetra_bits) const {
    const IntTripleRuns runs = find_int_triple_runs(face, triples.get(), faces);
    for (int r = 0; r < 2; ++r)
      for (int i = runs.first[r]; i < runs.first[r] + runs.count[r]; ++i)
        if ((tetra_bits[tetras[i]] >> m) & 1) return tetras[i];
    return -1;
  }
};

// True when some material's shells take values from an adjacent solid
// (shell modes 1 and 2), which needs the tetrahedra's nodes.
bool shells_may_look_up_solids(const PropMaterialData& mat) {
  for (int m = 0; m < kPropMaterialCount; ++m)
    if (mat.shell_mode[m] == 1 || mat.shell_mode[m] == 2) return true;
  return false;
}

bool density_floor_enabled(const SetData& s) {
  return s.density_floor_on == 1 && s.solver_kind == 1 && s.solver_flags[2] == 1;
}

// The floor did nothing: only a set done flag is cleared (and written).
int clear_floor_done(const std::string& set_path, SetData& settings) {
  if (settings.density_floor_done == 0) return 1;
  SetData cleared = settings;
  cleared.density_floor_done = 0;
  if (write_set_file(set_path, cleared) != 1) return -1;
  settings = cleared;
  return 1;
}

// The counts of the records agree with one another and with their arrays,
// so nothing below reads out of bounds.
bool records_agree(const GeomData& g, const PropData& p) {
  auto size_is = [](const auto& v, int64_t items) {
    return static_cast<int64_t>(v.size()) == items;
  };
  if (p.solid_count != g.tetra_count || p.count_c != g.count_c || p.shell_count != g.triangle_count) return false;
  if (g.tetra_count < 0 || g.triangle_count < 0) return false;
  // The tetrahedra's nodes may be left unread (read_geom_arrays) when no
  // shell looks up its solid; FaceTable::build checks them before use.
  if ((!g.tetra_nodes.empty() && !size_is(g.tetra_nodes, 4 * int64_t{g.tetra_count})) ||
      !size_is(g.tetra_bits, g.tetra_count) ||
      !size_is(g.tri_nodes, 3 * int64_t{g.triangle_count}) || !size_is(g.tri_bits, g.triangle_count))
    return false;
  if (p.solid_count > 0 && (!p.solid_young || !p.solid_density || !p.solid_prop_b || !p.solid_prop_c ||
                            !p.solid_prop_d || !p.solid_prop_e))
    return false;
  if (p.shell_count > 0 && (!p.shell_young || !p.shell_density || !p.shell_prop_b || !p.shell_prop_c ||
                            !p.shell_prop_d || !p.shell_prop_e))
    return false;
  return true;
}

Survey survey_elements(const GeomData& g, const PropMaterialData& mat, const PropData& p) {
  Survey s;
  for (int j = 0; j < p.solid_count; ++j) {
    int m = element_material_index(g.tetra_bits[j]);
    if (m >= 0 && mat.density_law_on[m]) s.add(p.solid_density[j], p.solid_young[j]);
  }
  for (int i = 0; i < p.shell_count; ++i) {
    int m = element_material_index(g.tri_bits[i]);
    if (m >= 0 && mat.shell_mode[m] != 3) s.add(p.shell_density[i], p.shell_young[i]);
  }
  return s;
}

void raise_solids(const GeomData& g, const PropMaterialData& mat, const PropData& p, float floor, FloorValues& v) {
  for (int j = 0; j < p.solid_count; ++j) {
    // Most solids lie above the floor: their material bits are not read.
    if (!(p.solid_density[j] < floor)) continue;
    int m = element_material_index(g.tetra_bits[j]);
    double young, density;
    if (m < 0 || !mat.density_law_on[m]) continue;
    if (raise_solid_density(mat, m, p.solid_density[j], floor, young, density) != 1) continue;
    v.solids.push_back({j, static_cast<float>(young), static_cast<float>(density)});
  }
}

// Shells by their material's mode: 0 raised by the law; 1 raised, but
// taking the adjacent solid's values when the raised density does not exceed
// the solid's; 2 copying the adjacent solid. A shell whose solid is not found
// keeps what it has (mode 1: its raised values).
int raise_shells(const GeomData& g, const PropMaterialData& mat, const PropData& p, float floor, FloorValues& v) {
  // Mode 1 and 2 shells below the floor look up their solid; without them
  // the face table is never needed.
  auto mode_below_floor = [&](int i, int& m) {
    m = element_material_index(g.tri_bits[i]);
    if (m < 0) return -1;
    int mode = mat.shell_mode[m];
    return mode < 0 || mode > 2 || !(p.shell_density[i] < floor) ? -1 : mode;
  };
  std::vector<int32_t> wanted;
  for (int i = 0, m; i < p.shell_count; ++i) {
    if (mode_below_floor(i, m) < 1) continue;
    wanted.resize(wanted.size() + 3);
    shell_face(g, i, &wanted[wanted.size() - 3]);
  }
  FaceTable faces;
  if (!wanted.empty() && faces.build(g, wanted) != 1) return -1;
  for (int i = 0, m; i < p.shell_count; ++i) {
    int mode = mode_below_floor(i, m);
    if (mode < 0) continue;
    int32_t face[3];
    shell_face(g, i, face);
    if (mode == 2) {
      int s = faces.adjacent_solid(face, m, g.tetra_bits);
      if (s < 0) continue;
      std::tie(v.shell_young[i], v.shell_density[i]) = v.solid(p, s);
      v.shell_b[i] = p.solid_prop_b[s];
      v.shell_c[i] = p.solid_prop_c[s];
      v.shell_d[i] = p.solid_prop_d[s];
      v.shell_e[i] = p.solid_prop_e[s];
      continue;
    }
    double young, density;
    if (raise_shell_density(mat, m, p.shell_density[i], floor, young, density) != 1) continue;
    v.shell_young[i] = static_cast<float>(young);
    v.shell_density[i] = static_cast<float>(density);
    if (mode == 1) {
      int s = faces.adjacent_solid(face, m, g.tetra_bits);
      if (s < 0) continue;
      const auto [solid_young, solid_density] = v.solid(p, s);
      if (v.shell_density[i] <= solid_density) {
        v.shell_young[i] = solid_young;
        v.shell_density[i] = solid_density;
      }
    }
  }
  return 1;
}

// Counts the elements whose values changed and records the outcome in the
// settings, next to the survey's extremes.
void record_outcome(const PropData& p, const FloorValues& v, const Survey& s, SetData& settings) {
  int32_t changed_solids = 0, changed_shells = 0;
  float least_density = s.max_density, least_young = s.max_young;
  auto note = [&](float young, float density) {
    if (density < least_density) least_density = density;
    if (young < least_young) least_young = young;
  };
  for (const RaisedSolid& r : v.solids) {
    if (same_bits(r.young, p.solid_young[r.index]) && same_bits(r.density, p.solid_density[r.index])) continue;
    ++changed_solids;
    note(r.young, r.density);
  }
  for (int i = 0; i < p.shell_count; ++i) {
    if (same_bits(v.shell_young[i], p.shell_young[i]) && same_bits(v.shell_density[i], p.shell_density[i]) &&
        v.shell_b[i] == p.shell_prop_b[i] && v.shell_c[i] == p.shell_prop_c[i] &&
        v.shell_d[i] == p.shell_prop_d[i] && v.shell_e[i] == p.shell_prop_e[i])
      continue;
    ++changed_shells;
    note(v.shell_young[i], v.shell_density[i]);
  }
  settings.density_floor_done = changed_solids + changed_shells > 0 ? 1 : 0;
  settings.floor_result_ints[0] = changed_solids;
  settings.floor_result_ints[1] = changed_shells;
  settings.floor_result_a[0] = s.min_density;
  settings.floor_result_a[1] = s.max_density;
  settings.floor_result_b[0] = least_density;
  settings.floor_result_b[1] = s.max_density;
  settings.floor_result_c[0] = least_young;
  settings.floor_result_c[1] = s.max_young;
}

void commit_values(const FloorValues& v, PropData& p) {
  for (const RaisedSolid& r : v.solids) {
    p.solid_young[r.index] = r.young;
    p.solid_density[r.index] = r.density;
  }
  copy_back(v.shell_young, p.shell_young);
  copy_back(v.shell_density, p.shell_density);
  copy_back(v.shell_b, p.shell_prop_b);
  copy_back(v.shell_c, p.shell_prop_c);
  copy_back(v.shell_d, p.shell_prop_d);
  copy_back(v.shell_e, p.shell_prop_e);
}

int run_floor(const std::string& set_path, SetData& settings, const GeomData& g, const PropMaterialData& mat,
              PropData& p) {
  Survey survey = survey_elements(g, mat, p);
  if (!survey.any) return clear_floor_done(set_path, settings);
  float floor = survey.max_density * static_cast<float>(settings.density_floor_ratio);
  if (survey.min_density > floor) return clear_floor_done(set_path, settings);

  FloorValues v{{},
                copy_of(p.shell_young, p.shell_count),  copy_of(p.shell_density, p.shell_count),
                copy_of(p.shell_prop_b, p.shell_count), copy_of(p.shell_prop_c, p.shell_count),
                copy_of(p.shell_prop_d, p.shell_count), copy_of(p.shell_prop_e, p.shell_count)};
  raise_solids(g, mat, p, floor, v);
  if (p.shell_count > 0 && raise_shells(g, mat, p, floor, v) != 1) return -1;

  SetData updated = settings;
  record_outcome(p, v, survey, updated);
  if (write_set_file(set_path, updated) != 1) return -1;
  settings = updated;
  commit_values(v, p);
  return 1;
}

// Releases a material section's law tables on every exit.
struct MaterialsGuard {
  PropMaterialData& materials;
  ~MaterialsGuard() { free_prop_materials(materials); }
};

}  // namespace

int element_material_index(int32_t material_bits) {
  for (int m = 0; m < kMaterialBitCount; ++m)
    if ((material_bits >> m) & 1) return m;
  return -1;
}

int raise_solid_density(const PropMaterialData& mat, int m, double element_density, double floor, double& young,
                        double& density) {
  if (!valid_material(m)) return -1;
  RaiseBounds b{mat.density_min_on[m], mat.density_min[m], mat.density_max_on[m], mat.density_max[m],
                mat.young_min_on[m],   mat.young_min[m],   mat.young_max_on[m],   mat.young_max[m]};
  return raise_density(mat, m, b, element_density, floor, young, density);
}

int raise_shell_density(const PropMaterialData& mat, int m, double element_density, double floor, double& young,
                        double& density) {
  if (!valid_material(m)) return -1;
  RaiseBounds b{mat.shell_density_min_on[m], mat.shell_density_min[m], mat.shell_density_max_on[m],
                mat.shell_density_max[m],    mat.shell_young_min_on[m],  mat.shell_young_min[m],
                mat.shell_young_max_on[m],   mat.shell_young_max[m]};
  return raise_density(mat, m, b, element_density, floor, young, density);
}

int apply_density_floor_loaded(const std::string& set_path, SetData& settings, const GeomData& model,
                               const PropMaterialData& materials, PropData& properties) {
  if (!density_floor_enabled(settings)) return clear_floor_done(set_path, settings);
  if (!records_agree(model, properties)) return -1;
  try {
    return run_floor(set_path, settings, model, materials, properties);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int apply_density_floor(const std::string& project_path, PropData& properties) {
  std::string set_path, geom_path, prop_path;
  if (replace_extension(project_path, kExtSet, set_path) != 1 ||
      replace_extension(project_path, kExtGeom, geom_path) != 1 ||
      replace_extension(project_path, kExtProp, prop_path) != 1)
    return -1;
  SetData settings{};
  if (read_set_file(set_path, settings) != 1) return -1;
  if (!density_floor_enabled(settings)) return clear_floor_done(set_path, settings);

  GeomData model{};
  PropMaterialData materials;
  init_prop_materials(materials);
  MaterialsGuard guard{materials};
  if (read_prop_materials(prop_path, materials) != 1) return -1;
  // The floor reads element materials and shells, and the tetrahedra's nodes
  // only where a shell may take its values from the solid under it: the
  // coordinates and the rest of a large model are sought over.
  unsigned arrays = kGeomTetraBits | kGeomTriangles;
  if (properties.shell_count > 0 && shells_may_look_up_solids(materials)) arrays |= kGeomTetraNodes;
  if (read_geom_arrays(geom_path, 1, arrays, model) != 1) return -1;
  return apply_density_floor_loaded(set_path, settings, model, materials, properties);
}

}  // namespace qv
