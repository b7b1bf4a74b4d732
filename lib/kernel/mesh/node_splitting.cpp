/*
 * Splits nodes of a grouped mesh into copies so that elements of different materials no longer
 * share them. split_grouped_mesh copies the mesh into a SplitMesh, derives the element materials,
 * sets split_node to identity, and runs the Splitter passes in a fixed order: node groups,
 * one-sided groups, then two-sided groups. Each pass appends node copies through new_node and
 * rewrites entries of out. The incidence indexes are built once over the input elements and reused
 * by all three passes. replace_node_by_material rewrites a mesh in place without any index.
 */
#include "kernel/mesh/node_splitting.h"

#include <algorithm>
#include <climits>
#include <new>

#include "kernel/mesh/node_incidence.h"

namespace qv {
namespace {

constexpr int64_t kFirstKept = 0;
constexpr int64_t kLastKept = 99;

bool kept_material(int64_t m) { return m >= kFirstKept && m <= kLastKept; }

// When only_non_negative is set, a negative listed value never matches.
bool listed(int64_t material, const int32_t* materials, int count, bool only_non_negative) {
  for (int k = 0; k < count; ++k)
    if (materials[k] == material && (!only_non_negative || materials[k] >= 0)) return true;
  return false;
}

// Replaces every `node` of element e (`width` numbers) by `new_node`.
void replace_in(std::vector<int32_t>& elements, int width, int64_t e, int32_t node, int32_t new_node) {
  const auto first = elements.begin() + width * e;
  // Rewrites every occurrence of node in the element, not just the first.
  std::replace(first, first + width, node, new_node);
}

bool holds(const std::vector<int32_t>& elements, int width, int64_t e, int32_t node) {
  const auto first = elements.begin() + width * e;
  return std::find(first, first + width, node) != first + width;
}

// The split passes over one working copy.
class Splitter {
 public:
  // candidates_ is declared before the two indexes, which read its data here, so member order
  // matters.
  Splitter(const GroupedMeshData& mesh, detail::SplitMesh& out)
      : mesh_(mesh),
        out_(out),
        candidates_(group_nodes(mesh)),
        tetras_at_(mesh.node_count, mesh.tetras.data(), mesh.tetra_count, 4, candidates_.data()),
        triangles_at_(mesh.node_count, mesh.triangles.data(), mesh.triangle_count, 3, candidates_.data()) {}

  // Passes 1 and 2: the node lists of the groups of `kind`.
  bool split_listed_nodes(int32_t kind) {
    // Parallel vectors: listing_group[k] is the group that listed listed_nodes[k].
    std::vector<int32_t> listed_nodes, listing_group;
    for (int g = 0; g < mesh_.group_count; ++g) {
      const MeshGroupSlot& slot = mesh_.groups[g];
      if (slot.kind != kind) continue;
      for (int32_t k = 0; k < slot.counts[0]; ++k) {
        listed_nodes.push_back(slot.first[k]);
        listing_group.push_back(g);
      }
    }
    // The width-1 index maps each node to its list entries in ascending order, which is group
    // order.
    const detail::NodeIncidence lists(mesh_.node_count, listed_nodes.data(),
                                      static_cast<int64_t>(listed_nodes.size()), 1);
    std::vector<int32_t> materials;
    for (int32_t n = 0; n < mesh_.node_count; ++n) {
      if (lists.begin(n) == lists.end(n)) continue;
      materials.clear();
      for (const int32_t* e = lists.begin(n); e != lists.end(n); ++e)
        materials.push_back(mesh_.groups[listing_group[*e]].values[0]);
      // Only the first listing group's material decides. For a node listed with materials 3 and
      // then 5, it splits when the kept triangles at n have material 3 and some other material.
      if (!meets_other_material(n, materials[0])) continue;
      const int32_t split = new_node(n);
      if (split < 0) return false;
      // When a later pass splits the node again, split_node takes the later copy.
      out_.split_node[n] = split;
      // The elements of every listing group's material move to the copy, not just those of the
      // first.
      replace_listed(n, split, materials);
    }
    return true;
  }

