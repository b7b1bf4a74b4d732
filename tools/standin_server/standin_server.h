// A stand-in for the remote analysis server, for tests and for trying the
// client by hand. It listens on 127.0.0.1 on a free port, serves one client
// connection at a time on its own thread, and answers every command the
// client sends from a shared state that tests set and read: the schedule,
// the finished jobs with their result files, the running job's progress
// lines, and a transcript of every byte received; tests finish or drop
// chosen jobs in the order they like. Scripted replies replace
// the normal answer to a command with any bytes, sent in pieces with pauses,
// and hostile modes make it stop reading or close at chosen points.
//
// Test equipment: not part of any program.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::standin {

struct ScheduleEntry {
  std::string host;
  int32_t id = 0;
  std::string path;
};

struct FinishedEntry {
  std::string host;
  int32_t id = 0;
  int32_t end_code = 0;
  int32_t kind = 0;
  std::string path;
  // Result files by extension (".Bdsp", ".Bstr", ".rst", ".sol", ".shl",
  // ".log"); a missing one is sent as an empty message.
  std::map<std::string, std::string> results;
  // Result files generated while they are sent: `size` bytes of
  // pattern_byte(i). Used for large transfers without holding them.
  std::map<std::string, int64_t> generated_results;
};

// One received submission.
struct Upload {
  std::string command;  // "##$$SVCOMM_ADDSCHE <level>"
  std::string path;
  std::vector<int64_t> sizes;       // of each uploaded file
  std::vector<std::string> files;   // contents, when kept
  std::vector<uint64_t> checksums;  // fnv1a of each file
};

// An answer sent in place of the normal reply to the next command that
// begins with `command` (any command when empty).
struct ScriptedReply {
  enum class Then {
    serve,  // go on serving the connection
    close,  // close the connection
    stall,  // stop reading and stay silent until the server stops
  };
  std::string command;
  std::string bytes;
  std::size_t piece = 0;  // send in pieces of this many bytes (0: all at once)
  int pause_ms = 0;       // pause before each piece
  Then then = Then::serve;
  int64_t repeat = 1;     // send `bytes` this many times (a stream that seems endless)
};

// The byte at offset i of a generated result file.
inline char pattern_byte(int64_t i) { return static_cast<char>((i * 131 + (i >> 12)) & 0xFF); }

// An FNV-1a style 64-bit checksum of bytes (eight at a time), continued
// from `hash`. Chunks of a multiple of 8 bytes give the same result as one call.
uint64_t fnv1a(const char* data, std::size_t count, uint64_t hash = 0xcbf29ce484222325ULL);

// A server message: int64 little-endian count, then the bytes.
std::string frame(const std::string& text);
// Only the 8-byte count of a server message.
std::string frame_count(int64_t count);
// A client message: int32 little-endian count, then the bytes.
std::string client_frame(const std::string& text);

// The result files "result.Bdsp", ".Bstr", ".rst", ".sol", ".shl" and
// ".log" found in `folder`, by extension (as FinishedEntry::results).
std::map<std::string, std::string> read_result_files(const std::string& folder);

// A result file of `extension` that carries its format's mark before
// `body`: the 8-byte magic of a ".Bdsp" or ".Bstr", the leading int32 and
// the magic of a ".rst". Files of other extensions are `body` alone.
std::string marked_result(const std::string& extension, const std::string& body);

class StandinServer {
 public:
  // Listens on 127.0.0.1 (port 0: a free one). `receive_buffer` > 0 makes
  // the socket's receive buffer that small, so a peer that is not read from
  // fills it soon.
  explicit StandinServer(int port = 0, int receive_buffer = 0);
  ~StandinServer();
  StandinServer(const StandinServer&) = delete;
  StandinServer& operator=(const StandinServer&) = delete;

  // False when the socket could not be opened.
  bool is_listening() const { return listen_fd_ >= 0; }
  int port() const { return port_; }

