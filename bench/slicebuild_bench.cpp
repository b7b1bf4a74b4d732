// The whole build of a project from a 1000-slice stack, with the median
// filter on, for JPEG, 16-bit LZW TIFF and 24-bit BMP stacks, side by side
// with its peers in one run:
//   (a) djpeg of the same JPEG stack to /dev/null, one process after another;
//   (b) OpenCV's 3x3 median filter on one thread over the same slices,
//       against the importer's median alone on one thread.
// Each build runs in a child process of its own, so that its peak memory is
// its own; the output goes to a memory file system, so that the final sync
// costs nothing. Targets: JPEG build / (a) <= 1.0; median / (b) <= 1.0;
// peak memory <= the volume + 10%.
// Run: slicebuild_bench STACK_FOLDER OUTPUT_FOLDER (stacks made by
// make_slice_stack.py, see slicebuild_bench.sh).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "common/language/dialogs.h"
#include "common/language/localize.h"
#include "importer/stack/images/slice_images.h"
#include "importer/stack/median_filter.h"
#include "importer/stack/stack_build.h"
#include "platform/child_process.h"
#include "platform/files/files.h"
#include "platform/system.h"

namespace {

using qv::bench::Clock;
using qv::bench::seconds_since;
using qv::bench::peak_kilobytes;
namespace fs = std::filesystem;

std::vector<std::string> images_in(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::directory_iterator(folder)) paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Answers every question with Yes and reports every notice: a benchmark
// build must not show one.
class Unattended : public qv::Dialogs {
 public:
  int message_dialog(const qv::MessageDialogRequest&) override { return qv::kResultYes; }
  void message_box(const std::string& text, qv::DialogKind) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  std::string open_file(const qv::FileChoiceRequest&) override { return ""; }
  std::vector<std::string> open_files(const qv::FileChoiceRequest&) override { return {}; }
  std::string save_file(const qv::FileChoiceRequest&) override { return ""; }
};

class Silent : public qv::StackBuildView {
 public:
  void show_progress(int) override {}
  void size_found(int32_t, int32_t) override {}
};

// Child mode: one build; prints its seconds and peak kilobytes.
int run_build(const std::string& folder, const std::string& sys) {
  qv::StackBuildInput input;
  input.images = images_in(folder);
  input.median = true;
  if (qv::make_project_paths(sys, input.output) != 1) return 2;
  Unattended dialogs;
  qv::Localize localize;
  Silent view;
  const auto start = Clock::now();
  const bool built = qv::build_stack_project(input, dialogs, localize, view, qv::processor_count());
  const double seconds = seconds_since(start);
  if (!built) return 1;
  std::printf("%.6f %ld\n", seconds, peak_kilobytes());
  return 0;
}

// Child mode: the median alone on one thread over the slices of a stack,
// loaded first; prints its seconds.
int run_median(const std::string& folder) {
  const std::vector<std::string> paths = images_in(folder);
  int32_t width = 0, height = 0;
  std::string reason;
  if (qv::read_image_size(paths[0], qv::image_kind_of(paths[0]), width, height, reason) != qv::ImageRead::kRead)
    return 1;
  const std::size_t plane = static_cast<std::size_t>(width) * height;
  std::vector<uint16_t> slices(plane * paths.size()), filtered(slices.size());
  for (std::size_t k = 0; k < paths.size(); ++k)
    if (qv::read_image_slice(paths[k], qv::image_kind_of(paths[k]), {width, height, false}, &slices[k * plane],
                             reason) != qv::ImageRead::kRead)
      return 1;
  const auto start = Clock::now();
  for (std::size_t k = 0; k < paths.size(); ++k)
    qv::median_filter_3x3(&slices[k * plane], width, height, &filtered[k * plane]);
  std::printf("%.6f\n", seconds_since(start));
  return 0;
}

// Runs a child to its end; its printed output, or none when it failed.
std::optional<std::string> output_of(const std::vector<std::string>& argv) {
  auto child = qv::ChildProcess::start(argv, "");
  if (!child) return std::nullopt;
  std::string text;
  while (child->running()) {
    child->drain_output(text);
    qv::sleep_ms(1);
  }
  child->drain_output(text);
  if (child->exit_code() != 0) return std::nullopt;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--build") return run_build(argv[2], argv[3]);
  if (argc == 3 && std::string(argv[1]) == "--median") return run_median(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: slicebuild_bench STACK_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string stack = argv[1], out = argv[2];
  const std::string self = (fs::path(qv::running_program_folder()) / "slicebuild_bench").string();
  const std::string scripts = QV_BENCH_FOLDER;
  const std::string jpeg = stack + "/jpeg";
  const std::size_t count = images_in(jpeg).size();

  // (a) djpeg, one process after another.
  std::vector<std::string> djpeg = {"/bin/sh", "-c", "for f in \"$@\"; do djpeg -outfile /dev/null \"$f\" || exit 1; done",
                                    "sh"};
  for (const std::string& path : images_in(jpeg)) djpeg.push_back(path);
  auto start = Clock::now();
  if (!output_of(djpeg)) {
    std::fprintf(stderr, "djpeg failed\n");
    return 1;
  }
  const double djpeg_seconds = seconds_since(start);

  std::printf("%zu slices; output in %s\n\n", count, out.c_str());
  std::printf("%-6s %10s %10s %14s\n", "stack", "build s", "peak MB", "vs volume");
  double jpeg_seconds = 0;
  for (const char* kind : {"jpeg", "tiff", "bmp"}) {
    fs::remove_all(out);
    fs::create_directories(out);
    const auto line = output_of({self, "--build", stack + "/" + kind, out + "/bench.sys"});
    double seconds = 0;
    long peak_kb = 0;
    if (!line || std::sscanf(line->c_str(), "%lf %ld", &seconds, &peak_kb) != 2) {
      std::fprintf(stderr, "the %s build failed\n", kind);
      return 1;
    }
    if (std::string(kind) == "jpeg") jpeg_seconds = seconds;
    // The volume of 16-bit voxels, from the size of the written slices.
    const double volume_mb = 512.0 * 512.0 * 2.0 * static_cast<double>(count) / (1024 * 1024);
    std::printf("%-6s %10.3f %10.1f %13.3fx\n", kind, seconds, peak_kb / 1024.0, peak_kb / 1024.0 / volume_mb);
  }
  fs::remove_all(out);

  const auto ours = output_of({self, "--median", jpeg});
  const auto theirs = output_of({"/usr/bin/python3", scripts + "/opencv_median.py", jpeg});
  const double median_seconds = ours ? std::atof(ours->c_str()) : 0;
  const double opencv_seconds = theirs ? std::atof(theirs->c_str()) : 0;
  if (median_seconds <= 0 || opencv_seconds <= 0) {
    std::fprintf(stderr, "a median run failed\n");
    return 1;
  }
  std::printf("\nJPEG build %.3f s, djpeg one after another %.3f s: ratio %.3f (target <= 1.0)\n", jpeg_seconds,
              djpeg_seconds, jpeg_seconds / djpeg_seconds);
  std::printf("median on one thread %.3f s, OpenCV medianBlur 3x3 on one thread %.3f s: ratio %.3f (target <= 1.0)\n",
              median_seconds, opencv_seconds, median_seconds / opencv_seconds);
  return 0;
}
