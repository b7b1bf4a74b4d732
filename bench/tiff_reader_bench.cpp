// read_tiff_file on 1000 CT-like slices of 512 x 512 16-bit grey, LZW with
// horizontal differencing, written by libtiff; each iteration also reads the
// same files with libtiff's own strip reading (open, every strip decoded,
// close). The counter vs_libtiff is the reader's time over libtiff's; the
// target is at most 1.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "importer/tiff/tiff_reader.h"

namespace {

// Each benchmark iteration reads all 1000 files twice, once with the reader and once with libtiff,
// so one iteration holds 2000 file reads.
constexpr int kFiles = 1000;
constexpr int kSide = 512;

// A round phantom with a bright rim and noise, changing from slice to slice.
std::vector<uint16_t> slice(int k, std::mt19937& random) {
  std::normal_distribution<double> noise(0.0, 12.0);
  std::vector<uint16_t> pixels(kSide * kSide);
  // The phantom's radius drifts slowly with the slice number. At k = 0 it is 180, and near k = 157
  // (sin close to 1) it is about 220, so the disc stays between 140 and 220 pixels.
  const double radius = 180.0 + 40.0 * std::sin(k * 0.01);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const double r = std::hypot(x - 256.0, y - 256.0);
      // There are three bands. Outside the radius the base is 0. A 15-pixel rim gets 2800. The
      // inside gets 1100 plus a stripe 2 * (x % 37) of up to 72. For example, at the centre x =
      // 256 gives 256 % 37 = 34, so the base is 1168 and the pixel is about 2168 before noise.
      const double base = r > radius ? 0.0 : r > radius - 15.0 ? 2800.0 : 1100.0 + 2.0 * (x % 37);
      // The clamp at 0 keeps a negative sum out of the unsigned cast. The 1000 offset with noise
      // of deviation 12 keeps even the empty background near 1000.
      pixels[y * kSide + x] = static_cast<uint16_t>(std::max(0.0, base + 1000.0 + noise(random)));
    }
  return pixels;
}

bool write_slice(const std::string& path, const std::vector<uint16_t>& pixels) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  // With a size of 0, libtiff picks its own rows per strip, so each file may hold several LZW
  // strips.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  bool ok = true;
  // Writing stops at the first scanline that fails. The file is still closed, and the slice is
  // reported as not written.
  for (int y = 0; y < kSide && ok; ++y)
    ok = TIFFWriteScanline(tif, const_cast<uint16_t*>(&pixels[y * kSide]), static_cast<uint32_t>(y), 0) == 1;
  TIFFClose(tif);
  return ok;
}

// The files, written once for the whole run and removed at its end.
struct Slices {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_tiff_bench";
  std::vector<std::string> paths;

  Slices() {
    std::filesystem::create_directories(folder);
    std::mt19937 random(3);
    for (int k = 0; k < kFiles; ++k) {
      paths.push_back((folder / ("slice" + std::to_string(k) + ".tif")).string());
      // A failed write is only reported. Its path stays in the list, and both read loops skip a
      // file they cannot open.
      if (!write_slice(paths.back(), slice(k, random))) std::fprintf(stderr, "cannot write %s\n", paths.back().c_str());
    }
  }
  ~Slices() { std::filesystem::remove_all(folder); }
};

// The function-local static is built on the first call and destroyed at exit, so the files are
// written once per run and the folder is removed afterwards.
const Slices& slices() {
  static const Slices s;
  return s;
}

template <class F>
double seconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int64_t read_all_with_reader() {
  int64_t sum = 0;
  for (const std::string& path : slices().paths) {
    qv::TiffData tiff;
    // Only the middle pixel is summed as a cross-check. For 512 x 512 that is index 131072 (row
    // 256, column 0), the same one the libtiff loop takes. The data is freed whether or not the
    // read succeeded.
    if (qv::read_tiff_file(path, tiff) == 1) sum += tiff.values[tiff.pixel_count / 2];
    qv::free_tiff_data(tiff);
  }
  return sum;
}

int64_t read_all_with_libtiff() {
  int64_t sum = 0;
  std::vector<uint16_t> pixels(kSide * kSide);
  for (const std::string& path : slices().paths) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) continue;
    auto* at = reinterpret_cast<uint8_t*>(pixels.data());
    // The loop tracks the bytes left, starting at 524288. Each decoded strip moves the write
    // position on, and the loop ends when the buffer is full, the strips run out, or a strip
    // fails.
    tmsize_t left = static_cast<tmsize_t>(pixels.size() * 2);
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tif) && left > 0; ++s) {
      const tmsize_t got = TIFFReadEncodedStrip(tif, s, at, left);
      if (got < 0) break;
      at += got;
      left -= got;
    }
    TIFFClose(tif);
    sum += pixels[pixels.size() / 2];
  }
  return sum;
}

void BM_read_tiff_files(benchmark::State& state) {
  // Building the files here keeps writing them out of the first timed iteration.
  slices();
  double ours_total = 0, libtiff_total = 0;
  int64_t ours_sum = 0, libtiff_sum = 0;
  for (auto _ : state) {
    const double ours = seconds([&] { ours_sum = read_all_with_reader(); });
    libtiff_total += seconds([&] { libtiff_sum = read_all_with_libtiff(); });
    ours_total += ours;
    // Only the reader's time counts as the iteration's manual time; libtiff's time goes only into
    // the counters.
    state.SetIterationTime(ours);
  }
  // The sums compared are those of the last iteration.
  if (ours_sum != libtiff_sum) state.SkipWithError("the reader and libtiff disagree");
  state.counters["libtiff_ms"] = 1000.0 * libtiff_total / static_cast<double>(state.iterations());
  state.counters["vs_libtiff"] = ours_total / libtiff_total;
}

BENCHMARK(BM_read_tiff_files)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
