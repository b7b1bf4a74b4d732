// Throughput of a submission upload (512 MiB) and a result download (1 GiB)
// through the stand-in server on loopback, with the peak resident memory of
// the process, which must stay flat whatever the file size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "common/language/localize.h"
#include "project/kept/kept_results_watch.h"
#include "project/set_file.h"
#include "project/sys_file.h"
#include "relayjob/relay_connection.h"
#include "relayjob/result_staging.h"
#include "standin_server/standin_server.h"

namespace {

using qv::relayjob::RelayConnection;

// This view drops every message, schedule, finished list and progress report, so the timing holds
// only the transfer. Only localize returns anything: the held language.
class NoView : public qv::relayjob::WireView {
 public:
  const qv::Localize& localize() const override { return language; }
  void show_message(const std::string&) override {}
  void show_schedule(const qv::relayjob::ScheduleLines&) override {}
  void show_finished(const std::vector<std::string>&) override {}
  void show_progress(const std::string&, std::optional<int32_t>) override {}

  qv::Localize language;
};

// The peak is taken as kilobytes, the unit Linux uses, so dividing by 1024 gives MiB. It is the
// peak over the whole process, so a later benchmark's counter can show an earlier one's peak.
double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Both benchmarks share this folder, and each removes it when done.
std::filesystem::path bench_folder() {
  auto folder = std::filesystem::temp_directory_path() / "qv_wire_bench";
  std::filesystem::create_directories(folder);
  return folder;
}

void BM_Upload512MiB(benchmark::State& state) {
  const int64_t size = int64_t{512} << 20;
  auto folder = bench_folder();
  std::string input = (folder / "EXEC.BINP").string();
  {
    std::ofstream out(input, std::ios::binary);
    std::string chunk(1 << 20, 'u');
    // This writes 512 chunks of 1 MiB of 'u', exactly 536870912 bytes.
    for (int64_t i = 0; i < size; i += chunk.size()) out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  }
  qv::standin::StandinServer server;
  server.keep_upload_contents(false);
  NoView view;
  RelayConnection connection(view);
  connection.set_server("127.0.0.1", server.port());
  // The connection is made once, outside the loop, so setting it up is not timed and every
  // iteration reuses it.
  connection.connect_server();
  for (auto _ : state) {
    if (!connection.send_submission({(folder / "p.sys").string(), input, 1})) state.SkipWithError("upload failed");
  }
  // Bytes processed over real time give the throughput: three iterations count 1.5 GiB.
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  std::filesystem::remove_all(folder);
}
// Three iterations are fixed, and real time is used because the work mostly waits on the loopback
// socket.
BENCHMARK(BM_Upload512MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Download1GiB(benchmark::State& state) {
  const int64_t size = int64_t{1} << 30;
  auto folder = bench_folder();
  qv::standin::StandinServer server;
  NoView view;
  RelayConnection connection(view);
  connection.set_server("127.0.0.1", server.port());
  connection.connect_server();
  // A project the results go into, with their status.
  const std::string project = (folder / "p.sys").string();
  // The project's sys and set files must exist before results are staged into it.
  qv::write_sys_file(project, qv::new_project_sys_data());
  qv::write_set_file((folder / "p.set").string(), qv::new_project_set_data());
  qv::KeptResultsWatch watch;
  int32_t id = 0;
  for (auto _ : state) {
    // The finished job is set up with timing paused. Each iteration uses a new id, so every
    // download fetches its own job.
    state.PauseTiming();
    qv::standin::FinishedEntry job{"127.0.0.1",
                                   ++id,
                                   0,
                                   1,
                                   "p.sys",
                                   {{".Bdsp", qv::standin::marked_result(".Bdsp", "D")},
                                    {".Bstr", qv::standin::marked_result(".Bstr", "S")}},
                                   {}};
    // A generated log of 1 GiB sets the download's size beside the two small marked results.
    job.generated_results[".log"] = size;
    server.add_finished(job);
    state.ResumeTiming();
    // The staging object is built inside the timed part, once per download.
    qv::relayjob::ResultStaging results(view, watch, project, 1, qv::model_stamp(project));
    if (!connection.command_send_getstk(id, results)) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Download1GiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
