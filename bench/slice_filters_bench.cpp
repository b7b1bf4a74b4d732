// The 3 x 3 median and the layer distance transform over many 512 x 512
// slices, side by side with scipy.ndimage's median_filter and
// distance_transform_cdt (taxicab) on the same slices in the same run (one
// thread each). Prints each time and the ratio ours / scipy's.
// Run: slice_filters_bench [slices] (default 1000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/image/filters/smoothing_filters.h"
#include "kernel/image/regions/distance_maps.h"
#include "../tests/kernel/image/test_planes.h"
#include "../tests/support/temp_folder.h"
#include "bench_clock.h"

namespace {

using qv::bench::Clock;
using qv::bench::seconds_since;

constexpr int kSide = 512;
constexpr int kDistinct = 8;  // slices cycled through, as scipy's side does
const qv::ImageSizeData kSize{kSide, kSide};

template <class T>
void write_raw(const std::string& path, const std::vector<std::vector<T>>& planes) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& p : planes) out.write(reinterpret_cast<const char*>(p.data()), p.size() * sizeof(T));
}

// scipy's seconds for `count` calls of `call` (a Python expression on the
// slice `s`) over the slices stored at `path` in `folder`, or -1 when Python
// failed.
double scipy_seconds(const qv::test::TempFolder& folder, const std::string& path, const char* dtype,
                     const char* call, int count) {
  const std::string script = folder.file("bench.py"), result = folder.file("bench.out");
  std::ofstream(script) << "import time, numpy as np\nfrom scipy import ndimage\n"
                        << "a = np.fromfile('" << path << "', np." << dtype << ").reshape(" << kDistinct << ", "
                        << kSide << ", " << kSide << ")\n"
                        << "start = time.perf_counter()\n"
                        << "for k in range(" << count << "):\n  s = a[k % " << kDistinct << "]\n  " << call << "\n"
                        << "open('" << result << "', 'w').write(str(time.perf_counter() - start))\n";
  if (std::system(("OMP_NUM_THREADS=1 /usr/bin/python3 " + script).c_str()) != 0) return -1;
  double seconds = -1;
  std::ifstream(result) >> seconds;
  return seconds;
}

void report(const char* name, int count, double ours, double theirs) {
  std::printf("%-34s %5d slices  ours %7.3f s  scipy %7.3f s  ratio %.2f\n", name, count, ours, theirs,
              theirs > 0 ? ours / theirs : -1.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  const qv::test::TempFolder folder;
  const std::string path = folder.file("slices.raw");

  std::vector<std::vector<float>> slices;
  for (int k = 0; k < kDistinct; ++k) slices.push_back(qv::test::random_floats(kSize, 17 + k, 0, 4000));
  std::vector<float> filtered(slices[0].size());
  auto start = Clock::now();
  for (int k = 0; k < count; ++k) qv::apply_median_filter(kSize, slices[k % kDistinct].data(), filtered.data());
  const double median = seconds_since(start);
  write_raw(path, slices);
  report("3x3 median / median_filter", count, median,
         scipy_seconds(folder, path, "float32", "ndimage.median_filter(s, size=3)", count));

  std::vector<std::vector<uint8_t>> masks;
  for (int k = 0; k < kDistinct; ++k) masks.push_back(qv::test::random_blobs(kSize, 23 + k, 40));
  std::vector<int32_t> distance(masks[0].size());
  start = Clock::now();
  for (int k = 0; k < count; ++k) qv::compute_layer_distance(kSize, masks[k % kDistinct].data(), 0, distance.data());
  const double layer = seconds_since(start);
  write_raw(path, masks);
  report("layer distance / cdt taxicab", count, layer,
         scipy_seconds(folder, path, "uint8", "ndimage.distance_transform_cdt(s, metric='taxicab')", count));
  return 0;
}
