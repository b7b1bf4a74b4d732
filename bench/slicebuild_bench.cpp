// The whole build of a project from a 1000-slice stack, with the median
// filter on, for JPEG, 16-bit LZW TIFF and 24-bit BMP stacks, side by side
// with its peers in one run:
//   peer: the least work the build of the stack can do, on one thread in one
//         process (slicebuild_peers.h): the stack decoded by libjpeg-turbo,
//         by libtiff, or read whole (BMP), then the bytes of the four files
//         the build wrote written again;
//   djpeg of the same JPEG stack to /dev/null, one process after another;
//   OpenCV's 3x3 median filter on one thread over the same slices, against
//   the importer's median alone on one thread.
// Last, the stacks of JPEGs whose headers claim more than their data holds
// (Huffman-coded ones claiming 30000 x 30000 pixels, an arithmetic-coded one
// 24000 x 24000, progressive arithmetic-coded ones 16000 x 16000) are built:
// each must be refused with the first image's load message, at a peak under
// 100 MB.
// Each build and each peer runs in a child process of its own, so that its
// peak memory is its own, REPEAT times (3 unless given), of which the
// fastest counts: the machine may be shared. The output goes to a memory
// file system, so that the final sync costs nothing. Targets: a build on the
// work threads at most 1.0 x its peer, on one thread at most 2.0 x; peak
// memory at most the volume + 10%; median / OpenCV's at most 1.0.
// Run: slicebuild_bench STACK_FOLDER OUTPUT_FOLDER [REPEAT] (stacks made by
// make_slice_stack.py, see slicebuild_bench.sh).
#include <algorithm>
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
#include "platform/threads/work_threads.h"
#include "slicebuild_peers.h"

namespace {

using qv::bench::Clock;
using qv::bench::seconds_since;
using qv::bench::peak_kilobytes;
namespace fs = std::filesystem;

constexpr const char* kOutputs[] = {".ctm", ".sys", ".set", ".pai"};

std::vector<std::string> images_in(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::directory_iterator(folder)) paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Answers every question with Yes and keeps the last notice; a benchmark
// build that should succeed reports it.
class Unattended : public qv::Dialogs {
 public:
  int message_dialog(const qv::MessageDialogRequest&) override { return qv::kResultYes; }
  void message_box(const std::string& text, qv::DialogKind) override { notice = text; }
  void message_box_with_details(const std::string& text, const std::string&, qv::DialogKind) override {
    notice = text;
  }
  std::string open_file(const qv::FileChoiceRequest&) override { return ""; }
  std::vector<std::string> open_files(const qv::FileChoiceRequest&) override { return {}; }
  std::string save_file(const qv::FileChoiceRequest&) override { return ""; }