  // Pass 3: the two-sided face groups.
  bool split_two_sided() {
    struct SideTriangle {
      int32_t group, side, index;
    };
    std::vector<int32_t> corners;
    std::vector<SideTriangle> refs;
    for (int g = 0; g < mesh_.group_count; ++g) {
      if (mesh_.groups[g].kind != kTwoSidedFaceGroup) continue;
      for (int side = 0; side < 2; ++side) {
        // Corners are read from out_.side_lists, which this pass rewrites as it goes. side_holds
        // therefore re-checks the current contents rather than trusting the index.
        const std::vector<int32_t>& list = out_.side_lists[g][side];
        for (int32_t t = 0; t < mesh_.groups[g].counts[side]; ++t) {
          corners.insert(corners.end(), list.begin() + 3 * t, list.begin() + 3 * t + 3);
          refs.push_back({g, side, t});
        }
      }
    }
    // refs[i] tells which group, side and triangle incidence entry i stands for.
    const detail::NodeIncidence sides(mesh_.node_count, corners.data(), static_cast<int64_t>(refs.size()), 3);
    auto side_holds = [&](const SideTriangle& r, int32_t n) {
      return holds(out_.side_lists[r.group][r.side], 3, r.index, n);
    };
    std::vector<int32_t> done;  // side-one materials n was split for
    for (int32_t n = 0; n < mesh_.node_count; ++n) {
      done.clear();
      // n's side triangles stand in group order: take each group's run.
      for (const int32_t* run = sides.begin(n); run != sides.end(n);) {
        const int32_t g = refs[*run].group;
        bool on_side[2] = {false, false};
        const int32_t* run_end = run;
        for (; run_end != sides.end(n) && refs[*run_end].group == g; ++run_end)
          if (side_holds(refs[*run_end], n)) on_side[refs[*run_end].side] = true;
        const int32_t material = mesh_.groups[g].values[0];
        // A split happens only when n lies on both sides of the group and n was not already split
        // for this material.
        if (on_side[0] && on_side[1] && std::find(done.begin(), done.end(), material) == done.end()) {
          done.push_back(material);
          const int32_t split = new_node(n);
          if (split < 0) return false;
          replace_of_material(n, split, material);
          for (const int32_t* e = sides.begin(n); e != sides.end(n); ++e) {
            const SideTriangle& r = refs[*e];
            // Every group side whose material equals this one gets the copy, including sides of
            // groups other than g.
            if (mesh_.groups[r.group].values[r.side] == material)
              replace_in(out_.side_lists[r.group][r.side], 3, r.index, n, split);
          }
          // Stored as (copy, original); record_groups keeps each pair once.
          out_.side_pairs.insert(out_.side_pairs.end(), {split, n});
        }
        run = run_end;
      }
    }
    return true;
  }

 private:
  // A copy of node n under the next number; -1 past the int range.
  int32_t new_node(int32_t n) {
    // Refuses once the size reaches INT32_MAX, so every returned index fits in int32.
    if (out_.nodes.size() >= static_cast<std::size_t>(INT32_MAX)) return -1;
    // The point is copied to a local first, because growing the vector may move its storage.
    const Point3fData copy = out_.nodes[n];
    out_.nodes.push_back(copy);
    return static_cast<int32_t>(out_.nodes.size() - 1);
  }

  // Whether the kept triangles at n have material m and another one.
  bool meets_other_material(int32_t n, int32_t m) const {
    bool has_m = false, has_other = false;
    for (const int32_t* t = triangles_at_.begin(n); t != triangles_at_.end(n); ++t) {
      const int64_t material = out_.triangle_material[*t];
      // An earlier split may have moved n out of this triangle, so its material no longer counts
      // at n.
      if (!kept_material(material) || !holds(out_.triangles, 3, *t, n)) continue;
      (material == m ? has_m : has_other) = true;
    }
    return has_m && has_other;
  }

  void replace_listed(int32_t n, int32_t split, const std::vector<int32_t>& materials) {
    const int count = static_cast<int>(materials.size());
    for (const int32_t* t = tetras_at_.begin(n); t != tetras_at_.end(n); ++t)
      if (listed(out_.tetra_material[*t], materials.data(), count, true)) replace_in(out_.tetras, 4, *t, n, split);
    for (const int32_t* t = triangles_at_.begin(n); t != triangles_at_.end(n); ++t)
      if (listed(out_.triangle_material[*t], materials.data(), count, false))
        replace_in(out_.triangles, 3, *t, n, split);
  }

  void replace_of_material(int32_t n, int32_t split, int32_t material) {
    for (const int32_t* t = tetras_at_.begin(n); t != tetras_at_.end(n); ++t)
      if (out_.tetra_material[*t] == material) replace_in(out_.tetras, 4, *t, n, split);
    for (const int32_t* t = triangles_at_.begin(n); t != triangles_at_.end(n); ++t)
      if (out_.triangle_material[*t] == material) replace_in(out_.triangles, 3, *t, n, split);
  }

