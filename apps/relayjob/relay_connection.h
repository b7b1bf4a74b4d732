// The client side of the conversation with the remote analysis server: one
// TCP connection, the framing of both directions, the eight commands, the
// readers of the list replies, the upload of a submission's files and the
// download of a finished job's results. No GUI: what the form shows goes
// through WireView.
//
// Framing. Client to server: int32 little-endian byte count N, then N bytes
// (a command text, a project path or a whole file). Server to client: int64
// little-endian N (signed), then N bytes; N = 0 is an empty message.
//
// A command that fails after its first byte went out, or whose reply broke
// the framing, drops the connection itself: the stream can no longer be read
// in step, so no later command may read what is left of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tcp_client.h"
#include "relayjob/wire_receiver.h"
#include "relayjob/wire_view.h"

namespace qv::relayjob {

class ResultStaging;

inline constexpr int32_t kDefaultServerPort = 7285;

// Command texts (the first client message of each command).
namespace cmd {
inline constexpr std::string_view kEnd = "##$$SVCOMM_END";
inline constexpr std::string_view kInfSche = "##$$SVCOMM_INFSCHE";
inline constexpr std::string_view kNowSche = "##$$SVCOMM_NOWSCHE";
inline constexpr std::string_view kInfStk = "##$$SVCOMM_INFSTK";
inline constexpr std::string_view kAddSche = "##$$SVCOMM_ADDSCHE";  // + " %d" restart level
inline constexpr std::string_view kDelSche = "##$$SVCOMM_DELSCHE";
inline constexpr std::string_view kDelProj = "##$$SVCOMM_DELPROJ";  // + " %d" job id
inline constexpr std::string_view kGetStk = "##$$SVCOMM_GETSTK";    // + "  %d" job id (two blanks)
}  // namespace cmd

// Server texts the client understands.
inline constexpr std::string_view kEndOfList = "##$$SVCOMM_SEND";
inline constexpr std::string_view kScheduleTag = "##KT_SOLV";
inline constexpr std::string_view kFinishedTag = "##KT_AFTER";

// Longest command text and longest path message the client sends.
inline constexpr std::size_t kMaxCommandChars = 127;
inline constexpr std::size_t kMaxPathChars = 511;
// Largest file the int32 count of an upload can carry.
inline constexpr int64_t kMaxUploadBytes = 0x7FFFFFFF;

// Time-outs and size caps. The defaults are those of the real client; tests
// inject milliseconds.
struct WireLimits {
  TcpTimeouts timeouts;                        // connect, a stalled send, each receive
  int64_t list_reply_ms = 120000;              // a whole list reply
  int64_t transfer_ms = 3600000;               // a whole submission or result download
  int64_t max_text_message = int64_t{1} << 20; // one text message of a list reply
  int64_t max_file_message = int64_t{16} << 30;// one result file
  int32_t max_list_entries = 100000;           // entries (or progress lines) of one reply
  std::size_t file_piece_bytes = std::size_t{1} << 20;  // upload and download pieces
};

// One submission: the project's ".sys" path (the path the results come back
// under), the solver input to upload and the restart level (1 the solver
// input only, 2 also the project's ".rst", 3 also its ".sol" and ".shl").
struct UploadPlan {
  std::string project_path;
  std::string solver_input_path;
  int32_t level = 1;
};

class RelayConnection {
 public:
  explicit RelayConnection(WireView& view, WireLimits limits = {});

  // Server named by the settings file or the host edit; port 7285 at start.
  void set_server(std::string host, int32_t port);
  const std::string& server_host() const { return server_host_; }
  int32_t server_port() const { return server_port_; }

  // Connects unless connected. On success connected() is true and
  // own_address() holds the client's identity (the dotted IPv4 address of
  // its end); on failure the reason was shown and connected() stays false.
  void connect_server();
  bool connected() const { return connected_; }
  const std::string& own_address() const { return own_address_; }

  // Closes the connection (the callers' drop after a failed command, and the
  // close of the program).
  void disconnect();

  // Forgets any partly received message and buffered bytes.
  void reset_receive_state();

