// Noting the model of a project whose volume is 1 GB (model_stamp: every
// component read whole for its digest), timed beside its peer in the same
// run: a plain read of the same files in the same blocks, the least any
// look at their bytes costs. Each round runs both, from the page cache
// (the volume just written) and from the disk (the files' cached pages
// dropped before each); the ratios of the totals and of the best rounds
// are printed (on a shared disk the best round shows the least noise).
// Target: at most 1.15 from the disk, where a volume of a few GB is read.
// Run: model_stamp_bench [--rounds N] [--folder F] [MB ...] (default 1024 MB,
// 3 rounds, a folder under /tmp).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "project/kept/model_stamp.h"
#include "project/set_file.h"
#include "project/sys_file.h"

namespace {

using qv::bench::Clock;
using qv::bench::seconds_since;

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

std::vector<std::string> model_files(const std::string& base) {
  std::vector<std::string> files = {base + ".sys", base + ".set"};
  for (std::string_view extension : qv::kModelExtensions) files.push_back(base + std::string(extension));
  return files;
}

// The project "<base>.sys" with a volume of `megabytes` and small other
// components.
bool lay_out(const std::string& base, long megabytes) {
  if (qv::write_sys_file(base + ".sys", qv::new_project_sys_data()) != 1 ||
      qv::write_set_file(base + ".set", qv::new_project_set_data()) != 1)
    return false;
  for (std::string_view extension : qv::kModelExtensions) {
    std::FILE* out = std::fopen((base + std::string(extension)).c_str(), "wb");
    if (!out) return false;
    std::vector<unsigned char> block(extension == qv::kExtCtm ? kBlockBytes : 4096);
    const long blocks = extension == qv::kExtCtm ? megabytes : 1;
    for (long b = 0; b < blocks; ++b) {
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 131 + b);
      std::fwrite(block.data(), 1, block.size(), out);
    }
    if (std::fflush(out) != 0 || ::fsync(::fileno(out)) != 0) std::printf("  cannot write %s\n", extension.data());
    std::fclose(out);
  }
  return true;
}

// Drops the cached pages of the files, so that the next read comes from
// the disk (their bytes are synced, so nothing is lost).
void drop_cached(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) continue;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

// The peer: every file read in blocks of the digest's size, the bytes
// touched. Seconds taken.
double plain_read(const std::vector<std::string>& files) {
  const auto start = Clock::now();
  std::vector<unsigned char> block(kBlockBytes);
  unsigned sum = 0;
  for (const std::string& file : files) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) continue;
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), in)) > 0;) sum += block[got - 1];
    std::fclose(in);
  }
  const double seconds = seconds_since(start);
  if (sum == 1) std::printf(" ");  // keeps the reads
  return seconds;
}

double noting(const std::string& sys) {
  const auto start = Clock::now();
  const qv::ModelStamp stamp = qv::model_stamp(sys);
  const double seconds = seconds_since(start);
  if (!stamp.contents[1]) std::printf("  the volume could not be read\n");
  return seconds;
}

void run(const std::string& folder, long megabytes, int rounds) {
  std::filesystem::create_directories(folder);
  const std::string base = folder + "/volume", sys = base + ".sys";
  if (!lay_out(base, megabytes)) {
    std::printf("cannot lay out %s\n", base.c_str());
    return;
  }
  const std::vector<std::string> files = model_files(base);
  std::printf("%ld MB volume:\n", megabytes);
  // A first read, untimed: the new volume's writeback is over before any
  // round.
  drop_cached(files);
  plain_read(files);
  double cached[2] = {0, 0}, from_disk[2] = {0, 0};
  double best_cached[2] = {1e9, 1e9}, best_disk[2] = {1e9, 1e9};
  for (int round = 0; round < rounds; ++round) {
    const double read_cached = plain_read(files), note_cached = noting(sys);
    // Each first in turn, so that neither gains from what the other left.
    double read_disk = 0, note_disk = 0;
    for (int turn = 0; turn < 2; ++turn) {
      drop_cached(files);
      if ((round + turn) % 2 == 0)
        read_disk = plain_read(files);
      else
        note_disk = noting(sys);
    }
    std::printf("  round %d: cached %.3f s noted / %.3f s read; disk %.3f s noted / %.3f s read\n", round + 1,
                note_cached, read_cached, note_disk, read_disk);
    const double rounds_times[2][2] = {{note_cached, read_cached}, {note_disk, read_disk}};
    for (int i = 0; i < 2; ++i) {
      cached[i] += rounds_times[0][i];
      from_disk[i] += rounds_times[1][i];
      best_cached[i] = std::min(best_cached[i], rounds_times[0][i]);
      best_disk[i] = std::min(best_disk[i], rounds_times[1][i]);
    }
  }
  std::printf("  noted at %.0f MB/s from the disk; ratio to the plain read from the disk: %.2f of the totals, "
              "%.2f of the best rounds (target 1.15); cached: %.2f, %.2f\n",
              megabytes * rounds / from_disk[0], from_disk[0] / from_disk[1], best_disk[0] / best_disk[1],
              cached[0] / cached[1], best_cached[0] / best_cached[1]);
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  int rounds = 3;
  std::string folder = "/tmp/qv_bench_model_stamp";
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--rounds") == 0 && k + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++k]));
    else if (std::strcmp(argv[k], "--folder") == 0 && k + 1 < argc)
      folder = argv[++k];
    else
      sizes.push_back(std::atol(argv[k]));
  }
  if (sizes.empty()) sizes = {1024};
  for (long megabytes : sizes) run(folder, megabytes, rounds);
}
