/*
 * Implements the pair table, the key multimap and the adjacency list. order_pair puts a pair in
 * key order, and the pair is appended to the bucket of key0. Its place in that bucket is recorded
 * in index under a 64-bit key built from (key0, key1), so find_entry reaches it with one map
 * lookup. Entries are only appended, and removed only by the pop_back of a failed insertion or by
 * a full release, so the recorded places stay valid. The node multimap keeps duplicates and scans
 * one bucket, and mark_connected walks the adjacency lists from item 0.
 */
#include "kernel/mesh/mesh_tables.h"

#include <algorithm>
#include <new>

namespace qv {
namespace {

// A bucket for any key, negative ones included.
int bucket_of(int32_t key, int buckets) {
  // % truncates toward zero, so a negative key gives a negative remainder that is shifted up: -7 %
  // 100 is -7, which becomes bucket 93.
  int b = key % buckets;
  return b < 0 ? b + buckets : b;
}

void order_pair(const int32_t pair[2], int mode, int32_t& key0, int32_t& key1) {
  key0 = pair[0];
  key1 = pair[1];
  if ((mode == kEdgeSmallFirst && key0 > key1) || (mode == kEdgeLargeFirst && key0 < key1))
    std::swap(key0, key1);
}

uint64_t index_key(int32_t key0, int32_t key1) {
  // key0 is cast through uint32_t so that a negative value fills only the high half and is not
  // sign-extended. For example, (-1, 2) becomes 0xFFFFFFFF00000002.
  return static_cast<uint64_t>(static_cast<uint32_t>(key0)) << 32 | static_cast<uint32_t>(key1);
}

const EdgeEntry* find_entry(const int32_t pair[2], int mode, const EdgeTableData& table) {
  int32_t key0, key1;
  order_pair(pair, mode, key0, key1);
  const auto found = table.index.find(index_key(key0, key1));
  if (found == table.index.end()) return nullptr;
  return &table.buckets[bucket_of(key0, kEdgeBuckets)][found->second];
}

}  // namespace

void init_edge_table(EdgeTableData& table) { free_edge_table(table); }

int add_edge_point(const int32_t pair[2], int mode, int32_t value, const Point3fData& point,
                   EdgeTableData& table) {
  // An existing pair keeps its first value and point, and the arguments are ignored;
  // extract_iso_surface relies on this to share one vertex per edge.
  if (const EdgeEntry* found = find_entry(pair, mode, table)) return found->value;
  EdgeEntry entry;
  order_pair(pair, mode, entry.key0, entry.key1);
  entry.point = point;
  entry.value = value;
  auto& bucket = table.buckets[bucket_of(entry.key0, kEdgeBuckets)];
  // Two steps, so each can fail alone: if the index insert throws, the pushed entry is popped and
  // the bucket and index stay consistent.
  try {
    bucket.push_back(entry);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  try {
    const auto place = static_cast<uint32_t>(bucket.size() - 1);
    table.index.emplace(index_key(entry.key0, entry.key1), place);
  } catch (const std::bad_alloc&) {
    bucket.pop_back();
    return -1;
  }
  return value;
}

int add_edge(const int32_t pair[2], int mode, EdgeTableData& table) {
  return add_edge_point(pair, mode, 0, Point3fData{0, 0, 0}, table);
}

int list_edges(const EdgeTableData& table, int32_t& count, std::vector<int32_t>& pairs) {
  count = 0;
  pairs.clear();
  std::size_t total = 0;
  for (const auto& bucket : table.buckets) total += bucket.size();
  try {
    // Reserving the full size first means the push_backs below cannot throw.
    pairs.reserve(2 * total);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  for (const auto& bucket : table.buckets) {
    // Each bucket is read in reverse so that its newest pair comes first.
    for (auto e = bucket.rbegin(); e != bucket.rend(); ++e) {
      pairs.push_back(e->key0);
      pairs.push_back(e->key1);
    }
  }
  count = static_cast<int32_t>(total);
  return 1;
}

int find_edge(const int32_t pair[2], int mode, const EdgeTableData& table) {
  const EdgeEntry* found = find_entry(pair, mode, table);
  return found ? found->value : -1;
}

void free_edge_table(EdgeTableData& table) {
  // Swapping with an empty vector frees the capacity, which clear would keep.
  for (auto& bucket : table.buckets) std::vector<EdgeEntry>().swap(bucket);
  std::unordered_map<uint64_t, uint32_t>().swap(table.index);
}

void init_node_table(NodeTableData& table) { free_node_table(table); }

int add_node_entry(int32_t key, int32_t value, int32_t second_value, NodeTableData& table) {
  try {
    // No duplicate check: the same key and value may be stored many times.
    table.buckets[bucket_of(key, kNodeBuckets)].push_back({key, value, second_value});
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return value;
}

int find_node_entries(const NodeTableData& table, int32_t key, int32_t& count,
                      std::vector<int32_t>& values, std::vector<int32_t>& second_values) {
  count = 0;
  values.clear();
  second_values.clear();
  const auto& bucket = table.buckets[bucket_of(key, kNodeBuckets)];
  try {
    for (auto e = bucket.rbegin(); e != bucket.rend(); ++e) {
      if (e->key != key) continue;
      values.push_back(e->value);
      second_values.push_back(e->second_value);
    }
  } catch (const std::bad_alloc&) {
    // On failure the outputs are released, not just cleared, and count stays 0.
    std::vector<int32_t>().swap(values);
    std::vector<int32_t>().swap(second_values);
    return -1;
  }
  count = static_cast<int32_t>(values.size());
  return 1;
}

void free_node_table(NodeTableData& table) {
  for (auto& bucket : table.buckets) std::vector<NodeEntry>().swap(bucket);
}

int create_adjacency(int n, std::vector<AdjacencyData>& items) {
  items.clear();
  if (n < 0) return -1;
  try {
    items.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 1;
}

int add_adjacency(const int32_t pair[2], std::vector<AdjacencyData>& items) {
  const int32_t a = pair[0];
  const int32_t b = pair[1];
  const auto n = static_cast<int64_t>(items.size());
  // Both indices are range-checked before any list is touched.
  if (a < 0 || b < 0 || a >= n || b >= n) return -1;
  try {
    auto link = [&](int32_t from, int32_t to) {
      auto& list = items[from].neighbours;
      // A linear scan, so linking costs time in proportion to the item's current neighbour count.
      if (std::find(list.begin(), list.end(), to) == list.end()) list.push_back(to);
    };
    link(a, b);
    link(b, a);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 1;
}

void mark_connected(int n, std::vector<AdjacencyData>& items) {
  if (n < 1 || static_cast<std::size_t>(n) > items.size()) return;
  // Which items are reached does not depend on the order they are visited
  // in, so a stack stands in for "the lowest item marked 1".
  std::vector<int32_t> reached;
  // Item 0 is pushed whatever its mark. Neighbours already marked nonzero, for example by an
  // earlier call, are skipped because marks are never reset.
  items[0].mark = 1;
  reached.push_back(0);
  while (!reached.empty()) {
    int32_t item = reached.back();
    reached.pop_back();
    for (int32_t next : items[item].neighbours) {
      // Neighbours numbered n or above are ignored even when items holds them.
      if (next < n && items[next].mark == 0) {
        items[next].mark = 1;
        reached.push_back(next);
      }
    }
    // An item becomes 2 only once its neighbours have been queued, so every reached item ends at
    // 2.
    items[item].mark = 2;
  }
}

void free_adjacency(int /*n*/, std::vector<AdjacencyData>& items) {
  std::vector<AdjacencyData>().swap(items);
}

}  // namespace qv