  // One piece of the current server message, of at most `max` bytes (4096
  // for text). Result: the byte count (0 only for an empty message) or -1;
  // `complete` is 1 when the piece ends the message (and always with -1).
  int32_t command_receive(int32_t max, char* buffer, int32_t& complete);

  // The commands. True for success. A sender other than command_send_end
  // returns false at once when not connected.
  bool command_send_end();
  // Reads the schedule and shows it (the list is cleared in any case).
  bool command_send_infsche();
  // Reads the running job's progress lines and shows each in turn.
  bool command_send_nowsche();
  // Reads the finished jobs and shows them (the memo is cleared in any case).
  bool command_send_infstk();
  bool command_send_delsche();
  bool command_send_delproj(int32_t id);

  // Submits the project `project_path` with the solver input
  // `solver_input_path`: checks the solver input, reads the project's
  // settings to choose the restart level (checking the restart file's
  // version against the solver kind), then send_submission. False when
  // nothing or not all was sent; the reason was shown where the client has a
  // text for it.
  bool command_send_addsche(const std::string& project_path, const std::string& solver_input_path);

  // Submits a project: checks every file of the plan (present, readable,
  // 1 byte to 2 GiB - 1), then sends the schedule command with the level,
  // the project path and the files. A check failure shows the file's text and
  // sends nothing. True only when everything went out; a failure after the
  // first byte shows the file's text and drops the connection.
  bool send_submission(const UploadPlan& plan);

  // Uploads one file as a message of its own. 0 sent; 1 the file cannot be
  // opened or read, is empty or too large (nothing sent when found before
  // the first byte); 2 a send failed. A failure after the first byte drops
  // the connection.
  int command_send_file(const std::string& path);

  // Fetches job `id`'s result files into `results`, a set begun for the
  // job's result kind beside its project (result_staging.h); sends nothing
  // when they are not ready. They go into the project with their status
  // once the last arrived whole and each carries its format's mark, so a
  // failed fetch leaves every earlier result untouched. False after the
  // file's text for a failed receive (the last file's text when more came
  // than listed) or a file without its mark, the text followed by the file,
  // the system's reason and the folder the results came to when a result
  // could not be written, or the text of results that could not be put in
  // place and were kept (results.folder()) or not even that. A failure on
  // the socket, a file without its mark or a write that failed before the
  // last byte came drops the connection.
  bool command_send_getstk(int32_t id, ResultStaging& results);

  // The error number of the last failed socket step (errno).
  int error_number() const { return tcp_.error_number(); }

  // Runs `hook` now and then while a command waits on the socket or moves
  // data (the form keeps its window painted with it).
  void set_wait_hook(std::function<void()> hook) { tcp_.set_wait_hook(std::move(hook)); }

 private:
  // Sends one client message (int32 count + bytes); false on a failed send.
  bool send_message(std::string_view bytes);
  // Sends a command text after the connected check and a receive reset.
  bool begin_command(std::string_view text, int64_t exchange_ms);
  // Ends an exchange: false, and the connection dropped, when the peer left
  // bytes that no reply asked for.
  bool end_exchange();
  // Reads one text piece into `piece`; false on -1 or an empty message.
  bool read_text_piece(std::string& piece, bool& complete);
  // Reads and drops the rest of a message whose first piece was taken.
  bool skip_rest(bool complete);
  // Reads a list reply as pairs of messages until the end-of-list message.
  // `on_pair(a, b)` handles each pair. False on a failed read, an empty
  // message or too many pairs.
  template <typename OnPair>
  bool read_pairs(OnPair on_pair);
  // Sends the bytes of an already checked file after its count.
  int send_file_body(const std::string& path, int64_t size);
  void drop();

  WireView& view_;
  WireLimits limits_;
  std::string own_address_;
  std::string server_host_;
  int32_t server_port_ = kDefaultServerPort;
  bool connected_ = false;
  TcpClient tcp_;
  MessageReceiver receiver_;
  std::vector<char> piece_;
};

}  // namespace qv::relayjob
