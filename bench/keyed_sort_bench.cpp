// The kernel's keyed sorts on 10 million keys, each timed beside std::sort of
// (key, companion) records on the same data. The counter vs_std_sort is the
// kernel's time over std::sort's; the target is at most 1.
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

template <class F>
double seconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times `ours` and `reference` on fresh copies each iteration; reports our
// time and the ratio.
template <class Ours, class Reference>
void run(benchmark::State& state, Ours&& ours, Reference&& reference) {
  state.SetLabel(order_name(static_cast<int>(state.range(0))));
  double ours_total = 0, reference_total = 0;
  for (auto _ : state) {
    const double ours_seconds = ours();
    ours_total += ours_seconds;
    reference_total += reference();
    state.SetIterationTime(ours_seconds);
  }
  state.counters["vs_std_sort"] = ours_total / reference_total;
}

void BM_sort_int_keys(benchmark::State& state) {
  const std::vector<int32_t> input = make_keys(static_cast<int>(state.range(0)));
  run(
      state,
      [&] {
        std::vector<int32_t> keys = input, companions(kCount);
        std::iota(companions.begin(), companions.end(), 0);
        return seconds([&] { benchmark::DoNotOptimize(qv::sort_int_keys(keys.data(), companions.data(), kCount)); });
      },
      [&] {
        std::vector<std::pair<int32_t, int32_t>> pairs(kCount);
        for (int k = 0; k < kCount; ++k) pairs[k] = {input[k], k};
        return seconds([&] {
          std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
          benchmark::DoNotOptimize(pairs.data());
        });
      });
}

void BM_sort_int_triples(benchmark::State& state) {
  const std::vector<int32_t> input = make_keys(static_cast<int>(state.range(0)));
  auto triple = [&](int k) { return std::array<int32_t, 3>{input[k] % 1000, input[k] / 1000, input[k]}; };
  run(
      state,
      [&] {
        std::vector<int32_t> triples(static_cast<std::size_t>(kCount) * 3), companions(kCount);
        for (int k = 0; k < kCount; ++k) std::copy_n(triple(k).begin(), 3, triples.begin() + 3 * k);
        std::iota(companions.begin(), companions.end(), 0);
        return seconds(
            [&] { benchmark::DoNotOptimize(qv::sort_int_triples(triples.data(), companions.data(), kCount)); });
      },
      [&] {
        std::vector<std::pair<std::array<int32_t, 3>, int32_t>> records(kCount);
        for (int k = 0; k < kCount; ++k) records[k] = {triple(k), k};
        return seconds([&] {
          std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
          benchmark::DoNotOptimize(records.data());
        });
      });
}

BENCHMARK(BM_sort_int_keys)->DenseRange(kRandom, kOrganPipe)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort_int_triples)->DenseRange(kRandom, kOrganPipe)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
