/*
 * Turns a grouped mesh into a compact model and the records of its groups. build_mesh_model checks
 * the mesh with mesh_is_sound, has split_grouped_mesh copy it and split nodes, then has
 * compact_kept choose the kept elements and number their nodes, and record_groups write the group
 * records through the `number` vector that compact_kept fills. All of this work goes into local
 * SplitMesh, MeshModelData and GroupCountData objects. The caller's outputs and mesh change only
 * after both steps succeed. A memory failure leaves the outputs empty.
 */
#include "kernel/mesh/model_builder.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <utility>

#include "kernel/core/node_ids.h"
#include "kernel/mesh/node_incidence.h"
#include "kernel/mesh/node_pair_normal.h"
#include "kernel/mesh/node_splitting.h"

namespace qv {
namespace {

using detail::ids_below;

// The materials the model keeps, and the ones it stores last.
bool kept_material(int64_t m) { return m >= 0 && m <= 99; }
// Late materials are a subset of the kept ones, and compact_kept places tetras of these materials
// after all the others.
bool late_material(int64_t m) { return m >= 20 && m <= 29; }

// The modulo folds materials into 32 bits, so material 37 gives bit 5 (value 32), the same as
// material 5. Callers pass only kept materials 0-99, so m is never negative here.
int32_t material_bit(int64_t m) { return static_cast<int32_t>(1u << (m % 32)); }

// Whether a group's lists hold what its counts say, with node numbers in
// range.
bool group_is_sound(const MeshGroupSlot& slot, int32_t node_count) {
  // The size is taken in 64 bits so that count times width cannot overflow. The count >= 0 test
  // comes first, so a negative size never reaches the size_t cast.
  auto list_holds = [&](const std::vector<int32_t>& list, int32_t count, int width) {
    const int64_t size = static_cast<int64_t>(count) * width;
    return count >= 0 && list.size() >= static_cast<std::size_t>(size) && ids_below(list.data(), size, node_count);
  };
  switch (slot.kind) {
    case kNodeGroup: return list_holds(slot.first, slot.counts[0], 1);
    case kOneSidedFaceGroup:
      return list_holds(slot.first, slot.counts[0], 1) && list_holds(slot.second, slot.counts[1], 3);
    case kTwoSidedFaceGroup:
      return list_holds(slot.first, slot.counts[0], 3) && list_holds(slot.second, slot.counts[1], 3);
    case kNodePairGroup: return list_holds(slot.first, slot.counts[0], 2);
    default: return true;  // other kinds take no part
  }
}

bool mesh_is_sound(const GroupedMeshData& mesh) {
  // Negative counts are rejected here, before any of them is used as an array size below.
  if (check_grouped_mesh(mesh) != 1 || mesh.node_count < 0 || mesh.tetra_count < 0 || mesh.triangle_count < 0)
    return false;
  // Every node number in the tetra and triangle arrays must lie below node_count before any later
  // step indexes nodes with it.
  if (!ids_below(mesh.tetras.data(), 4 * static_cast<int64_t>(mesh.tetra_count), mesh.node_count) ||
      !ids_below(mesh.triangles.data(), 3 * static_cast<int64_t>(mesh.triangle_count), mesh.node_count))
    return false;
  for (int g = 0; g < mesh.group_count; ++g)
    if (!group_is_sound(mesh.groups[g], mesh.node_count)) return false;
  return true;
}

// The side-rule flag of each triangle: that of the last rule naming its
// property pair, 0 when none does.
std::vector<uint8_t> side_flags(const GroupedMeshData& mesh) {
  // Keyed on the property pair. Each assignment overwrites the last one, so the latest rule wins:
  // rules (3,4,1) then (3,4,0) leave pair (3,4) with flag 0.
  std::map<std::pair<int32_t, int32_t>, int32_t> last_rule;
  for (int32_t r = 0; r < mesh.side_rule_count; ++r)
    last_rule[{mesh.side_rules[3 * r], mesh.side_rules[3 * r + 1]}] = mesh.side_rules[3 * r + 2];
  std::vector<uint8_t> flags(static_cast<std::size_t>(mesh.triangle_count), 0);
  for (int32_t t = 0; t < mesh.triangle_count; ++t) {
    const auto rule = last_rule.find({mesh.triangle_properties[2 * t], mesh.triangle_properties[2 * t + 1]});
    // Only a flag of exactly 1 keeps a triangle. Any other value, such as 2, gives 0.
    flags[t] = rule != last_rule.end() && rule->second == 1;
  }
  return flags;
}

// Fills the model from the split elements: kept elements, counted by
// material, with the nodes they use numbered in ascending order (number[]
// 0 for the others). false when no tetra is kept.
bool compact_kept(const GroupedMeshData& mesh, const detail::SplitMesh& split, MeshModelData& model,
                  GroupCountData& counts, std::vector<int32_t>& number) {
  // These are indexed by input element number. Splitting renumbers nodes but keeps the element
  // count and order.
  const std::vector<int64_t>& tetra_material = split.tetra_material;
  const std::vector<int64_t>& triangle_material = split.triangle_material;
  const std::vector<uint8_t> flags = side_flags(mesh);
  std::vector<int32_t> tetras, triangles;  // kept, in model order
  // Each pass keeps input order. For materials [21, 3, 25, 7], the tetras come out in the order 1,
  // 3, 0, 2.
  for (int pass = 0; pass < 2; ++pass)  // the tetras of materials 20-29 last
    for (int32_t t = 0; t < mesh.tetra_count; ++t)
      if (kept_material(tetra_material[t]) && late_material(tetra_material[t]) == (pass == 1))
        tetras.push_back(t);
  // The model is local to the caller, so returning here leaves nothing half filled that the caller
  // keeps.
  if (tetras.empty()) return false;
  for (int32_t t = 0; t < mesh.triangle_count; ++t)
    if (kept_material(triangle_material[t]) && flags[t]) triangles.push_back(t);

  // split.nodes already holds the copies made by splitting, so they can be used and numbered like
  // any other node.
  const std::size_t node_count = split.nodes.size();
  std::vector<uint8_t> used(node_count, 0);
  for (const int32_t t : tetras)
    for (int k = 0; k < 4; ++k) used[split.tetras[4 * static_cast<int64_t>(t) + k]] = 1;
  for (const int32_t t : triangles)
    for (int k = 0; k < 3; ++k) used[split.triangles[3 * static_cast<int64_t>(t) + k]] = 1;
  number.assign(node_count, 0);
  // An ascending scan keeps the old order: used nodes 2, 5 and 9 become 0, 1 and 2. An unused node
  // also gets 0, which matches the first used node's number.
  for (std::size_t n = 0; n < node_count; ++n)
    if (used[n]) {
      number[n] = static_cast<int32_t>(model.nodes.size());
      model.nodes.push_back(split.nodes[n]);
    }

  // Reserved from the kept lists, so the pushes below never reallocate.
  model.tetras.reserve(4 * tetras.size());
  model.tetra_materials.reserve(tetras.size());
  model.triangles.reserve(3 * triangles.size());
  model.triangle_materials.reserve(triangles.size());
  for (const int32_t t : tetras) {
    const int64_t m = tetra_material[t];
    for (int k = 0; k < 4; ++k) model.tetras.push_back(number[split.tetras[4 * static_cast<int64_t>(t) + k]]);
    model.tetra_materials.push_back(material_bit(m));
    // Tetra materials 30-99 are kept but counted nowhere. Triangles are counted only for materials
    // 0-19.
    if (m < 10) ++counts.tetra_counts_0_9[m];
    else if (m < 20) ++counts.tetra_counts_10_19[m - 10];
    else if (m < 30) ++counts.tetra_counts_20_29[m - 20];
    // This counts the tail of model.tetras that holds the late materials.
    if (late_material(m)) ++model.late_tetra_count;
  }
  for (const int32_t t : triangles) {
    const int64_t m = triangle_material[t];
    for (int k = 0; k < 3; ++k) model.triangles.push_back(number[split.triangles[3 * static_cast<int64_t>(t) + k]]);
    model.triangle_materials.push_back(material_bit(m));
    if (m < 10) ++counts.triangle_counts_0_9[m];
    else if (m < 20) ++counts.triangle_counts_10_19[m - 10];
  }
  model.node_count = static_cast<int32_t>(model.nodes.size());
  model.tetra_count = static_cast<int32_t>(tetras.size());
  model.triangle_count = static_cast<int32_t>(triangles.size());
  return true;
}

// The records of the groups, in group order. false when a pair normal fails.
bool record_groups(const GroupedMeshData& mesh, const detail::SplitMesh& split, const MeshModelData& model,
                   const std::vector<int32_t>& number, GroupCountData& counts) {
  // Pair normals look only at the tetras around the one-sided groups' nodes.
  std::vector<uint8_t> paired(static_cast<std::size_t>(model.node_count), 0);
  // Marks both the split copy and the original of each one-sided node. The index below then covers
  // just the nodes that node_pair_normal is asked about.
  for (int g = 0; g < mesh.group_count; ++g) {
    const MeshGroupSlot& slot = mesh.groups[g];
    if (slot.kind != kOneSidedFaceGroup) continue;
    for (int32_t k = 0; k < slot.counts[0]; ++k)
      paired[number[split.split_node[slot.first[k]]]] = paired[number[slot.first[k]]] = 1;
  }
  // A node left unmarked gets an empty range, which node_pair_normal treats as lying on no tetra.
  const detail::NodeIncidence tetras_at(model.node_count, model.tetras.data(), model.tetra_count, 4, paired.data());
  // Copies the first `size` entries and maps each one through number into model numbering.
  auto renumbered = [&](const std::vector<int32_t>& list, int64_t size) {
    std::vector<int32_t> out(list.begin(), list.begin() + size);
    for (int32_t& n : out) n = number[n];
    return out;
  };
  for (int g = 0; g < mesh.group_count; ++g) {
    const MeshGroupSlot& slot = mesh.groups[g];
    const int32_t first = slot.counts[0], second = slot.counts[1];
    if (slot.kind == kOneSidedFaceGroup) {
      counts.one_sided_first_counts[g] = first;
      counts.one_sided_second_counts[g] = second;
      for (int32_t k = 0; k < first; ++k) {
        const int32_t n = slot.first[k];
        // a is the split copy and b the original. For a node that was never split, both are the
        // same model number.
        const int32_t a = number[split.split_node[n]], b = number[n];
        float direction[3], weights[2];
        // Any failed pair, which means memory failed, aborts the whole build.
        if (detail::node_pair_normal(model, a, tetras_at.begin(a), tetras_at.end(a) - tetras_at.begin(a), b,
                                     tetras_at.begin(b), tetras_at.end(b) - tetras_at.begin(b), direction,
                                     weights) != 1)
          return false;
        // The three lists grow in step: 2 numbers, 3 floats and 2 floats per listed node.
        counts.one_sided_node_pairs[g].insert(counts.one_sided_node_pairs[g].end(), {a, b});
        counts.one_sided_directions[g].insert(counts.one_sided_directions[g].end(), direction, direction + 3);
        counts.one_sided_weights[g].insert(counts.one_sided_weights[g].end(), weights, weights + 2);
      }
      std::vector<int32_t>& faces = counts.one_sided_faces[g];
      // Each face record holds 6 numbers, the split copies of the three corners and then the
      // originals. Triangle (4, 7, 9) with only node 7 split to 12 gives the records of 4, 12, 9,
      // 4, 7, 9.
      for (int64_t k = 0; k < 3 * static_cast<int64_t>(second); k += 3) {
        for (int c = 0; c < 3; ++c) faces.push_back(number[split.split_node[slot.second[k + c]]]);
        for (int c = 0; c < 3; ++c) faces.push_back(number[slot.second[k + c]]);
      }
      counts.one_sided_first_total += first;
      counts.one_sided_second_total += second;
      ++counts.one_sided_group_count;
    } else if (slot.kind == kTwoSidedFaceGroup) {
      counts.two_sided_counts[g][0] = first;
      counts.two_sided_counts[g][1] = second;
      // The side lists come from the split, which already carries pass 3's new numbers, not from
      // the input slot.
      counts.two_sided_side_one[g] = renumbered(split.side_lists[g][0], 3 * static_cast<int64_t>(first));
      counts.two_sided_side_two[g] = renumbered(split.side_lists[g][1], 3 * static_cast<int64_t>(second));
      counts.two_sided_total += first + second;
      ++counts.two_sided_group_count;
    } else if (slot.kind == kNodePairGroup) {
      counts.node_pair_counts[g] = first;
      // Node-pair lists are read from the input slot, since no split pass rewrites them.
      counts.node_pairs[g] = renumbered(slot.first, 2 * static_cast<int64_t>(first));
      counts.node_pair_total += first;
      ++counts.node_pair_group_count;
    }
  }
  // The two-sided split pairs, each pair of nodes once (in either order).
  std::set<std::pair<int32_t, int32_t>> seen;
  // split_two_sided appends side_pairs as (copy, original) pairs.
  for (std::size_t k = 0; k < split.side_pairs.size(); k += 2) {
    const int32_t a = split.side_pairs[k], b = split.side_pairs[k + 1];
    // The key (min, max) makes (a, b) and (b, a) the same, so only the first of them is recorded.
    if (!seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
    counts.duplicated_pairs.insert(counts.duplicated_pairs.end(), {number[a], number[b]});
  }
  // Two entries make one pair.
  counts.duplicated_pair_count = static_cast<int32_t>(counts.duplicated_pairs.size() / 2);
  return true;
}

}  // namespace

int build_mesh_model(GroupedMeshData& mesh, MeshModelData& model, GroupCountData& counts) {
  // The outputs are emptied first, so every failing return below leaves them empty.
  free_mesh_model(model);
  free_group_counts(counts);
  if (!mesh_is_sound(mesh)) return -1;
  // A mesh with no node or no tetra succeeds with an empty model once it has passed the checks.
  if (mesh.node_count == 0 || mesh.tetra_count == 0) return 1;
  try {
    detail::SplitMesh split;
    // Fails when a new node number would pass the int32 range. Memory failures throw and land in
    // the catch below.
    if (!detail::split_grouped_mesh(mesh, split)) return -1;
    MeshModelData built;
    GroupCountData recorded;
    std::vector<int32_t> number;
    if (!compact_kept(mesh, split, built, recorded, number)) return -1;
    if (!record_groups(mesh, split, built, number, recorded)) return -1;
    // Commit: nothing below can fail.
    model = std::move(built);
    counts = std::move(recorded);
    // The mesh gains the copied nodes, and node_count follows the new size so it still matches the
    // coordinates.
    mesh.nodes = std::move(split.nodes);
    mesh.node_count = static_cast<int32_t>(mesh.nodes.size());
    mesh.tetras = std::move(split.tetras);
    mesh.triangles = std::move(split.triangles);
    for (int g = 0; g < mesh.group_count; ++g) {
      if (mesh.groups[g].kind != kTwoSidedFaceGroup) continue;
      // Only two-sided lists take the new numbers. Node and one-sided lists keep their input
      // numbers.
      mesh.groups[g].first = std::move(split.side_lists[g][0]);
      mesh.groups[g].second = std::move(split.side_lists[g][1]);
    }
    return 1;
  } catch (const std::bad_alloc&) {
    // Emptied again so that a throw leaves both outputs empty, whatever step it came from.
    free_mesh_model(model);
    free_group_counts(counts);
    return -1;
  }
}

}  // namespace qv
