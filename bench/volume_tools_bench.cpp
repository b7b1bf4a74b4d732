// The volume tools' two heavy paths, each beside its peer in the same run.
//
// Gaussian smoothing (type 2, 5 x 5 x 5) of a 256^3 float volume on one
// thread, beside scipy.ndimage.convolve of the same volume with the same
// float32 weights (the same dense work); target ratio at most 1.0.
//
// The out-of-core component fill of a 512 x 512 x 1000 mask holding one
// large blob and scattered specks, beside one write and one read of a byte
// work file of the same volume (one byte per voxel) in the same folder;
// target ratio at most 3.0. Also beside one write and one read of a packed
// work file (one bit per voxel, as the fill's own). Its peak memory beyond
// the caller's mask is printed beside three slices and the packed mask (the
// target).
//
// Usage: volume_tools_bench [folder for the files; default the temp folder]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "importer/volume/fills/mask_component_fill.h"
#include "importer/volume/filters/gaussian_smoothing.h"
#include "importer/volume/masks/packed_planes.h"
#include "importer/volume/masks/work_file.h"
#include "platform/child_process.h"

namespace {

using qv::bench::Clock;
using qv::bench::seconds_since;
namespace fs = std::filesystem;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long status_kb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

// Restarts the peak resident size from the present one.
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs the scipy peer on a raw volume; its seconds, or 0 when it failed.
double scipy_seconds(const std::string& script, const std::string& raw, int32_t n, const std::string& answer) {
  const auto child = qv::ChildProcess::start({"/usr/bin/python3", script, raw, std::to_string(n), answer}, "",
                                             qv::ChildProcess::Output::Discard);
  if (!child || child->wait(10) != 0) return 0;
  double seconds = 0;
  std::ifstream(answer) >> seconds;
  return seconds;
}

int gaussian(const std::string& folder, const std::string& scripts) {
  constexpr int32_t n = 256;
  const qv::VolumeSizeData size{n, n, n};
  std::vector<float> volume(static_cast<std::size_t>(n) * n * n), out(volume.size());
  std::mt19937 random(3);
  std::uniform_real_distribution<float> value(-1000.0f, 3000.0f);
  for (float& v : volume) v = value(random);
  const auto start = Clock::now();
  qv::smooth_volume_gaussian(size, 2, volume.data(), out.data());
  const double ours = seconds_since(start);

  const std::string raw = folder + "/gaussian_bench.raw";
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(volume.data()), static_cast<std::streamsize>(volume.size() * sizeof(float)));
  const std::string answer = folder + "/gaussian_bench.txt";
  const double theirs = scipy_seconds(scripts + "/scipy_convolve.py", raw, n, answer);
  fs::remove(raw);
  fs::remove(answer);
  if (theirs <= 0) {
    std::fprintf(stderr, "the scipy convolution failed\n");
    return 1;
  }
  std::printf("Gaussian 5x5x5 on 256^3: %.3f s, scipy.ndimage.convolve %.3f s: ratio %.3f (target <= 1.0)\n", ours,
              theirs, ours / theirs);
  return 0;
}

// One write and one read of a work file of `slices` slices of
// `slice_bytes`, slice by slice.
double work_file_round_trip(const std::string& path, int32_t slices, std::size_t slice_bytes) {
  std::vector<uint8_t> slice(slice_bytes, 1);
  const auto start = Clock::now();
  {
    qv::WorkFile work(path, slices, slice_bytes, qv::PositionedFile::Access::create);
    for (int32_t k = 0; k < slices; ++k) work.write_slices(k, k, slice.data());
    work.close();
  }
  {
    qv::WorkFile work(path, slices, slice_bytes, qv::PositionedFile::Access::read);
    for (int32_t k = 0; k < slices; ++k) work.read_slices(k, k, slice.data());
  }
  const double took = seconds_since(start);
  fs::remove(path);
  return took;
}

int component_fill(const std::string& folder) {
  const qv::VolumeSizeData size{512, 512, 1000};
  const qv::MaskSizeData mask{64, 512, 1000};
  std::vector<uint8_t> bits(static_cast<std::size_t>(64) * 512 * 1000, 0);
  std::mt19937 random(7);
  for (int32_t z = 0; z < size.nz; ++z)
    for (int32_t y = 0; y < size.ny; ++y)
      for (int32_t x = 0; x < size.nx; ++x) {
        const double dx = (x - 256) / 220.0, dy = (y - 256) / 200.0, dz = (z - 500) / 460.0;
        const bool blob = dx * dx + dy * dy + dz * dz <= 1.0;
        if (blob || random() % 1000 == 0)
          bits[(static_cast<std::size_t>(z) * 512 + y) * 64 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
  std::vector<double> x(512), y(512), z(1000);
  for (int i = 0; i < 512; ++i) x[i] = y[i] = 0.5 * i;
  for (int i = 0; i < 1000; ++i) z[i] = 0.625 * i;
  const std::string path = folder + "/fill_bench.xyz";

  reset_peak_memory();
  const long before_kb = status_kb("VmRSS");
  const auto start = Clock::now();
  const int result =
      qv::fill_mask_component_file(bits.data(), size, mask, 0, x.data(), y.data(), z.data(), 0, 256, 256, 500, path);
  const double fill = seconds_since(start);
  const long peak_kb = status_kb("VmHWM") - before_kb;
  fs::remove(path);
  if (result != 1) {
    std::fprintf(stderr, "the component fill failed\n");
    return 1;
  }
  const double bytes_io = work_file_round_trip(folder + "/fill_bench.raw", size.nz, 512 * 512);
  const double packed_io =
      work_file_round_trip(folder + "/fill_bench.raw", size.nz, qv::packed_plane_of(size).byte_count());
  const double slices_kb = 3.0 * 512 * 512 / 1024, mask_kb = static_cast<double>(bits.size()) / 1024;
  std::printf(
      "component fill of 512x512x1000: %.3f s, one write and one read of a byte work file %.3f s: ratio %.3f "
      "(target <= 3.0)\n",
      fill, bytes_io, fill / bytes_io);
  std::printf(
      "  the same fill beside one write and one read of a packed work file (1 bit a voxel) %.3f s: ratio %.3f\n",
      packed_io, fill / packed_io);
  std::printf("fill memory beyond the caller's mask %.0f kB; three slices %.0f kB, packed mask %.0f kB\n",
              static_cast<double>(peak_kb), slices_kb, mask_kb);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : fs::temp_directory_path().string();
  const std::string scripts = QV_BENCH_FOLDER;
  return component_fill(folder) != 0 || gaussian(folder, scripts) != 0 ? 1 : 0;
}
