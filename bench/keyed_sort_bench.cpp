// The kernel's keyed int sorts on 10 million keys, each timed beside
// std::sort of (key, companion) records on the same data in the same run.
// The counter vs_std_sort is the kernel's time over std::sort's; the targets
// are at most 1.3 on random keys and at most 2 on every other pattern.
// Pairs and triples map each key to a tuple in the same order (high bits
// first), so that "sorted" means sorted for them too. One untimed sort runs
// first: the kernel keeps its scratch area for the thread's next sort, and
// the figure is that of a sort after the first (the first also pays for
// fresh scratch pages).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "kernel/core/keyed_sort.h"

namespace {

constexpr int kCount = 10000000;

enum Order { kRandom, kFewValues, kSorted, kReversed, kOrganPipe };

std::vector<int32_t> make_keys(int order) {
  std::vector<int32_t> keys(kCount);
  std::mt19937 rng(7);
  for (int k = 0; k < kCount; ++k) {
    switch (order) {
      case kRandom: keys[k] = static_cast<int32_t>(rng() >> 1); break;
      case kFewValues: keys[k] = static_cast<int32_t>(rng() % 16); break;
      case kSorted: keys[k] = k; break;
      case kReversed: keys[k] = kCount - k; break;
      default: keys[k] = std::min(k, kCount - 1 - k); break;
    }
  }
  return keys;
}

const char* order_name(int order) {
  static const char* kNames[] = {"random", "few_values", "sorted", "reversed", "organ_pipe"};
  return kNames[order];
}

// A non-negative key as a W-tuple in the same lexicographic order.
template <int W>
std::array<int32_t, W> tuple_of(int32_t key) {
  if constexpr (W == 1) {
    return {key};
  } else if constexpr (W == 2) {
    return {key >> 16, key & 0xFFFF};
  } else {
    return {key >> 20, (key >> 10) & 0x3FF, key & 0x3FF};
  }
}

template <class F>
double seconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The kernel sort of W-int keys beside std::sort of (tuple, companion)
// records, each on a fresh copy every iteration; reports our time and the
// ratio of the totals.
template <int W>
void sort_beside_std_sort(benchmark::State& state, int (*sort)(int32_t*, int32_t*, int)) {
  const int order = static_cast<int>(state.range(0));
  state.SetLabel(order_name(order));
  const std::vector<int32_t> input = make_keys(order);
  std::vector<int32_t> flat(static_cast<std::size_t>(kCount) * W);
  for (int k = 0; k < kCount; ++k) std::copy_n(tuple_of<W>(input[k]).begin(), W, flat.begin() + std::ptrdiff_t{W} * k);
  using Record = std::pair<std::array<int32_t, W>, int32_t>;
  std::vector<int32_t> keys, companions(kCount);
  std::vector<Record> records(kCount);
  keys = flat;
  std::iota(companions.begin(), companions.end(), 0);
  sort(keys.data(), companions.data(), kCount);
  double ours_total = 0, reference_total = 0;
  for (auto _ : state) {
    keys = flat;
    std::iota(companions.begin(), companions.end(), 0);
    const double ours = seconds([&] { benchmark::DoNotOptimize(sort(keys.data(), companions.data(), kCount)); });
    for (int k = 0; k < kCount; ++k) records[k] = {tuple_of<W>(input[k]), k};
    reference_total += seconds([&] {
      std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.first < b.first; });
      benchmark::DoNotOptimize(records.data());
    });
    ours_total += ours;
    state.SetIterationTime(ours);
  }
  state.counters["vs_std_sort"] = ours_total / reference_total;
}

void BM_sort_int_keys(benchmark::State& state) { sort_beside_std_sort<1>(state, qv::sort_int_keys); }
void BM_sort_int_pairs(benchmark::State& state) { sort_beside_std_sort<2>(state, qv::sort_int_pairs); }
void BM_sort_int_triples(benchmark::State& state) { sort_beside_std_sort<3>(state, qv::sort_int_triples); }

BENCHMARK(BM_sort_int_keys)->DenseRange(kRandom, kOrganPipe)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort_int_pairs)->DenseRange(kRandom, kOrganPipe)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort_int_triples)->DenseRange(kRandom, kOrganPipe)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
