// The peer of the wire fuzz targets: a fresh stand-in server on loopback for
// every input, so nothing carries over from one input to the next, and a
// view that keeps what the connection shows.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "relayjob/relay_connection.h"
#include "relayjob/wire_view.h"
#include "standin_server/standin_server.h"

namespace qv::fuzz {

// Waits short enough that an input the peer leaves unfinished costs
// milliseconds; caps small enough that inputs reach them.
inline relayjob::WireLimits wire_fuzz_limits() {
  relayjob::WireLimits limits;
  limits.timeouts = {1000, 1000, 20};
  limits.list_reply_ms = 2000;
  limits.transfer_ms = 2000;
  limits.max_text_message = 1 << 16;
  limits.max_file_message = 1 << 16;
  limits.max_list_entries = 1000;
  limits.file_piece_bytes = 1 << 12;
  return limits;
}

// Keeps every call; texts stay as their keys.
class KeptView : public relayjob::WireView {
 public:
  const Localize& localize() const override { return language; }
  void show_message(const std::string& text) override { messages.push_back(text); }
  void show_schedule(const relayjob::ScheduleLines& lines) override { schedule = lines; }
  void show_finished(const std::vector<std::string>& lines) override { finished = lines; }
  void show_progress(const std::string& state, std::optional<int32_t> percent) override {
    progress.emplace_back(state, percent);
  }

  std::vector<std::string> messages;
  relayjob::ScheduleLines schedule;
  std::vector<std::string> finished;
  std::vector<std::pair<std::string, std::optional<int32_t>>> progress;
  Localize language;
};

// Ends the run when `condition` does not hold: a finding.
inline void require(bool condition) {
  if (!condition) std::abort();
}

// True when `line` is an entry line "No.<number> --- from ...".
inline bool is_entry_line(const std::string& line, int number) {
  const std::string head = "No." + std::to_string(number) + " --- from ";
  return line.compare(0, head.size(), head) == 0;
}

}  // namespace qv::fuzz
