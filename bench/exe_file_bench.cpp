// The solver input written from a generated project of 6 k^3 tetrahedra
// (k = 100: 6 million), timed beside its peer in the same run: reading the
// five input files into fresh memory and writing the same output bytes with
// an fsync, which is all the disk work the writer cannot avoid. Each round
// loads the project into fresh records and writes the solver input with the
// density floor (CQvfilesData::Load + WriteSolverInput), then runs the peer;
// the ratio of the totals is printed. Target: at most 1.15.
// Run: exe_file_bench [--shells-from-solids] [--rounds N] [k ...]
// (default k 100, 3 rounds). With --shells-from-solids the shells lie below
// the floor and take their values from the adjacent solids, so the floor
// builds its face table.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "project/solver/analysis_records.h"
#include "sample_project/cube_project.h"
#include "bench_clock.h"

namespace {

using qv::bench::Clock;
using qv::bench::seconds_since;
using qv::bench::peak_megabytes;

std::vector<char> file_bytes(const std::string& path) {
  std::vector<char> bytes(std::filesystem::file_size(path));
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in || std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) std::printf("  cannot read %s\n", path.c_str());
  if (in) std::fclose(in);
  return bytes;
}

// The peer: every input read into fresh memory, the output's bytes written
// and synced. Seconds taken.
double peer_round(const std::string& base, const std::vector<char>& output, const std::string& peer_path) {
  const auto start = Clock::now();
  std::vector<std::unique_ptr<char[]>> inputs;
  for (const char* ext : {".set", ".geom", ".prop", ".forc", ".cond"}) {
    const std::string path = base + ext;
    const auto size = std::filesystem::file_size(path);
    inputs.emplace_back(new char[size]);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in || std::fread(inputs.back().get(), 1, size, in) != size) std::printf("  peer cannot read %s\n", ext);
    if (in) std::fclose(in);
  }
  std::FILE* out = std::fopen(peer_path.c_str(), "wb");
  if (!out || std::fwrite(output.data(), 1, output.size(), out) != output.size() || std::fflush(out) != 0 ||
      ::fsync(::fileno(out)) != 0)
    std::printf("  peer cannot write\n");
  if (out) std::fclose(out);
  return seconds_since(start);
}

void run(int k, bool shells_from_solids, int rounds) {
  const std::string folder = "/tmp/qv_bench_exe_" + std::to_string(k);
  std::filesystem::create_directories(folder);
  const std::string base = folder + "/cube", project = base + ".sys", output = folder + "/EXEC.BINP";
  auto start = Clock::now();
  if (!qv::sample::write_cube_project(base, {k, shells_from_solids})) std::printf("  cannot generate\n");
  std::printf("k=%d (%lld tetrahedra%s): generated in %.2f s\n", k, 6LL * k * k * k,
              shells_from_solids ? ", shells from solids" : "", seconds_since(start));

  double ours_total = 0, peer_total = 0;
  std::vector<char> written;
  for (int round = 0; round < rounds; ++round) {
    start = Clock::now();
    double load = 0;
    {
      qv::CQvfilesData records;
      if (records.Load(project) != 1) std::printf("  load failed\n");
      load = seconds_since(start);
      if (records.WriteSolverInput(output, project, 0) != 1) std::printf("  write failed\n");
    }
    const double ours = seconds_since(start);
    if (written.empty()) written = file_bytes(output);
    const double peer = peer_round(base, written, folder + "/peer.BINP");
    std::printf("  round %d: load %.2f s + floor and write %.2f s = %.2f s; peer %.2f s\n", round + 1, load,
                ours - load, ours, peer);
    ours_total += ours;
    peer_total += peer;
  }
  std::printf("  %.0f MB written; ratio to the peer %.2f (target 1.15); peak %ld MB\n", written.size() / 1e6,
              ours_total / peer_total, peak_megabytes());
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  bool shells_from_solids = false;
  int rounds = 3;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--shells-from-solids") == 0)
      shells_from_solids = true;
    else if (std::strcmp(argv[k], "--rounds") == 0 && k + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++k]));
    else
      sizes.push_back(std::atoi(argv[k]));
  }
  if (sizes.empty()) sizes = {100};
  for (int k : sizes) run(k, shells_from_solids, rounds);
}