  // Scripting.
  void add_schedule(ScheduleEntry entry);
  void add_finished(FinishedEntry entry);
  void set_progress_lines(std::vector<std::string> lines);
  void script(ScriptedReply reply);
  // Stops reading (and stays silent) once this many bytes of a connection
  // were received; -1 never.
  void stall_after_bytes(int64_t bytes);
  // Once this many bytes of a connection were received, reads at most
  // `piece` bytes and then pauses `pause_ms`, again and again: a peer that
  // reads slowly but steadily. -1 never.
  void read_slowly_after_bytes(int64_t bytes, std::size_t piece, int pause_ms);
  // Keeps the contents of uploaded files (default true).
  void keep_upload_contents(bool keep);
  // Moves each submission to the finished list at once, with the end code
  // and kind given and small result files: those of `results` (by
  // extension, as FinishedEntry::results), else a line naming the file and
  // the job after the mark of its format (marked_result).
  void auto_finish(int32_t end_code, int32_t kind, std::map<std::string, std::string> results = {});
  // Moves scheduled job `id` to the end of the finished list with that end
  // code and kind and the result files auto_finish gives, so that a test
  // finishes jobs in any order. False when no such job is scheduled.
  bool finish_scheduled(int32_t id, int32_t end_code, int32_t kind);
  // Drops job `id` from the schedule and the finished list, as a server may
  // of its own accord. False when it is in neither.
  bool drop_job(int32_t id);

  // Reading.
  std::string transcript() const;           // every byte received (upload contents when kept)
  std::vector<std::string> messages() const;  // every client message (upload contents when kept)
  std::vector<ScheduleEntry> schedule() const;
  std::vector<FinishedEntry> finished() const;
  std::vector<Upload> uploads() const;
  int connections() const;      // connections accepted so far
  int closed_connections() const;  // connections ended so far
  int64_t bytes_received() const;
  int64_t bytes_sent() const;

  // Waits until `condition` holds, at most `timeout_ms`; the condition may
  // call the getters above. True when it held.
  bool wait_until(const std::function<bool()>& condition, int timeout_ms) const;

 private:
  void run();
  void serve(int fd, const std::string& peer);
  // Reads exactly `count` bytes (false on end, failure, stop or stall).
  bool read_exact(int fd, char* out, std::size_t count);
  // Reads one client message; `keep` false only counts and hashes it.
  bool read_message(int fd, std::string& out, bool keep, int64_t& size, uint64_t& checksum);
  bool send_all(int fd, const char* data, std::size_t count);
  bool send_text(int fd, const std::string& text);
  bool send_generated(int fd, int64_t size);
  // A finished job with the result files auto_finish gives; the caller
  // holds the lock.
  FinishedEntry finished_entry(const std::string& host, int32_t id, int32_t end_code, int32_t kind,
                               const std::string& path) const;
  // Sends a scripted reply; false when the connection is to end.
  bool play(int fd, const ScriptedReply& reply);
  // Waits until the server stops (a stalled connection).
  void park();
  bool pause(int ms);
  bool handle(int fd, const std::string& peer, const std::string& command);
  void record(const char* data, std::size_t count);
  // Marks a change of the state and wakes every waiter.
  void bump() const;

  int listen_fd_ = -1;
  int wake_fds_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable uint64_t version_ = 0;  // bumped on every change
  bool stopping_ = false;
  std::vector<ScheduleEntry> schedule_;
  std::vector<FinishedEntry> finished_;
  std::vector<std::string> progress_;
  std::deque<ScriptedReply> scripts_;
  std::vector<Upload> uploads_;
  std::string transcript_;
  std::vector<std::string> messages_;
  int64_t stall_after_ = -1;
  int64_t slow_after_ = -1;
  std::size_t slow_piece_ = 0;
  int slow_pause_ms_ = 0;
  int64_t connection_bytes_ = 0;
  int64_t total_bytes_ = 0;
  int64_t sent_bytes_ = 0;
  bool keep_uploads_ = true;
  bool auto_finish_ = false;
  int32_t auto_code_ = 0;
  int32_t auto_kind_ = 0;
  std::map<std::string, std::string> auto_results_;
  int32_t next_id_ = 1;
  int connections_ = 0;
  int closed_ = 0;
  bool recording_ = true;
};

}  // namespace qv::standin
