// Small lookup structures of the tetrahedral-mesh code: a hash table of
// int pairs (mesh edges, or region pairs of boundary triangles), a hash
// multimap from an int key to value pairs, and an adjacency list with a
// breadth-first marking. Each table is used with one key mode throughout.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kernel/core/records.h"

namespace qv {

// One stored pair of an EdgeTableData.
struct EdgeEntry {
  int32_t key0 = 0;
  int32_t key1 = 0;
  Point3fData point{};
  int32_t value = 0;
};

// Hash table of int pairs in 100 buckets (bucket = key0 modulo 100, taken
// non-negative). Each bucket holds its entries oldest first; the buckets
// give the listing order, and `index` finds an entry without walking its
// bucket (with many pairs a bucket grows long).
inline constexpr int kEdgeBuckets = 100;
struct EdgeTableData {
  std::vector<EdgeEntry> buckets[kEdgeBuckets];
  std::unordered_map<uint64_t, uint32_t> index;  // (key0, key1) -> place in its bucket
};

// Key order of a pair: kEdgeSmallFirst stores (min, max), kEdgeLargeFirst
// (max, min), any other mode the pair as given.
inline constexpr int kEdgeSmallFirst = 0;
inline constexpr int kEdgeLargeFirst = 1;

// Empties the table.
void init_edge_table(EdgeTableData& table);
// Looks the pair (put in key order by `mode`) up: the stored value when
// present (nothing changes); otherwise stores it with `value` and `point`
// and returns `value`. -1 when memory fails (the table is unchanged).
int add_edge_point(const int32_t pair[2], int mode, int32_t value, const Point3fData& point,
                   EdgeTableData& table);
// add_edge_point with value 0 and point (0, 0, 0).
int add_edge(const int32_t pair[2], int mode, EdgeTableData& table);
// All stored pairs (key0, key1) into `pairs`: bucket 0 to 99, each bucket
// newest first; `count` pairs. 1, or -1 when memory fails (outputs empty).
int list_edges(const EdgeTableData& table, int32_t& count, std::vector<int32_t>& pairs);
// The stored value of the pair, or -1 when absent.
int find_edge(const int32_t pair[2], int mode, const EdgeTableData& table);
// Releases every entry; the table is empty (and usable) afterwards.
void free_edge_table(EdgeTableData& table);

// One entry of a NodeTableData.
struct NodeEntry {
  int32_t key = 0;
  int32_t value = 0;
  int32_t second_value = 0;
};

// Hash multimap in 1000 buckets (bucket = key modulo 1000, non-negative);
// duplicates allowed, each bucket oldest first.
inline constexpr int kNodeBuckets = 1000;
struct NodeTableData {
  std::vector<NodeEntry> buckets[kNodeBuckets];
};

// Empties the table.
void init_node_table(NodeTableData& table);
// Adds an entry (duplicates allowed); returns `value`, -1 when memory fails.
int add_node_entry(int32_t key, int32_t value, int32_t second_value, NodeTableData& table);
// Every entry of `key`, newest first: `count` values and second values.
// 1 (count 0 when none), -1 when memory fails (outputs empty).
int find_node_entries(const NodeTableData& table, int32_t key, int32_t& count,
                      std::vector<int32_t>& values, std::vector<int32_t>& second_values);
// Releases every entry; the table is empty (and usable) afterwards.
void free_node_table(NodeTableData& table);

// One item of an adjacency list: its mark (0 unreached, 1 reached, 2 done)
// and its neighbours.
struct AdjacencyData {
  int32_t mark = 0;
  std::vector<int32_t> neighbours;
};

// n items with mark 0 and no neighbours into `items`. 1, or -1 (n < 0 or no
// memory; `items` empty).
int create_adjacency(int n, std::vector<AdjacencyData>& items);
// Links a and b both ways, each only once. 1, or -1 when an index lies
// outside the items or memory fails.
int add_adjacency(const int32_t pair[2], std::vector<AdjacencyData>& items);
// Marks every item reachable from item 0 with 2; the others keep 0. n < 1
// (or more than the items) does nothing.
void mark_connected(int n, std::vector<AdjacencyData>& items);
// Releases the items and their links.
void free_adjacency(int n, std::vector<AdjacencyData>& items);

}  // namespace qv
