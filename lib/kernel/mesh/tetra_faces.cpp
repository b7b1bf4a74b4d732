#include "kernel/mesh/tetra_faces.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <new>
#include <numeric>
#include <utility>

#include "kernel/core/keyed_sort.h"
#include "kernel/core/node_ids.h"
#include "platform/memory/large_arrays.h"
#include "platform/threads/work_threads.h"

namespace qv {
namespace {

using NodeSet = std::array<int32_t, 3>;

// Face numbers are never negative: shifts stand for the divisions.
inline int32_t face_node(const int32_t* tetras, int32_t face, int k) {
  const uint32_t f = static_cast<uint32_t>(face);
  return tetras[4 * static_cast<std::size_t>(f >> 2) + kTetraFaces[f & 3][k]];
}

inline int32_t low_node(const int32_t* tetras, int32_t face) {
  return std::min(
      {face_node(tetras, face, 0), face_node(tetras, face, 1), face_node(tetras, face, 2)});
}

// The sum of the face's node numbers as a 32-bit int (wrapping, so that
// out-of-range input cannot make it undefined).
int32_t face_key(const int32_t* tetras, int32_t face) {
  uint32_t sum = 0;
  for (int k = 0; k < 3; ++k) sum += static_cast<uint32_t>(face_node(tetras, face, k));
  return static_cast<int32_t>(sum);
}

inline NodeSet node_set(const int32_t* tetras, int32_t face) {
  const int32_t a = face_node(tetras, face, 0);
  const int32_t b = face_node(tetras, face, 1);
  const int32_t c = face_node(tetras, face, 2);
  const int32_t low = std::min(a, b);
  const int32_t high = std::max(a, b);
  return {std::min(low, c), std::max(low, std::min(high, c)), std::max(high, c)};
}

// Spelled out: the array's own == compares through memcmp, a call per face
// pair in the hottest loops.
inline bool same_nodes(const NodeSet& a, const NodeSet& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Face keys and face numbers, one per face: arrays of four per tetrahedron,
// filled whole, so neither zeroed first (UnsetVector).
using FaceArray = UnsetVector<int32_t>;

// Tetras per chunk when the face arrays are filled side by side.
constexpr int64_t kFaceFillChunk = 1 << 16;

// The faces of the selected tetras (all when mask is null), their keys
// sorted by the keyed sort with the face numbers as companions. False when
// memory fails or there are too many faces for an int count.
bool sort_faces(int tetra_count, const int32_t* tetras, const uint8_t* mask, FaceArray& keys, FaceArray& faces) {
  if (tetra_count > INT_MAX / 4) return false;
  std::size_t count = 4 * static_cast<std::size_t>(tetra_count);
  if (mask) count = 4 * static_cast<std::size_t>(std::count_if(mask, mask + tetra_count, [](uint8_t m) { return m != 0; }));
  keys.resize(count);
  faces.resize(count);
  if (mask) {
    std::size_t at = 0;
    for (int32_t t = 0; t < tetra_count; ++t) {
      if (!mask[t]) continue;
      for (int32_t f = 4 * t; f < 4 * t + 4; ++f, ++at) {
        keys[at] = face_key(tetras, f);
        faces[at] = f;
      }
    }
  } else {
    run_in_chunks(tetra_count, kFaceFillChunk, [&](int, int64_t begin, int64_t end) {
      for (auto f = static_cast<int32_t>(4 * begin); f < 4 * end; ++f) {
        keys[f] = face_key(tetras, f);
        faces[f] = f;
      }
    });
  }
  if (keys.empty()) return true;
  return sort_int_keys(keys.data(), faces.data(), static_cast<int>(keys.size())) == 1;
}

// The end of the run of keys equal to keys[start].
std::size_t run_end(const FaceArray& keys, std::size_t start) {
  std::size_t end = start + 1;
  while (end < keys.size() && keys[end] == keys[start]) ++end;
  return end;
}

// Offers match(a, b) every pair of sorted positions a < b of equal key whose
// faces have the same node set, a in key order, b ascending; match returns
// true to stop looking for further partners of a. match may touch only the
// state of positions a and b. Only the key runs that start in begin..end-1
// are taken (all of them by default); the runs are independent of one
// another.
template <typename Match>
void match_equal_faces(const int32_t* tetras, const FaceArray& keys, const FaceArray& faces, Match match,
                       std::size_t begin = 0, std::size_t end = SIZE_MAX) {
  // A long run of equal keys (many node sets can share a key sum) is
  // ordered by node set, then position, so that only faces of one node set
  // meet; a short one costs less scanned whole. Faces of different sets
  // never match and a match touches only its own two faces, so taking the
  // sets one after another leaves every outcome as a scan of the run would.
  constexpr std::size_t kShortRun = 32;
  std::vector<std::pair<NodeSet, std::size_t>> run;  // node set and position
  end = std::min(end, keys.size());
  for (std::size_t i = begin; i < end;) {
    const std::size_t run_stop = run_end(keys, i);
    if (run_stop - i > 1) {
      run.resize(run_stop - i);
      for (std::size_t p = i; p < run_stop; ++p) run[p - i] = {node_set(tetras, faces[p]), p};
      const bool by_set = run.size() > kShortRun;
      if (by_set) std::sort(run.begin(), run.end());
      for (std::size_t a = 0; a < run.size(); ++a) {
        for (std::size_t b = a + 1; b < run.size(); ++b) {
          if (!same_nodes(run[b].first, run[a].first)) {
            if (by_set) break;  // the rest of the run holds other sets
            continue;
          }
          if (match(run[a].second, run[b].second)) break;
        }
      }
    }
    i = run_stop;
  }
}

// Sorted positions per chunk when key runs are matched side by side.
constexpr int64_t kMatchChunk = 1 << 14;

// The first key run starting at or after `position`.
std::size_t next_run_start(const FaceArray& keys, std::size_t position) {
  while (position > 0 && position < keys.size() && keys[position] == keys[position - 1]) ++position;
  return std::min(position, keys.size());
}

// Writes the nodes of `face` in face-table orientation.
void append_triangle(std::vector<int32_t>& out, const int32_t* tetras, int32_t face) {
  for (int k = 0; k < 3; ++k) out.push_back(face_node(tetras, face, k));
}

bool nodes_below(int node_count, int tetra_count, const int32_t* tetras) {
  return detail::ids_below(tetras, 4 * static_cast<int64_t>(tetra_count), node_count);
}

// The faces (numbers 0..4 tetra_count - 1) grouped by the lowest node of
// each with a counting sort: faces of one node set share a group. Group g
// is faces[ends[g - 1] .. ends[g]) (from 0 for g = 0). False when the node
// numbers span a range much wider than the face count (the groups would
// cost more than the faces) or the faces are too many for an int count.
bool group_faces_by_low_node(int tetra_count, const int32_t* tetras, std::vector<int32_t>& ends,
                             FaceArray& faces) {
  if (tetra_count > INT_MAX / 4) return false;
  const int32_t face_count = 4 * tetra_count;
  const auto [least, most] = std::minmax_element(tetras, tetras + face_count);
  const int32_t low = *least;
  if (static_cast<int64_t>(*most) - low > 2 * static_cast<int64_t>(face_count)) return false;
  ends.assign(static_cast<std::size_t>(*most - low) + 1, 0);
  for (int32_t f = 0; f < face_count; ++f) ++ends[low_node(tetras, f) - low];
  std::partial_sum(ends.begin(), ends.end(), ends.begin());
  // Filled from the back, so that each group ends up in ascending face order
  // and `ends` is left at the group starts, shifted to the ends by one.
  faces.resize(face_count);
  for (int32_t f = face_count - 1; f >= 0; --f) faces[--ends[low_node(tetras, f) - low]] = f;
  ends.erase(ends.begin());
  ends.push_back(face_count);
  return true;
}

// The root of t's set in a forest whose links always point to a lower
// tetra, halving the path on the way; safe while other threads join sets.
int32_t find_root(std::vector<int32_t>& root_of, int32_t t) {
  for (;;) {
    int32_t parent = std::atomic_ref<int32_t>(root_of[t]).load(std::memory_order_relaxed);
    if (parent == t) return t;
    const int32_t grand = std::atomic_ref<int32_t>(root_of[parent]).load(std::memory_order_relaxed);
    if (grand != parent)  // skip a step; a later link may have moved t on already
      std::atomic_ref<int32_t>(root_of[t]).compare_exchange_weak(parent, grand, std::memory_order_relaxed);
    t = grand;
  }
}

// Joins the sets of tetras a and b by linking the higher root under the
// lower, so that every set's root stays its lowest tetra; safe while other
// threads join sets too (the link is made only on a root still a root).
void join_sets(std::vector<int32_t>& root_of, int32_t a, int32_t b) {
  for (;;) {
    a = find_root(root_of, a);
    b = find_root(root_of, b);
    if (a == b) return;
    if (a > b) std::swap(a, b);
    int32_t expected = b;
    if (std::atomic_ref<int32_t>(root_of[b]).compare_exchange_strong(expected, a, std::memory_order_relaxed)) return;
  }
}

// Groups of faces (by lowest node) per chunk when they are paired side by side.
constexpr int64_t kGroupChunk = 1 << 10;

// Face-connected components when no node set belongs to more than two
// faces, the case of every sound mesh. Then each face pairs with the one
// other face of its node set (if of another tetra) whatever order the walk
// below takes, so the components are those of the pairing graph: joined
// here by union-find over faces grouped by their lowest node, and numbered
// by their lowest tetra as the walk numbers them. Neither the keyed sort
// nor its order of ties plays a part. False, with `component` untouched,
// when some node set has three or more faces (the walk's order then decides
// which of them pair) or the faces cannot be grouped.
bool paired_components(int tetra_count, const int32_t* tetras, std::vector<int32_t>& component,
                       int32_t& count) {
  std::vector<int32_t> ends;
  FaceArray faces;
  if (!group_faces_by_low_node(tetra_count, tetras, ends, faces)) return false;
  std::vector<int32_t> root_of;  // each root is its set's lowest tetra
  resize_large(root_of, static_cast<std::size_t>(tetra_count));
  std::iota(root_of.begin(), root_of.end(), 0);
  // The groups are taken in chunks side by side, their pairs joined as they
  // are found: joins only ever link a root under a lower one, so the sets
  // and their roots come out the same in any order.
  std::atomic<bool> crowded{false};  // some node set has three faces or more
  std::atomic<bool> no_memory{false};
  run_in_chunks(static_cast<int64_t>(ends.size()), kGroupChunk, [&](int, int64_t first, int64_t last) {
    try {
      using Entry = std::array<int32_t, 3>;  // the face's other two nodes, ascending, and its tetra
      std::vector<Entry> group;
      for (int64_t g = first; g < last && !crowded.load(std::memory_order_relaxed); ++g) {
        const int32_t begin = g == 0 ? 0 : ends[g - 1], end = ends[g];
        if (end - begin < 2) continue;
        group.clear();
        for (int32_t p = begin; p < end; ++p) {
          const NodeSet set = node_set(tetras, faces[p]);
          group.push_back({set[1], set[2], faces[p] / 4});
        }
        std::sort(group.begin(), group.end());
        auto same_set = [&](std::size_t a, std::size_t b) {
          return group[a][0] == group[b][0] && group[a][1] == group[b][1];
        };
        for (std::size_t k = 0; k + 1 < group.size(); ++k) {
          if (!same_set(k, k + 1)) continue;
          if (k + 2 < group.size() && same_set(k, k + 2)) {
            crowded = true;
            return;
          }
          join_sets(root_of, group[k][2], group[k + 1][2]);
          ++k;
        }
      }
    } catch (const std::bad_alloc&) {
      no_memory = true;
    }
  });
  if (no_memory) throw std::bad_alloc();
  if (crowded) return false;
  auto root = [&](int32_t t) {
    while (root_of[t] != t) t = root_of[t] = root_of[root_of[t]];
    return t;
  };
  count = 0;
  for (int32_t t = 0; t < tetra_count; ++t) {
    const int32_t r = root(t);
    component[t] = (r == t) ? count++ : component[r];
  }
  return true;
}

// For each sorted position, the first position of its key run holding the
// same node set (`first`) and the next such position after it (`next`, -1
// after the last), so that a look for a face's partner visits the faces of
// its node set alone, in the order of a scan of the run.
void link_equal_sets(const int32_t* tetras, const FaceArray& keys, const FaceArray& faces, std::vector<int32_t>& first,
                     std::vector<int32_t>& next) {
  first.assign(keys.size(), 0);
  next.assign(keys.size(), -1);
  std::vector<std::pair<NodeSet, int32_t>> run;  // node set and position
  for (std::size_t i = 0; i < keys.size();) {
    const std::size_t end = run_end(keys, i);
    run.clear();
    for (std::size_t p = i; p < end; ++p)
      run.emplace_back(node_set(tetras, faces[p]), static_cast<int32_t>(p));
    std::sort(run.begin(), run.end());
    for (std::size_t k = 0; k < run.size(); ++k) {
      const int32_t p = run[k].second;
      if (k > 0 && same_nodes(run[k - 1].first, run[k].first)) {
        first[p] = first[run[k - 1].second];
        next[run[k - 1].second] = p;
      } else {
        first[p] = p;
      }
    }
    i = end;
  }
}

// Face-connected components, as split_tetra_components states them: a
// first-in first-out walk that pairs one open face of the head tetra at a
// time with the first unmatched face of the same node set.
int32_t walk_components(int tetra_count, const int32_t* tetras, const FaceArray& keys, const FaceArray& faces,
                        std::vector<int32_t>& component) {
  enum : uint8_t { kNew, kListed, kDone };
  constexpr uint8_t kAllFaces = 0xF;
  std::vector<uint8_t> mask(tetra_count, 0);
  std::vector<uint8_t> state(tetra_count, kNew);
  std::vector<int32_t> queue;  // listed tetras; `head` is the first still in it
  queue.reserve(tetra_count);
  std::vector<int32_t> position(keys.size());  // sorted position of each face number
  for (std::size_t p = 0; p < faces.size(); ++p) position[faces[p]] = static_cast<int32_t>(p);
  std::vector<int32_t> first, next;
  link_equal_sets(tetras, keys, faces, first, next);
  std::size_t head = 0;
  int32_t current = 0;
  int32_t next_start = 0;  // no tetra below it can start a component any more
  queue.push_back(0);
  state[0] = kListed;
  while (head < queue.size()) {
    const int32_t t = queue[head];
    if (mask[t] != kAllFaces) {
      int f = 0;
      while (mask[t] & (1 << f)) ++f;
      const int32_t face = 4 * t + f;
      // The faces of the key run that share the face's node set, in sorted
      // order: the candidates of a scan from the run's first position (where
      // a bisection for the key, stepped back, starts), without the faces
      // that the node-set test would pass over.
      for (int32_t pos = first[position[face]]; pos >= 0; pos = next[pos]) {
        const int32_t other = faces[pos];
        const int32_t u = other / 4;
        const uint8_t bit = static_cast<uint8_t>(1 << (other % 4));
        if (u == t || state[u] == kDone || (mask[u] & bit)) continue;
        mask[u] |= bit;
        if (mask[u] == kAllFaces) {
          state[u] = kDone;
        } else if (state[u] == kNew) {
          state[u] = kListed;
          queue.push_back(u);
        }
        break;
      }
      mask[t] |= static_cast<uint8_t>(1 << f);
      continue;
    }
    component[t] = current;
    state[t] = kDone;
    ++head;
    if (head == queue.size()) {
      ++current;
      while (next_start < tetra_count &&
             (mask[next_start] == kAllFaces || state[next_start] != kNew))
        ++next_start;
      if (next_start == tetra_count) break;
      state[next_start] = kListed;
      queue.push_back(next_start);
    }
  }
  return current;
}

}  // namespace

int split_tetra_components(int tetra_count, const int32_t* tetras, int32_t& component_count,
                           std::vector<int32_t>& regrouped, std::vector<int32_t>& components) {
  component_count = 0;
  regrouped.clear();
  components.clear();
  if (tetra_count <= 0) return 1;
  try {
    std::vector<int32_t> component;
    resize_large(component, static_cast<std::size_t>(tetra_count));
    int32_t count = 0;
    if (!paired_components(tetra_count, tetras, component, count)) {
      FaceArray keys, faces;
      if (!sort_faces(tetra_count, tetras, nullptr, keys, faces)) return -1;
      count = walk_components(tetra_count, tetras, keys, faces, component);
    }
    // Counting sort by component, keeping the input order within each; the
    // outputs are appended to, not zeroed and then overwritten.
    std::vector<int32_t> out_tetras, out_components;
    reserve_large(out_tetras, 4 * static_cast<std::size_t>(tetra_count));
    reserve_large(out_components, static_cast<std::size_t>(tetra_count));
    if (count == 1) {
      out_tetras.assign(tetras, tetras + 4 * static_cast<std::size_t>(tetra_count));
      out_components.assign(tetra_count, 0);
    } else {
      std::vector<int64_t> start(static_cast<std::size_t>(count) + 1, 0);
      for (int32_t c : component) ++start[c + 1];
      std::partial_sum(start.begin(), start.end(), start.begin());
      UnsetVector<int32_t> order(tetra_count);
      for (int32_t t = 0; t < tetra_count; ++t) order[start[component[t]]++] = t;
      for (int32_t t : order) {
        out_tetras.insert(out_tetras.end(), tetras + 4 * static_cast<int64_t>(t),
                          tetras + 4 * static_cast<int64_t>(t) + 4);
        out_components.push_back(component[t]);
      }
    }
    regrouped = std::move(out_tetras);
    components = std::move(out_components);
    component_count = count;
    return 1;
  } catch (const std::bad_alloc&) {
    regrouped.clear();
    components.clear();
    return -1;
  }
}

int label_node_components(int node_count, int tetra_count, const int32_t* tetras,
                          int32_t& component_count, std::vector<int32_t>& labels) {
  component_count = 0;
  labels.clear();
  if (node_count < 0 || tetra_count <= 0) return 1;
  if (!nodes_below(node_count, tetra_count, tetras)) return -1;
  try {
    // Union-find over the nodes gives the same components as sweeping the
    // tetras; numbering them by their lowest tetra gives the same labels.
    std::vector<int32_t> parent(node_count);
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int32_t n) {
      while (parent[n] != n) n = parent[n] = parent[parent[n]];
      return n;
    };
    for (int64_t t = 0; t < tetra_count; ++t) {
      int32_t a = root(tetras[4 * t]);
      for (int k = 1; k < 4; ++k) {
        int32_t b = root(tetras[4 * t + k]);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
        a = std::min(a, b);
      }
    }
    std::vector<int32_t> number(node_count, 0);
    std::vector<int32_t> result(node_count, 0);
    int32_t count = 0;
    for (int64_t t = 0; t < tetra_count; ++t) {
      int32_t r = root(tetras[4 * t]);
      if (number[r] == 0) number[r] = ++count;
    }
    for (int64_t k = 0; k < 4 * static_cast<int64_t>(tetra_count); ++k)
      result[tetras[k]] = number[root(tetras[k])];
    labels = std::move(result);
    component_count = count;
    return 1;
  } catch (const std::bad_alloc&) {
    labels.clear();
    return -1;
  }
}

int extract_group_boundaries(int tetra_count, const int32_t* tetras, const int32_t* groups,
                             int32_t& triangle_count, std::vector<int32_t>& triangles,
                             std::vector<int32_t>& pairs) {
  triangle_count = 0;
  triangles.clear();
  pairs.clear();
  if (tetra_count <= 0) return 1;
  try {
    FaceArray keys, faces;
    if (!sort_faces(tetra_count, tetras, nullptr, keys, faces)) return -1;
    // The key runs are matched in chunks side by side; each chunk lists its
    // boundary faces in key order, and the chunks follow one another.
    struct Boundary {
      int32_t position;
      int32_t other;  // the group on the other side, -1 on the outer surface
    };
    std::vector<std::vector<Boundary>> found(static_cast<std::size_t>(work_threads()));
    std::atomic<bool> failed{false};
    const int chunks = run_in_chunks(static_cast<int64_t>(keys.size()), kMatchChunk, [&](int c, int64_t from, int64_t to) {
      try {
        const std::size_t begin = next_run_start(keys, from), end = next_run_start(keys, to);
        if (begin >= end) return;
        // Per position of the chunk: 0 unpaired, 1 an interface, 2 an inner
        // face; and the group on the other side.
        std::vector<uint8_t> mark(end - begin, 0);
        std::vector<int32_t> other(end - begin, -1);
        match_equal_faces(
            tetras, keys, faces,
            [&](std::size_t a, std::size_t b) {
              if (mark[b - begin] != 0) return false;  // already paired: look further
              const int32_t ga = groups[faces[a] / 4];
              const int32_t gb = groups[faces[b] / 4];
              mark[a - begin] = mark[b - begin] = (ga == gb) ? 2 : 1;
              other[a - begin] = gb;
              other[b - begin] = ga;
              return true;
            },
            begin, end);
        for (std::size_t p = begin; p < end; ++p)
          if (mark[p - begin] != 2) found[c].push_back({static_cast<int32_t>(p), other[p - begin]});
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    });
    if (failed) return -1;
    std::size_t total = 0;
    for (int c = 0; c < chunks; ++c) total += found[c].size();
    std::vector<int32_t> out_triangles, out_pairs;
    out_triangles.reserve(3 * total);
    out_pairs.reserve(2 * total);
    for (int c = 0; c < chunks; ++c) {
      for (const Boundary& face : found[c]) {
        append_triangle(out_triangles, tetras, faces[face.position]);
        out_pairs.push_back(groups[faces[face.position] / 4]);
        out_pairs.push_back(face.other);
      }
    }
    triangles = std::move(out_triangles);
    pairs = std::move(out_pairs);
    triangle_count = static_cast<int32_t>(pairs.size() / 2);
    return 1;
  } catch (const std::bad_alloc&) {
    triangles.clear();
    pairs.clear();
    return -1;
  }
}

int mark_surface_nodes(int node_count, int tetra_count, const int32_t* tetras, uint8_t* marks) {
  if (node_count <= 0 || tetra_count <= 0) return -1;
  if (!nodes_below(node_count, tetra_count, tetras)) return -1;
  std::fill(marks, marks + node_count, 0);
  try {
    FaceArray keys, faces;
    if (!sort_faces(tetra_count, tetras, nullptr, keys, faces)) return -1;
    std::vector<uint8_t> matched(keys.size(), 0);
    match_equal_faces(tetras, keys, faces, [&](std::size_t a, std::size_t b) {
      if (!matched[b]) matched[a] = matched[b] = 1;
      return false;
    });
    for (std::size_t p = 0; p < keys.size(); ++p)
      if (!matched[p])
        for (int k = 0; k < 3; ++k) marks[face_node(tetras, faces[p], k)] = 1;
    return 1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int extract_free_faces(int node_count, int tetra_count, const int32_t* tetras, const uint8_t* mask,
                       int32_t& face_count, std::vector<int32_t>& owners,
                       std::vector<int32_t>& triangles) {
  (void)node_count;  // faces are compared by node numbers alone
  face_count = 0;
  owners.clear();
  triangles.clear();
  if (tetra_count <= 0) return 1;
  try {
    FaceArray keys, faces;
    if (!sort_faces(tetra_count, tetras, mask, keys, faces)) return -1;
    if (keys.empty()) return -1;  // the mask selects nothing
    std::vector<uint8_t> matched(keys.size(), 0);
    match_equal_faces(tetras, keys, faces, [&](std::size_t a, std::size_t b) {
      if (!(matched[a] && matched[b])) matched[a] = matched[b] = 1;
      return false;
    });
    std::vector<int32_t> free_faces;
    for (std::size_t p = 0; p < keys.size(); ++p)
      if (!matched[p]) free_faces.push_back(faces[p]);
    std::sort(free_faces.begin(), free_faces.end());  // face numbers: tetra, then face order
    std::vector<int32_t> out_owners, out_triangles;
    for (int32_t face : free_faces) {
      out_owners.push_back(face / 4);
      append_triangle(out_triangles, tetras, face);
    }
    owners = std::move(out_owners);
    triangles = std::move(out_triangles);
    face_count = static_cast<int32_t>(owners.size());
    return 1;
  } catch (const std::bad_alloc&) {
    owners.clear();
    triangles.clear();
    return -1;
  }
}

int collect_mapped_faces(int node_count, int tetra_count, int map_count, const int32_t* tetras,
                         const int32_t* map, int32_t& face_count, std::vector<int32_t>& records) {
  face_count = 0;
  records.clear();
  if (node_count <= 0 || tetra_count <= 0 || map_count <= 0) return 1;
  if (!nodes_below(node_count, tetra_count, tetras)) return -1;
  try {
    std::vector<int32_t> value(node_count, 0);
    std::vector<uint8_t> mapped(node_count, 0);
    for (int64_t k = 0; k < map_count; ++k) {
      const int32_t node = map[2 * k];
      if (node < 0 || node >= node_count) continue;
      value[node] = map[2 * k + 1];
      mapped[node] = 1;
    }
    std::vector<int32_t> out;
    for (int64_t t = 0; t < tetra_count; ++t) {
      for (const auto& positions : kTetraFaces) {
        const int32_t a = tetras[4 * t + positions[0]];
        const int32_t b = tetras[4 * t + positions[1]];
        const int32_t c = tetras[4 * t + positions[2]];
        if (!mapped[a] || !mapped[b] || !mapped[c]) continue;
        out.insert(out.end(), {a, b, c, value[a], value[b], value[c]});
      }
    }
    out.shrink_to_fit();
    records = std::move(out);
    face_count = static_cast<int32_t>(records.size() / 6);
    return 1;
  } catch (const std::bad_alloc&) {
    records.clear();
    return -1;
  }
}

}  // namespace qv
