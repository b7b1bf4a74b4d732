/*
 * Keeps one TCP connection to the analysis server and runs the list and delete commands over it:
 * each command resets the receiver, waits for earlier uploads to drain, sends its text with a
 * deadline, reads the reply through the shared MessageReceiver and piece buffer, and closes with
 * end_exchange. Any break in framing or a leftover byte calls drop, which closes the socket and
 * clears receive state so a later command starts clean. List replies are read as message pairs up
 * to the end-of-list text and handed to the WireView for display.
 */
#include "relayjob/relay_connection.h"

#include <algorithm>

#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "relayjob/end_status.h"
#include "relayjob/wire_lines.h"
#include "relayjob/wire_messages.h"

namespace qv::relayjob {
namespace {

// "No.<n> --- from <host>": the head of a list entry line.
std::string entry_line(int32_t number, const std::string& host) {
  return "No." + std::to_string(number) + " --- from " + host;
}

}  // namespace

std::string WireView::translate(std::string_view key) const { return localize().Translate(key); }

std::string WireView::system_reason(int error_number) const { return qv::system_reason(error_number, localize()); }

// Keeps the old selection only when the list had more than one entry, one was selected and the new
// list has the same length. Example: 3 entries, index 1, new count 3 gives 1; a new count of 2
// gives -1 (no selection).
int32_t schedule_selection_after(int32_t old_count, int32_t old_index, int32_t new_count) {
  return old_count > 1 && old_index >= 0 && new_count == old_count ? old_index : -1;
}

// Both buffers are at least kTextPieceBytes, so text pieces fit even when file pieces are
// configured smaller.
RelayConnection::RelayConnection(WireView& view, WireLimits limits)
    : view_(view),
      limits_(limits),
      tcp_(limits.timeouts),
      receiver_(std::max(kTextPieceBytes, limits.file_piece_bytes)),
      piece_(std::max(kTextPieceBytes, limits.file_piece_bytes)) {}

void RelayConnection::set_server(std::string host, int32_t port) {
  server_host_ = std::move(host);
  server_port_ = port;
}

void RelayConnection::connect_server() {
  if (connected_) return;
  switch (tcp_.connect(server_host_, server_port_)) {
    case TcpConnectResult::ok:
      // The receive state is reset so bytes from an earlier connection cannot be read as the first
      // reply on this one.
      own_address_ = tcp_.own_address();
      connected_ = true;
      reset_receive_state();
      return;
    case TcpConnectResult::socket_failed:
      view_.show_message(view_.translate(msg::kConnectFailed) + "(socket=" +
                         std::to_string(tcp_.error_number()) + ")");
      return;
    case TcpConnectResult::lookup_failed:
      view_.show_message(view_.translate(msg::kConnectLookup));
      return;
    case TcpConnectResult::connect_failed:
      view_.show_message(view_.translate(msg::kConnectConnect));
      return;
    case TcpConnectResult::own_address_failed:
      view_.show_message(view_.translate(msg::kConnectOwnAddress) + "=" +
                         std::to_string(tcp_.error_number()) + ")");
      return;
  }
}

void RelayConnection::disconnect() { drop(); }

// Closing alone would leave a partly read message in the receiver; resetting it keeps the next
// connection from reading it.
void RelayConnection::drop() {
  tcp_.close();
  connected_ = false;
  reset_receive_state();
}

void RelayConnection::reset_receive_state() { receiver_.reset(); }

int32_t RelayConnection::command_receive(int32_t max, char* buffer, int32_t& complete) {
  bool whole = true;
  // A non-positive `max` reads nothing: the result is -1 and `whole` stays true, so `complete` is
  // 1.
  int64_t got = max > 0 ? receiver_.receive(tcp_, buffer, static_cast<std::size_t>(max), limits_.max_text_message, whole)
                        : -1;
  complete = whole ? 1 : 0;
  return static_cast<int32_t>(got);
}

bool RelayConnection::send_message(std::string_view bytes) {
  // The count is written little-endian one byte at a time, so the frame layout does not depend on
  // the host's byte order; the text follows at offset 4.
  std::string framed(4 + bytes.size(), '\0');
  uint32_t count = static_cast<uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) framed[i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  framed.replace(4, bytes.size(), bytes);
  return tcp_.send_all(framed.data(), framed.size());
}

bool RelayConnection::begin_command(std::string_view text, int64_t exchange_ms) {
  if (!connected_) return false;
  reset_receive_state();
  // The command would wait behind what an upload left in the send queue,
  // and its reply could come only once the server has read all of that:
  // the exchange and its time limits begin once the queue is empty. The
  // server speaks only when asked: bytes waiting then belong to no reply.
  if (!tcp_.wait_until_taken() || tcp_.has_pending_input()) {
    drop();
    return false;
  }
  tcp_.set_deadline_in(exchange_ms);
  if (!send_message(text)) {
    drop();
    return false;
  }
  return true;
}

bool RelayConnection::end_exchange() {
  tcp_.clear_deadline();
  // A leftover byte in either the receiver or the socket means the reply held more than was read,
  // so the stream is out of step and is dropped.
  if (receiver_.holds_bytes() || tcp_.has_pending_input()) {
    drop();
    return false;
  }
  return true;
}

bool RelayConnection::read_text_piece(std::string& piece, bool& complete) {
  int64_t got = receiver_.receive(tcp_, piece_.data(), kTextPieceBytes, limits_.max_text_message, complete);
  // Zero counts as failure here, so an empty message in a list reply ends the read.
  if (got <= 0) return false;
  piece.assign(piece_.data(), static_cast<std::size_t>(got));
  return true;
}

bool RelayConnection::skip_rest(bool complete) {
  while (!complete) {
    if (receiver_.receive(tcp_, piece_.data(), kTextPieceBytes, limits_.max_text_message, complete) < 0)
      return false;
  }
  return true;
}

template <typename OnPair>
bool RelayConnection::read_pairs(OnPair on_pair) {
  std::string a, b;
  bool complete = true;
  for (int64_t pairs = 0;; ++pairs) {
    if (!read_text_piece(a, complete)) return false;
    // The end-of-list text may arrive as either message of a pair; the rest of that message is
    // drained so end_exchange sees no leftover bytes.
    if (begins_with(a, kEndOfList)) return skip_rest(complete);
    if (!read_text_piece(b, complete)) return false;
    if (begins_with(b, kEndOfList)) return skip_rest(complete);
    // The cap is checked before `on_pair`, so at most max_list_entries pairs are handled and the
    // next one fails the reply.
    if (pairs >= limits_.max_list_entries) return false;
    on_pair(a, b);
  }
}

bool RelayConnection::command_send_infsche() {
  ScheduleLines schedule;
  if (!begin_command(cmd::kInfSche, limits_.list_reply_ms)) {
    view_.show_schedule(schedule);
    return false;
  }
  int32_t entries = 0;
  bool ok = read_pairs([&](const std::string& a, const std::string& b) {
    // Pairs with an unknown tag or an unreadable head are skipped without taking a number, so
    // entry numbers count only the shown entries.
    if (!begins_with(a, kScheduleTag)) return;
    std::optional<ScheduleHead> head = read_schedule_head(a);
    if (!head) return;
    schedule.lines.push_back(entry_line(++entries, head->host) + " " + std::to_string(head->id));
    schedule.lines.push_back(text_before_nul(b));
  });
  // The lines gathered so far stay shown, followed by the failure text; read_whole stays false.
  if (!ok || !end_exchange()) {
    drop();
    schedule.lines.push_back(view_.translate(msg::kListReceiveFailed));
    view_.show_schedule(schedule);
    return false;
  }
  schedule.read_whole = true;
  schedule.has_entries = entries > 0;
  if (entries == 0) schedule.lines.push_back(view_.translate(msg::kNoSchedule));
  view_.show_schedule(schedule);
  return true;
}

bool RelayConnection::command_send_infstk() {
  std::vector<std::string> lines;
  if (!begin_command(cmd::kInfStk, limits_.list_reply_ms)) {
    view_.show_finished(lines);
    return false;
  }
  int32_t entries = 0;
  bool ok = read_pairs([&](const std::string& a, const std::string& b) {
    if (!begins_with(a, kFinishedTag)) return;
    std::optional<FinishedHead> head = read_finished_head(a);
    if (!head) return;
    lines.push_back(entry_line(++entries, head->host) + " " + std::to_string(head->id) + " " +
                    std::to_string(head->end_code) + " " + std::to_string(head->result_kind));
    lines.push_back(text_before_nul(b));
    lines.push_back(end_status_text(view_, head->end_code, head->result_kind));
  });
  if (!ok || !end_exchange()) {
    drop();
    lines.push_back(view_.translate(msg::kListReceiveFailed));
    view_.show_finished(lines);
    return false;
  }
  if (entries == 0) lines.push_back(view_.translate(msg::kNoFinished));
  view_.show_finished(lines);
  return true;
}

bool RelayConnection::command_send_nowsche() {
  if (!begin_command(cmd::kNowSche, limits_.list_reply_ms)) return false;
  std::string line;
  bool complete = true;
  for (int64_t lines = 0;; ++lines) {
    // The line cap is tested each round alongside a failed read; either one drops the connection.
    if (!read_text_piece(line, complete) || lines > limits_.max_list_entries) {
      drop();
      return false;
    }
    if (begins_with(line, kEndOfList)) {
      if (skip_rest(complete) && end_exchange()) return true;
      drop();
      return false;
    }
    std::optional<ProgressLineData> progress = read_progress_reply(line);
    if (!progress) continue;
    // A finished job is shown at 100 with its end status, a running one with the reported value,
    // and any other word with no value.
    if (begins_with(progress->word, kProgressWordEnd)) {
      view_.show_progress(view_.translate(msg::kState) + " : " +
                              end_status_text(view_, progress->value, progress->result_flag),
                          100);
    } else if (begins_with(progress->word, kProgressWordProc)) {
      view_.show_progress(view_.translate(msg::kStateRunning), progress->value);
    } else {
      view_.show_progress(view_.translate(msg::kStateRunning), std::nullopt);
    }
  }
}

bool RelayConnection::command_send_end() {
  // Checks the socket rather than connected_, and reads no reply: the deadline only bounds the
  // send.
  if (!tcp_.is_open()) return false;
  reset_receive_state();
  tcp_.set_deadline_in(limits_.list_reply_ms);
  bool ok = send_message(cmd::kEnd);
  tcp_.clear_deadline();
  return ok;
}

bool RelayConnection::command_send_delsche() {
  // Neither delete expects a reply, so end_exchange succeeds only when the server sent nothing
  // back.
  return begin_command(cmd::kDelSche, limits_.list_reply_ms) && end_exchange();
}

bool RelayConnection::command_send_delproj(int32_t id) {
  return begin_command(std::string(cmd::kDelProj) + " " + std::to_string(id), limits_.list_reply_ms) &&
         end_exchange();
}

}  // namespace qv::relayjob
