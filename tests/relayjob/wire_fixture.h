// A connection to a stand-in server on loopback with millisecond time-outs,
// and a view that records what the connection shows.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "project/kept/kept_results_watch.h"
#include "project/kept/model_stamp.h"
#include "relayjob/relay_connection.h"
#include "relayjob/result_staging.h"
#include "standin_server/standin_server.h"
#include "support/temp_folder.h"

namespace qv::relayjob::test {

// Shows nothing: keeps every call. Texts stay in Japanese unless English
// twins are registered with `language`.
class RecordingView : public WireView {
 public:
  const Localize& localize() const override { return language; }
  void show_message(const std::string& text) override { messages.push_back(text); }
  void show_schedule(const ScheduleLines& lines) override {
    schedule = lines;
    ++schedule_shown;
  }
  void show_finished(const std::vector<std::string>& lines) override {
    finished = lines;
    ++finished_shown;
  }
  void show_progress(const std::string& state, std::optional<int32_t> percent) override {
    progress.emplace_back(state, percent);
  }

  std::vector<std::string> messages;
  ScheduleLines schedule;
  int schedule_shown = 0;
  std::vector<std::string> finished;
  int finished_shown = 0;
  std::vector<std::pair<std::string, std::optional<int32_t>>> progress;
  Localize language;
};

// Time-outs short enough for tests, long enough for a loaded machine; and
// for the same work under ThreadSanitizer, which runs it many times slower
// (a long schedule list takes half the reply deadline there unloaded).
inline WireLimits fast_limits() {
#ifdef __SANITIZE_THREAD__
  constexpr int kScale = 4;
#else
  constexpr int kScale = 1;
#endif
  WireLimits limits;
  limits.timeouts = {2000 * kScale, 1000 * kScale, 1000 * kScale};
  limits.list_reply_ms = 5000 * kScale;
  limits.transfer_ms = 20000 * kScale;
  return limits;
}

// Fetches job `id`'s results of result kind `kind` for `project` as the
// poll does for a job submitted with the project's model as it is now: a
// set begun beside the project, watched on `watch`, then fetched. False
// when either fails; a set that could not be begun shows its reason and
// sends nothing.
inline bool fetch_results(RelayConnection& connection, WireView& view, KeptResultsWatch& watch, int32_t id,
                          const std::string& project, int32_t kind, const GroupWait& wait = {}) {
  ResultStaging results(view, watch, project, kind, model_stamp(project), wait);
  if (!results.ready()) {
    view.show_message(results.problem());
    return false;
  }
  return connection.command_send_getstk(id, results);
}

inline int64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

class WireTest : public ::testing::Test {
 protected:
  explicit WireTest(WireLimits limits = fast_limits(), int receive_buffer = 0)
      : limits_(limits), server_(0, receive_buffer), connection_(view_, limits) {}

  void SetUp() override {
    ASSERT_TRUE(server_.is_listening());
    connect();
  }

  void connect() {
    connection_.set_server("127.0.0.1", server_.port());
    connection_.connect_server();
    ASSERT_TRUE(connection_.connected()) << (view_.messages.empty() ? "" : view_.messages.back());
  }

  // Scripts the next reply to `command` as raw bytes.
  void reply_with(std::string command, std::string bytes,
                  standin::ScriptedReply::Then then = standin::ScriptedReply::Then::serve, std::size_t piece = 0,
                  int pause_ms = 0) {
    server_.script({std::move(command), std::move(bytes), piece, pause_ms, then});
  }

  bool fetch(int32_t id, const std::string& project, int32_t kind, const GroupWait& wait = {}) {
    return fetch_results(connection_, view_, kept_, id, project, kind, wait);
  }

  // The framed server messages of a list reply, end-of-list included.
  static std::string list_reply(const std::vector<std::string>& messages) {
    std::string bytes;
    for (const std::string& m : messages) bytes += standin::frame(m);
    return bytes + standin::frame("##$$SVCOMM_SEND");
  }

  WireLimits limits_;
  qv::test::TempFolder folder_;
  RecordingView view_;
  standin::StandinServer server_;
  RelayConnection connection_;
  KeptResultsWatch kept_;
};

}  // namespace qv::relayjob::test
