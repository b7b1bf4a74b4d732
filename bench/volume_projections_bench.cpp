// The three maximum-intensity projections of a 512 x 512 x 1000 16-bit
// volume (as a new project's CT volume file stores them), each iteration
// beside one sequential read of the volume (every 8 bytes folded into one
// word: memory bandwidth). The counter vs_read is the projections' time over
// the read's; the target is at most 1.5. The counter alloc_ms is what
// allocating and filling three images of the projections' sizes alone takes
// (fresh pages: a cost of the machine, not of the walk). Also: the three
// projections made one axis at a time, for comparison. The one-pass
// projections walk bands of slices on the work threads, as the program runs
// them; the read is one core's, the speed one core draws from memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "importer/volume/volume_projections.h"

namespace {

constexpr qv::VolumeSizeData kSize{512, 512, 1000};

const std::vector<int16_t>& volume() {
  static const std::vector<int16_t> voxels = [] {
    std::vector<int16_t> v(static_cast<std::size_t>(kSize.nx) * kSize.ny * kSize.nz);
    std::mt19937 random(5);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(1000 + (i % 509) + (random() & 255));
    return v;
  }();
  return voxels;
}

template <class F>
double seconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uint64_t sequential_read(const std::vector<int16_t>& v) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(v.data());
  const std::size_t words = v.size() * sizeof(int16_t) / 8;
  uint64_t folded = 0;
  for (std::size_t i = 0; i < words; ++i) {
    uint64_t w;
    std::memcpy(&w, bytes + 8 * i, 8);
    folded ^= w;
  }
  return folded;
}

const int32_t kX[2] = {0, kSize.nx - 1}, kY[2] = {0, kSize.ny - 1}, kZ[2] = {0, kSize.nz - 1};

void free_images(int16_t* images[3]) {
  for (int a = 0; a < 3; ++a) delete[] images[a];
}

void all_axes(int is_signed) {
  qv::ImageSizeData sizes[3];
  int16_t* images[3];
  qv::project_volume_all_axes(kSize, volume().data(), is_signed, kX, kY, kZ, sizes, images);
  benchmark::DoNotOptimize(images[0][0]);
  free_images(images);
}

void one_axis_at_a_time(int is_signed) {
  const int32_t last[3] = {kSize.nx - 1, kSize.ny - 1, kSize.nz - 1};
  qv::ImageSizeData size;
  int16_t* images[3];
  for (int axis = 0; axis < 3; ++axis)
    qv::KTvols_slice_volume2img(kSize, volume().data(), is_signed, kX, kY, kZ, axis, 0, last[axis], size, images[axis]);
  benchmark::DoNotOptimize(images[0][0]);
  free_images(images);
}

// Three new images of the projections' sizes, filled and freed.
void allocate_three_images() {
  const std::size_t pixels[3] = {std::size_t(kSize.ny) * kSize.nz, std::size_t(kSize.nx) * kSize.nz,
                                 std::size_t(kSize.nx) * kSize.ny};
  for (std::size_t n : pixels) {
    auto* image = new int16_t[n];
    std::fill(image, image + n, int16_t{-32768});
    benchmark::DoNotOptimize(image[n / 2]);
    delete[] image;
  }
}

template <class Projections>
void run(benchmark::State& state, Projections&& projections) {
  const std::vector<int16_t>& v = volume();
  double ours_total = 0, read_total = 0, allocation_total = 0;
  for (auto _ : state) {
    const double ours = seconds([&] { projections(static_cast<int>(state.range(0))); });
    read_total += seconds([&] { benchmark::DoNotOptimize(sequential_read(v)); });
    allocation_total += seconds(allocate_three_images);
    ours_total += ours;
    state.SetIterationTime(ours);
  }
  state.SetLabel(state.range(0) ? "signed" : "unsigned");
  state.counters["read_ms"] = 1000.0 * read_total / static_cast<double>(state.iterations());
  state.counters["alloc_ms"] = 1000.0 * allocation_total / static_cast<double>(state.iterations());
  state.counters["vs_read"] = ours_total / read_total;
}

void BM_three_projections_one_pass(benchmark::State& state) { run(state, all_axes); }
void BM_three_projections_axis_by_axis(benchmark::State& state) { run(state, one_axis_at_a_time); }

BENCHMARK(BM_three_projections_one_pass)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_three_projections_axis_by_axis)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