  std::string notice;
};

class Silent : public qv::StackBuildView {
 public:
  void show_progress(int) override {}
  void size_found(int32_t, int32_t) override {}
};

// One build of the stack in `folder` with the median on, on `threads`
// threads, its large passes included: its seconds, or none when it was
// refused (`notice` then holds the message).
std::optional<double> timed_build(const std::string& folder, const std::string& sys, int threads,
                                  std::string& notice) {
  qv::set_work_threads(threads);
  qv::StackBuildInput input;
  input.images = images_in(folder);
  input.median = true;
  if (qv::make_project_paths(sys, input.output) != 1) return std::nullopt;
  Unattended dialogs;
  qv::Localize localize;
  Silent view;
  const auto start = Clock::now();
  const bool built = qv::build_stack_project(input, dialogs, localize, view, threads);
  const double seconds = seconds_since(start);
  notice = dialogs.notice;
  if (!built) return std::nullopt;
  return seconds;
}

// Child mode: one build; prints its seconds and peak kilobytes.
int run_build(const std::string& folder, const std::string& sys, int threads) {
  std::string notice;
  const auto seconds = timed_build(folder, sys, threads, notice);
  if (!seconds) {
    std::fprintf(stderr, "%s\n", notice.c_str());
    return 1;
  }
  std::printf("%.6f %ld\n", *seconds, peak_kilobytes());
  return 0;
}

// Child mode: a build of a stack that must be refused; prints its peak
// kilobytes and the message, one line.
int run_refused(const std::string& folder, const std::string& sys) {
  std::string notice;
  if (timed_build(folder, sys, qv::processor_count(), notice)) return 1;
  std::replace(notice.begin(), notice.end(), '\n', ' ');
  std::printf("%ld %s\n", peak_kilobytes(), notice.c_str());
  return 0;
}

// Child mode: the peer of a build of the `kind` stack in `folder`, writing
// files of the given sizes into `out`; prints its seconds and peak kilobytes.
int run_peer(const std::string& kind, const std::string& folder, const std::string& out,
             const std::vector<std::size_t>& sizes) {
  const std::vector<std::string> paths = images_in(folder);
  std::vector<uint8_t> image;
  const auto start = Clock::now();
  for (const std::string& path : paths)
    if (!qv::bench::peer_decode(kind, path, image)) return 1;
  for (std::size_t i = 0; i < sizes.size(); ++i)
    if (!qv::bench::write_bytes(out + "/peer" + kOutputs[i], sizes[i])) return 1;
  std::printf("%.6f %ld\n", seconds_since(start), peak_kilobytes());
  return 0;
}

// Child mode: the median alone on one thread over the slices of a stack,
// loaded first; prints its seconds.
int run_median(const std::string& folder) {
  const std::vector<std::string> paths = images_in(folder);
  int32_t width = 0, height = 0;
  qv::Reason reason;
  if (qv::read_image_size(paths[0], qv::image_kind_of(paths[0]), width, height, reason) != qv::ImageRead::kRead)
    return 1;
  const std::size_t plane = static_cast<std::size_t>(width) * height;
  std::vector<uint16_t> slices(plane * paths.size());
  for (std::size_t k = 0; k < paths.size(); ++k)
    if (qv::read_image_slice(paths[k], qv::image_kind_of(paths[k]), {width, height, false}, &slices[k * plane],
                             reason) != qv::ImageRead::kRead)
      return 1;
  const auto start = Clock::now();
  for (std::size_t k = 0; k < paths.size(); ++k)
    qv::median_filter_3x3(&slices[k * plane], width, height, 0);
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

// Seconds and peak memory of a child run.
struct Run {
  double seconds = 0;
  long peak_kb = 0;
};

// The fastest of `repeat` runs of a child that prints its seconds and peak
// kilobytes, with the peak of that run; none when one failed. `before` runs
// ahead of each (not timed).
std::optional<Run> fastest_of(int repeat, const std::vector<std::string>& argv, void (*before)(const std::string&),
                              const std::string& folder) {
  std::optional<Run> best;
  for (int i = 0; i < repeat; ++i) {
    before(folder);
    const auto line = output_of(argv);
    Run run;
    if (!line || std::sscanf(line->c_str(), "%lf %ld", &run.seconds, &run.peak_kb) != 2) return std::nullopt;
    if (!best || run.seconds < best->seconds) best = run;
  }
  return best;
}

void fresh_folder(const std::string& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

// The fastest of `repeat` runs of a command, in seconds; 0 when one failed.
double fastest_command(int repeat, const std::vector<std::string>& argv) {
  double best = 0;
  for (int i = 0; i < repeat; ++i) {
    const auto start = Clock::now();
    if (!output_of(argv)) return 0;
    const double seconds = seconds_since(start);
    if (best == 0 || seconds < best) best = seconds;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--build") return run_build(argv[2], argv[3], std::atoi(argv[4]));
  if (argc == 9 && std::string(argv[1]) == "--peer") {
    std::vector<std::size_t> sizes;
    for (int i = 5; i < 9; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    return run_peer(argv[2], argv[3], argv[4], sizes);
  }
  if (argc == 3 && std::string(argv[1]) == "--median") return run_median(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "--refused") return run_refused(argv[2], argv[3]);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: slicebuild_bench STACK_FOLDER OUTPUT_FOLDER [REPEAT]\n");
    return 2;
  }
  const std::string stack = argv[1], out = argv[2];
  const int repeat = argc == 4 ? std::max(std::atoi(argv[3]), 1) : 3;
  const std::string self = (fs::path(qv::running_program_folder()) / "slicebuild_bench").string();
  const std::string scripts = QV_BENCH_FOLDER;
  const std::string jpeg = stack + "/jpeg";
  const std::size_t count = images_in(jpeg).size();
  const int threads = qv::processor_count();
  const std::string sys = out + "/bench.sys";

  std::printf("%zu slices; output in %s; fastest of %d runs; %d work threads\n\n", count, out.c_str(), repeat,
              threads);
  std::printf("%-5s %8s %10s %7s %10s %7s %9s %10s\n", "stack", "peer s", "build s", "ratio", "1-thread s", "ratio",
              "peak MB", "vs volume");
  double jpeg_seconds = 0;
  for (const char* kind : {"jpeg", "tiff", "bmp"}) {
    const std::string images = stack + "/" + kind;
    const auto built = fastest_of(repeat, {self, "--build", images, sys, std::to_string(threads)}, fresh_folder, out);
    const auto alone = fastest_of(repeat, {self, "--build", images, sys, "1"}, fresh_folder, out);
    if (!built || !alone) {
      std::fprintf(stderr, "the %s build failed\n", kind);
      return 1;
    }
    std::vector<std::string> peer = {self, "--peer", kind, images, out};
    for (const char* ext : kOutputs) peer.push_back(std::to_string(fs::file_size(out + "/bench" + ext)));
    const auto floor = fastest_of(repeat, peer, [](const std::string&) {}, out);
    if (!floor) {
      std::fprintf(stderr, "the %s peer failed\n", kind);
      return 1;
    }
    if (std::string(kind) == "jpeg") jpeg_seconds = built->seconds;
    // The volume of 16-bit voxels, from the size of the slices.
    const double volume_mb = 512.0 * 512.0 * 2.0 * static_cast<double>(count) / (1024 * 1024);
    std::printf("%-5s %8.3f %10.3f %6.2fx %10.3f %6.2fx %9.1f %9.3fx\n", kind, floor->seconds, built->seconds,
                built->seconds / floor->seconds, alone->seconds, alone->seconds / floor->seconds,
                built->peak_kb / 1024.0, built->peak_kb / 1024.0 / volume_mb);
  }
  fs::remove_all(out);
  std::printf("targets: on the work threads <= 1.00x the peer, on one thread <= 2.00x, peak <= 1.100x the volume\n");

  std::vector<std::string> djpeg = {"/bin/sh", "-c",
                                    "for f in \"$@\"; do djpeg -outfile /dev/null \"$f\" || exit 1; done", "sh"};
  for (const std::string& path : images_in(jpeg)) djpeg.push_back(path);
  const double djpeg_seconds = fastest_command(repeat, djpeg);
  const auto ours = output_of({self, "--median", jpeg});
  const double median_seconds = ours ? std::atof(ours->c_str()) : 0;
  const auto theirs = output_of({"/usr/bin/python3", scripts + "/opencv_median.py", jpeg});
  const double opencv_seconds = theirs ? std::atof(theirs->c_str()) : 0;
  if (djpeg_seconds <= 0 || median_seconds <= 0 || opencv_seconds <= 0) {
    std::fprintf(stderr, "djpeg or a median run failed\n");
    return 1;
  }
  std::printf("\nJPEG build on the work threads %.3f s, djpeg one process after another %.3f s: ratio %.3f\n",
              jpeg_seconds, djpeg_seconds, jpeg_seconds / djpeg_seconds);
  std::printf("median on one thread %.3f s, OpenCV medianBlur 3x3 on one thread %.3f s: ratio %.3f (target <= 1.0)\n",
              median_seconds, opencv_seconds, median_seconds / opencv_seconds);

  std::printf("\n");
  const struct {
    const char* folder;
    const char* claims;
  } claims[] = {{"huge", "JPEGs claiming 30000 x 30000"},
                {"arithmetic", "arithmetic-coded JPEG claiming 24000 x 24000"},
                {"progressive", "progressive arithmetic-coded JPEGs claiming 16000 x 16000"}};
  for (const auto& c : claims) {
    fresh_folder(out);
    const std::string images = stack + "/" + c.folder;
    const auto refused = output_of({self, "--refused", images, sys});
    fs::remove_all(out);
    long peak_kb = 0;
    int message_at = 0;
    if (!refused || std::sscanf(refused->c_str(), "%ld %n", &peak_kb, &message_at) != 1) {
      std::fprintf(stderr, "the stack in %s was not refused\n", images.c_str());
      return 1;
    }
    std::printf("%zu %s: refused at a peak of %.1f MB (target < 100 MB) with: %s", images_in(images).size(), c.claims,
                peak_kb / 1024.0, refused->c_str() + message_at);
  }
  return 0;
}