  // The nodes that a split pass may look at: those of the node lists of
  // node and one-sided groups and of the two-sided groups' triangles.
  static std::vector<uint8_t> group_nodes(const GroupedMeshData& mesh) {
    std::vector<uint8_t> listed(static_cast<std::size_t>(mesh.node_count), 0);
    auto mark = [&](const std::vector<int32_t>& list, int64_t size) {
      for (int64_t k = 0; k < size; ++k) listed[list[k]] = 1;
    };
    for (int g = 0; g < mesh.group_count; ++g) {
      const MeshGroupSlot& slot = mesh.groups[g];
      // Node and one-sided groups mark their node list only. Two-sided groups mark the corners of
      // both triangle lists.
      if (slot.kind == kNodeGroup || slot.kind == kOneSidedFaceGroup) mark(slot.first, slot.counts[0]);
      if (slot.kind != kTwoSidedFaceGroup) continue;
      mark(slot.first, 3 * static_cast<int64_t>(slot.counts[0]));
      mark(slot.second, 3 * static_cast<int64_t>(slot.counts[1]));
    }
    return listed;
  }

  const GroupedMeshData& mesh_;
  detail::SplitMesh& out_;
  const std::vector<uint8_t> candidates_;
  // Built over the input elements: a node only ever leaves an element (for
  // a new node), so the elements holding an input node now are among them.
  const detail::NodeIncidence tetras_at_;
  const detail::NodeIncidence triangles_at_;
};

}  // namespace

namespace detail {

// A property outside material_table maps to kNoMaterial. Triangles use the first of their two
// properties.
void element_materials(const GroupedMeshData& mesh, std::vector<int64_t>& tetras,
                       std::vector<int64_t>& triangles) {
  auto material_of = [&](int32_t property) -> int64_t {
    if (property < 0 || static_cast<std::size_t>(property) >= mesh.material_table.size()) return kNoMaterial;
    return mesh.material_table[property];
  };
  tetras.resize(static_cast<std::size_t>(mesh.tetra_count));
  for (int32_t t = 0; t < mesh.tetra_count; ++t) tetras[t] = material_of(mesh.tetra_properties[t]);
  triangles.resize(static_cast<std::size_t>(mesh.triangle_count));
  for (int32_t t = 0; t < mesh.triangle_count; ++t) triangles[t] = material_of(mesh.triangle_properties[2 * t]);
}

bool split_grouped_mesh(const GroupedMeshData& mesh, SplitMesh& out) {
  // Only the first node_count nodes are copied, and new nodes are appended after them.
  out.nodes.assign(mesh.nodes.begin(), mesh.nodes.begin() + mesh.node_count);
  out.tetras = mesh.tetras;
  out.triangles = mesh.triangles;
  for (int g = 0; g < mesh.group_count; ++g) {
    if (mesh.groups[g].kind != kTwoSidedFaceGroup) continue;
    out.side_lists[g][0] = mesh.groups[g].first;
    out.side_lists[g][1] = mesh.groups[g].second;
  }
  element_materials(mesh, out.tetra_material, out.triangle_material);
  // Identity, so a node that is never split maps to itself.
  out.split_node.resize(static_cast<std::size_t>(mesh.node_count));
  for (int32_t n = 0; n < mesh.node_count; ++n) out.split_node[n] = n;
  out.side_pairs.clear();
  Splitter splitter(mesh, out);
  // The && stops at the first failing pass, leaving later passes unrun.
  return splitter.split_listed_nodes(kNodeGroup) && splitter.split_listed_nodes(kOneSidedFaceGroup) &&
         splitter.split_two_sided();
}

}  // namespace detail

// Rewrites the mesh directly by scanning every element. It returns -1 only when the mesh fails its
// checks or memory fails.
int replace_node_by_material(int32_t node, int32_t new_node, int material_count,
                             const int32_t* materials, GroupedMeshData& mesh) {
  if (check_grouped_mesh(mesh) != 1 || mesh.tetra_count < 0 || mesh.triangle_count < 0) return -1;
  std::vector<int64_t> tetra_material, triangle_material;
  try {
    detail::element_materials(mesh, tetra_material, triangle_material);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // holds is checked first, so materials are looked up only for elements that contain the node.
  for (int64_t t = 0; t < mesh.tetra_count; ++t)
    if (holds(mesh.tetras, 4, t, node) && listed(tetra_material[t], materials, material_count, true))
      replace_in(mesh.tetras, 4, t, node, new_node);
  for (int64_t t = 0; t < mesh.triangle_count; ++t)
    if (holds(mesh.triangles, 3, t, node) && listed(triangle_material[t], materials, material_count, false))
      replace_in(mesh.triangles, 3, t, node, new_node);
  return 1;
}

}  // namespace qv
