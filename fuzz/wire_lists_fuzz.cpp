// Any bytes as the reply to one of the three list commands (schedule,
// finished jobs, running job), from a peer that then stays or closes: the
// command fails with the failure line and the connection dropped, or
// succeeds with lines of the documented shape, and the finished jobs the
// session reads back from those lines are exactly the entries shown.
#include <cstdint>
#include <string>

#include "relayjob/client_session.h"
#include "relayjob/wire_messages.h"
#include "wire_fuzz_peer.h"

namespace {

using qv::fuzz::is_entry_line;
using qv::fuzz::require;
namespace relayjob = qv::relayjob;

void check_schedule(bool ok, const relayjob::RelayConnection& connection, const relayjob::ScheduleLines& shown) {
  if (!ok) {
    require(!connection.connected() && !shown.read_whole);
    require(!shown.lines.empty() && shown.lines.back() == relayjob::msg::kListReceiveFailed);
    return;
  }
  require(connection.connected() && shown.read_whole);
  if (!shown.has_entries) {
    require(shown.lines.size() == 1 && shown.lines[0] == relayjob::msg::kNoSchedule);
    return;
  }
  require(shown.lines.size() % 2 == 0);
  for (std::size_t i = 0; i < shown.lines.size(); i += 2) require(is_entry_line(shown.lines[i], int(i / 2) + 1));
}

void check_finished(bool ok, const relayjob::RelayConnection& connection, const std::vector<std::string>& lines) {
  if (!ok) {
    require(!connection.connected());
    require(!lines.empty() && lines.back() == relayjob::msg::kListReceiveFailed);
    return;
  }
  require(connection.connected());
  if (lines.size() == 1) {
    require(lines[0] == relayjob::msg::kNoFinished);
    return;
  }
  require(lines.size() % 3 == 0);
  for (std::size_t i = 0; i < lines.size(); i += 3) require(is_entry_line(lines[i], int(i / 3) + 1));
  const std::vector<relayjob::FinishedJob> jobs = relayjob::parse_finished_lines(lines);
  require(jobs.size() == lines.size() / 3);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    require(jobs[i].path == lines[3 * i + 1]);
    require(!jobs[i].host.empty() && jobs[i].host.size() <= relayjob::kMaxHostChars);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int command = data[0] % 3;
  const auto then = data[0] & 4 ? qv::standin::ScriptedReply::Then::close : qv::standin::ScriptedReply::Then::serve;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  qv::standin::StandinServer server;
  if (!server.is_listening()) return 0;
  qv::fuzz::KeptView view;
  relayjob::RelayConnection connection(view, qv::fuzz::wire_fuzz_limits());
  connection.set_server("127.0.0.1", server.port());
  connection.connect_server();
  if (!connection.connected()) return 0;

  const char* commands[] = {"##$$SVCOMM_INFSCHE", "##$$SVCOMM_INFSTK", "##$$SVCOMM_NOWSCHE"};
  server.script({commands[command], bytes, 0, 0, then});
  if (command == 0) {
    check_schedule(connection.command_send_infsche(), connection, view.schedule);
  } else if (command == 1) {
    check_finished(connection.command_send_infstk(), connection, view.finished);
  } else {
    const bool ok = connection.command_send_nowsche();
    require(ok == connection.connected());
    for (const auto& [state, percent] : view.progress) require(!state.empty());
  }
  return 0;
}
