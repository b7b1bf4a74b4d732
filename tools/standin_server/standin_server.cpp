/*
 * Runs a loopback analysis server for tests: a single thread accepts one connection at a time,
 * reads length-prefixed client commands and answers each from state guarded by one mutex. Test
 * code changes that state through the scripting methods and reads it back through the getters,
 * while bump() raises a version counter and wakes both the server's own pauses and wait_until(). A
 * pipe whose read end sits in every poll, together with the stopping_ flag, ends blocking reads,
 * sends, pauses and stalls when the destructor runs. Reads can be limited, slowed or stopped per
 * connection, and scripted replies can take the place of normal answers.
 */
#include "standin_server/standin_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "project/magics.h"

namespace qv::standin {
namespace {

// Sent as the last message of every list reply, after the entries, so the client knows the list is
// complete.
constexpr std::string_view kEndOfList = "##$$SVCOMM_SEND";
// Uploads and generated results move in pieces of at most 1 MiB, so a large file is never held
// whole when it is not kept.
constexpr std::size_t kChunk = std::size_t{1} << 20;

bool begins_with(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The number after a command word ("##$$SVCOMM_GETSTK  7" gives 7).
int32_t number_after(const std::string& command, std::string_view word) {
  // Begins parsing just past the command word, which begins_with has already matched; strtol skips
  // the blank spaces before the number and yields 0 when no digits follow.
  return static_cast<int32_t>(std::strtol(command.c_str() + word.size(), nullptr, 10));
}

// Lowest byte first: 0x0102 over 4 bytes gives 02 01 00 00. Bytes beyond the eighth would shift by
// 64 bits or more, so callers pass only 4 or 8.
std::string little_endian(uint64_t value, int bytes) {
  std::string out(static_cast<std::size_t>(bytes), '\0');
  for (int i = 0; i < bytes; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace

// Each step takes eight bytes in host byte order and hashes only the leftover tail byte by byte.
// Splitting the input at multiples of 8 therefore gives the same words, which is what lets
// read_message hash chunk by chunk.
uint64_t fnv1a(const char* data, std::size_t count, uint64_t hash) {
  // Eight bytes a step keeps the stand-in faster than the link it serves.
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    hash = (hash ^ word) * 0x100000001b3ULL;
  }
  for (; i < count; ++i) hash = (hash ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ULL;
  return hash;
}

// Server messages carry an 8-byte count and client messages a 4-byte one; the server reads the
// client side in read_message.
std::string frame_count(int64_t count) { return little_endian(static_cast<uint64_t>(count), 8); }
std::string frame(const std::string& text) { return frame_count(static_cast<int64_t>(text.size())) + text; }
std::string client_frame(const std::string& text) { return little_endian(text.size(), 4) + text; }

// Only files that open go into the map, so a missing one keeps the default text that
// finished_entry gives it.
std::map<std::string, std::string> read_result_files(const std::string& folder) {
  std::map<std::string, std::string> results;
  for (const char* ext : {".Bdsp", ".Bstr", ".rst", ".sol", ".shl", ".log"}) {
    std::ifstream in(folder + "/result" + ext, std::ios::binary);
    if (!in) continue;
    std::ostringstream content;
    content << in.rdbuf();
    results[ext] = content.str();
  }
  return results;
}

// The magic is padded with NUL bytes to 8. For ".rst" the leading 4-byte count covers only the
// body, not the magic that follows it.
std::string marked_result(const std::string& extension, const std::string& body) {
  // The second version of each kind, as the current solver writes it.
  const auto magic = [](const char* text) { return std::string(text) + std::string(8 - std::strlen(text), '\0'); };
  if (extension == ".Bdsp") return magic(kBdspMagicV2) + body;
  if (extension == ".Bstr") return magic(kBstrMagicV2) + body;
  if (extension == ".rst") return little_endian(body.size(), 4) + magic(kRestartMagicV2) + body;
  return body;
}

// On any failure it returns with listen_fd_ still -1, so is_listening() reports false and no
// thread is started.
StandinServer::StandinServer(int port, int receive_buffer) {
  if (::pipe2(wake_fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // A small receive buffer lets a test fill the window quickly by not reading.
  if (receive_buffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // getsockname reads back the port the kernel chose when 0 was asked for.
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return;
  }
  listen_fd_ = fd;
  port_ = ntohs(address.sin_port);
  // The thread starts last, once listen_fd_ and port_ are set, because run() uses both.
  thread_ = std::thread([this] { run(); });
}

// Setting stopping_ and bumping wakes pause() and park(). The byte written to the pipe wakes any
// poll in wait_ready. Both are needed before the join, or the thread could stay blocked for ever.
StandinServer::~StandinServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  bump();
  if (wake_fds_[1] >= 0) (void)!::write(wake_fds_[1], "x", 1);
  // The join comes before the descriptors are closed, so the thread never polls a closed
  // descriptor.
  if (thread_.joinable()) thread_.join();
  if (listen_fd_ >= 0) ::close(listen_fd_);
  for (int fd : wake_fds_)
    if (fd >= 0) ::close(fd);
}

// Waits for `events` on `fd` or for the server to stop; true when ready.
static bool wait_ready(int fd, int wake_fd, short events) {
  // A stop signal on the wake pipe wins even when the socket is ready too. POLLERR or POLLHUP on
  // the socket also count as ready, and the recv or send that follows then reports the failure.
  for (;;) {
    pollfd entries[2] = {{fd, events, 0}, {wake_fd, POLLIN, 0}};
    int ready = ::poll(entries, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || entries[1].revents) return false;
    return true;
  }
}

// Connections are served one after another on this thread: a second client waits in the listen
// backlog until the first ends.
void StandinServer::run() {
  for (;;) {
    if (!wait_ready(listen_fd_, wake_fds_[0], POLLIN)) return;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    {
      std::lock_guard lock(mutex_);
      ++connections_;
      // Resetting this per connection makes the stall and slow-read thresholds count from the
      // start of each connection.
      connection_bytes_ = 0;
    }
    bump();
    serve(fd, text);
    ::close(fd);
    {
      std::lock_guard lock(mutex_);
      ++closed_;
    }
    bump();
  }
}

void StandinServer::record(const char* data, std::size_t count) {
  {
    std::lock_guard lock(mutex_);
    connection_bytes_ += static_cast<int64_t>(count);
    total_bytes_ += static_cast<int64_t>(count);
    if (recording_) transcript_.append(data, count);
  }
  bump();
}

// Under the lock it settles how much one recv may take. With stall_after_ 100, 90 bytes already
// received and 50 asked for, it reads at most 10; on the next round the count reaches 100, so it
// parks until the server stops and then fails.
bool StandinServer::read_exact(int fd, char* out, std::size_t count) {
  while (count > 0) {
    std::size_t limit = count;
    int slow_pause_ms = 0;
    {
      std::unique_lock lock(mutex_);
      if (stall_after_ >= 0) {
        if (connection_bytes_ >= stall_after_) {
          lock.unlock();
          park();
          return false;
        }
        limit = std::min<std::size_t>(limit, static_cast<std::size_t>(stall_after_ - connection_bytes_));
      }
      if (slow_after_ >= 0 && connection_bytes_ >= slow_after_) {
        limit = std::min(limit, slow_piece_);
        slow_pause_ms = slow_pause_ms_;
      }
    }
    // A false result here means the server began stopping during the pause.
    if (slow_pause_ms > 0 && !pause(slow_pause_ms)) return false;
    ssize_t got = ::recv(fd, out, limit, 0);
    if (got > 0) {
      record(out, static_cast<std::size_t>(got));
      out += got;
      count -= static_cast<std::size_t>(got);
      continue;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    // The socket is non-blocking (accept4 with SOCK_NONBLOCK), so EAGAIN waits for data or for the
    // stop signal.
    if (!wait_ready(fd, wake_fds_[0], POLLIN)) return false;
  }
  return true;
}

// The 4-byte count is read and recorded while recording_ is still true. Only the body follows
// keep, so an unkept upload shows its count but not its bytes in the transcript.
bool StandinServer::read_message(int fd, std::string& out, bool keep, int64_t& size, uint64_t& checksum) {
  char count_bytes[4];
  if (!read_exact(fd, count_bytes, 4)) return false;
  uint32_t raw = 0;
  // Assembled from the highest byte down, so 05 00 00 00 gives 5. A count with the top bit set
  // turns negative and ends the connection.
  for (int i = 3; i >= 0; --i) raw = (raw << 8) | static_cast<unsigned char>(count_bytes[i]);
  size = static_cast<int32_t>(raw);
  if (size < 0) return false;
  out.clear();
  checksum = fnv1a(nullptr, 0);
  {
    std::lock_guard lock(mutex_);
    recording_ = keep;
  }
  std::string chunk;
  bool ok = true;
  for (int64_t left = size; left > 0 && ok;) {
    chunk.resize(static_cast<std::size_t>(std::min<int64_t>(left, kChunk)));
    ok = read_exact(fd, chunk.data(), chunk.size());
    if (!ok) break;
    checksum = fnv1a(chunk.data(), chunk.size(), checksum);
    if (keep) out += chunk;
    left -= static_cast<int64_t>(chunk.size());
  }
  {
    std::lock_guard lock(mutex_);
    // Restored even after a failed read, so later bytes are recorded again. A message that failed
    // part way is left out of messages_.
    recording_ = true;
    if (ok) messages_.push_back(keep ? out : "<" + std::to_string(size) + " bytes>");
  }
  bump();
  return ok;
}

bool StandinServer::send_all(int fd, const char* data, std::size_t count) {
  while (count > 0) {
    // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
    ssize_t sent = ::send(fd, data, count, MSG_NOSIGNAL);
    if (sent > 0) {
      {
        std::lock_guard lock(mutex_);
        sent_bytes_ += sent;
      }
      bump();
      data += sent;
      count -= static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!wait_ready(fd, wake_fds_[0], POLLOUT)) return false;
  }
  return true;
}

bool StandinServer::send_text(int fd, const std::string& text) {
  std::string framed = frame(text);
  return send_all(fd, framed.data(), framed.size());
}

// Each byte depends on its absolute offset, so a receiver can check any part of the stream against
// pattern_byte.
bool StandinServer::send_generated(int fd, int64_t size) {
  std::string head = frame_count(size);
  if (!send_all(fd, head.data(), head.size())) return false;
  std::string chunk;
  for (int64_t at = 0; at < size;) {
    chunk.resize(static_cast<std::size_t>(std::min<int64_t>(size - at, kChunk)));
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = pattern_byte(at + static_cast<int64_t>(i));
    if (!send_all(fd, chunk.data(), chunk.size())) return false;
    at += static_cast<int64_t>(chunk.size());
  }
  return true;
}

bool StandinServer::pause(int ms) {
  std::unique_lock lock(mutex_);
  // wait_for with a predicate returns true when stopping_ became true, so the result is true only
  // when the full pause elapsed.
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void StandinServer::park() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopping_; });
}

bool StandinServer::play(int fd, const ScriptedReply& reply) {
  // A piece of 0 sends the whole bytes at once. The max of 1 keeps the step from being zero when
  // the piece size is 0.
  std::size_t piece = reply.piece == 0 ? std::max<std::size_t>(reply.bytes.size(), 1) : reply.piece;
  for (int64_t round = 0; round < reply.repeat; ++round) {
    for (std::size_t at = 0; at < reply.bytes.size(); at += piece) {
      if (reply.pause_ms > 0 && !pause(reply.pause_ms)) return false;
      if (!send_all(fd, reply.bytes.data() + at, std::min(piece, reply.bytes.size() - at))) return false;
    }
  }
  if (reply.then == ScriptedReply::Then::stall) park();
  // Only serve keeps the connection open. close returns false at once, and stall parks until
  // shutdown first, after which run() closes the socket.
  return reply.then == ScriptedReply::Then::serve;
}

void StandinServer::serve(int fd, const std::string& peer) {
  for (;;) {
    std::string command;
    int64_t size = 0;
    uint64_t checksum = 0;
    if (!read_message(fd, command, true, size, checksum) || !handle(fd, peer, command)) return;
  }
}

bool StandinServer::handle(int fd, const std::string& peer, const std::string& command) {
  std::unique_lock lock(mutex_);
  // Only the front script is matched, so scripts are used in queue order, and a command that does
  // not match the front gets the normal answer. An empty script command is a prefix of every
  // command.
  if (!scripts_.empty() && begins_with(command, scripts_.front().command)) {
    ScriptedReply reply = std::move(scripts_.front());
    scripts_.pop_front();
    lock.unlock();
    return play(fd, reply);
  }
  std::vector<std::string> reply;
  // Returning false makes serve() return and run() close the socket.
  if (begins_with(command, "##$$SVCOMM_END")) {
    return false;
  } else if (begins_with(command, "##$$SVCOMM_INFSCHE")) {
    for (const ScheduleEntry& entry : schedule_) {
      reply.push_back("##KT_SOLV " + entry.host + " " + std::to_string(entry.id));
      reply.push_back(entry.path);
    }
  } else if (begins_with(command, "##$$SVCOMM_NOWSCHE")) {
    reply = progress_;
  } else if (begins_with(command, "##$$SVCOMM_INFSTK")) {
    for (const FinishedEntry& entry : finished_) {
      reply.push_back("##KT_AFTER " + entry.host + " " + std::to_string(entry.id) + " " +
                      std::to_string(entry.end_code) + " " + std::to_string(entry.kind));
      reply.push_back(entry.path);
    }
  } else if (begins_with(command, "##$$SVCOMM_DELSCHE")) {
    // Deletion sends no reply, not even the end-of-list marker.
    std::erase_if(schedule_, [&](const ScheduleEntry& e) { return e.host == peer; });
    return true;
  } else if (begins_with(command, "##$$SVCOMM_DELPROJ")) {
    int32_t id = number_after(command, "##$$SVCOMM_DELPROJ");
    std::erase_if(schedule_, [&](const ScheduleEntry& e) { return e.host == peer && e.id == id; });
    return true;
  } else if (begins_with(command, "##$$SVCOMM_ADDSCHE")) {
    // Level 3 or above uploads 4 files, level 2 uploads 2, and any other level, 0 or negative
    // included, uploads 1.
    int32_t level = number_after(command, "##$$SVCOMM_ADDSCHE");
    bool keep = keep_uploads_;
    // The lock is released for the whole upload so tests can read state and scripting calls do not
    // block while it arrives. keep was taken first so one upload is handled one way throughout.
    lock.unlock();
    Upload upload;
    upload.command = command;
    int64_t size = 0;
    uint64_t checksum = 0;
    if (!read_message(fd, upload.path, true, size, checksum)) return false;
    int files = level >= 3 ? 4 : level == 2 ? 2 : 1;
    for (int i = 0; i < files; ++i) {
      std::string content;
      if (!read_message(fd, content, keep, size, checksum)) return false;
      upload.sizes.push_back(size);
      upload.checksums.push_back(checksum);
      if (keep) upload.files.push_back(std::move(content));
    }
    lock.lock();
    // The id is assigned only after every file arrived, so an upload cut short takes no id and
    // leaves no Upload.
    int32_t id = next_id_++;
    if (auto_finish_) {
      finished_.push_back(finished_entry(peer, id, auto_code_, auto_kind_, upload.path));
    } else {
      schedule_.push_back({peer, id, upload.path});
    }
    uploads_.push_back(std::move(upload));
    lock.unlock();
    bump();
    return true;
  } else if (begins_with(command, "##$$SVCOMM_GETSTK")) {
    int32_t id = number_after(command, "##$$SVCOMM_GETSTK");
    auto found = std::find_if(finished_.begin(), finished_.end(), [&](const FinishedEntry& e) { return e.id == id; });
    if (found == finished_.end()) return true;  // an unknown job gets no answer
    FinishedEntry entry = *found;
    // The job is removed before anything is sent, so a broken transfer cannot fetch it again.
    finished_.erase(found);
    lock.unlock();
    // Files are sent in this fixed order, and kind gates them: kind 1 sends .Bdsp, .Bstr and .log;
    // kind 2 adds .rst; kind 3 and above also add .sol and .shl. Kind 0 or below sends only .log.
    const std::pair<const char*, int32_t> order[] = {{".Bdsp", 1}, {".Bstr", 1}, {".rst", 2},
                                                     {".sol", 3},  {".shl", 3},  {".log", INT32_MIN}};
    for (const auto& [ext, min_kind] : order) {
      if (entry.kind < min_kind) continue;
      auto generated = entry.generated_results.find(ext);
      // A generated size takes precedence over stored text. operator[] on the local copy yields an
      // empty string for a missing extension, which goes out as an empty message.
      bool sent = generated != entry.generated_results.end() ? send_generated(fd, generated->second)
                                                               : send_text(fd, entry.results[ext]);
      if (!sent) return false;
    }
    return true;
  } else {
    return true;  // unknown commands are ignored
  }
  // The reply was built under the lock from a snapshot and is sent without it, so a slow client
  // does not block tests.
  lock.unlock();
  reply.push_back(std::string(kEndOfList));
  for (const std::string& message : reply)
    if (!send_text(fd, message)) return false;
  return true;
}

FinishedEntry StandinServer::finished_entry(const std::string& host, int32_t id, int32_t end_code, int32_t kind,
                                            const std::string& path) const {
  // Defaults come first and the auto_finish files then replace them extension by extension. The
  // caller must hold the lock, because auto_results_ is read here.
  FinishedEntry done{host, id, end_code, kind, path, {}, {}};
  for (const char* ext : {".Bdsp", ".Bstr", ".rst", ".sol", ".shl"})
    done.results[ext] = marked_result(ext, std::string("result ") + ext + " of job " + std::to_string(id));
  done.results[".log"] = "log of job " + std::to_string(id);
  for (const auto& [ext, content] : auto_results_) done.results[ext] = content;
  return done;
}

void StandinServer::add_schedule(ScheduleEntry entry) {
  std::lock_guard lock(mutex_);
  schedule_.push_back(std::move(entry));
}

void StandinServer::add_finished(FinishedEntry entry) {
  std::lock_guard lock(mutex_);
  finished_.push_back(std::move(entry));
}

bool StandinServer::finish_scheduled(int32_t id, int32_t end_code, int32_t kind) {
  {
    std::lock_guard lock(mutex_);
    // Only the first scheduled entry with this id is moved.
    const auto found =
        std::find_if(schedule_.begin(), schedule_.end(), [&](const ScheduleEntry& e) { return e.id == id; });
    if (found == schedule_.end()) return false;
    finished_.push_back(finished_entry(found->host, id, end_code, kind, found->path));
    schedule_.erase(found);
  }
  bump();
  return true;
}

bool StandinServer::drop_job(int32_t id) {
  std::size_t dropped = 0;
  {
    std::lock_guard lock(mutex_);
    // Jobs are counted on both lists, so the result is true when either held the id.
    dropped = std::erase_if(schedule_, [&](const ScheduleEntry& e) { return e.id == id; }) +
              std::erase_if(finished_, [&](const FinishedEntry& e) { return e.id == id; });
  }
  bump();
  return dropped > 0;
}

void StandinServer::set_progress_lines(std::vector<std::string> lines) {
  std::lock_guard lock(mutex_);
  progress_ = std::move(lines);
}

void StandinServer::script(ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  scripts_.push_back(std::move(reply));
}

void StandinServer::stall_after_bytes(int64_t bytes) {
  std::lock_guard lock(mutex_);
  stall_after_ = bytes;
}

void StandinServer::read_slowly_after_bytes(int64_t bytes, std::size_t piece, int pause_ms) {
  std::lock_guard lock(mutex_);
  slow_after_ = bytes;
  // A piece of at least 1 keeps read_exact from asking recv for zero bytes.
  slow_piece_ = std::max<std::size_t>(piece, 1);
  slow_pause_ms_ = pause_ms;
}

void StandinServer::keep_upload_contents(bool keep) {
  std::lock_guard lock(mutex_);
  keep_uploads_ = keep;
}

void StandinServer::auto_finish(int32_t end_code, int32_t kind, std::map<std::string, std::string> results) {
  std::lock_guard lock(mutex_);
  auto_finish_ = true;
  auto_code_ = end_code;
  auto_kind_ = kind;
  auto_results_ = std::move(results);
}

std::string StandinServer::transcript() const {
  std::lock_guard lock(mutex_);
  return transcript_;
}

std::vector<std::string> StandinServer::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<ScheduleEntry> StandinServer::schedule() const {
  std::lock_guard lock(mutex_);
  return schedule_;
}

std::vector<FinishedEntry> StandinServer::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

std::vector<Upload> StandinServer::uploads() const {
  std::lock_guard lock(mutex_);
  return uploads_;
}

int64_t StandinServer::bytes_sent() const {
  std::lock_guard lock(mutex_);
  return sent_bytes_;
}

int StandinServer::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

int StandinServer::closed_connections() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

int64_t StandinServer::bytes_received() const {
  std::lock_guard lock(mutex_);
  return total_bytes_;
}

// The version is raised under the lock and the notify follows it, so a waiter that read the old
// version always sees the change.
void StandinServer::bump() const {
  {
    std::lock_guard lock(mutex_);
    ++version_;
  }
  changed_.notify_all();
}

bool StandinServer::wait_until(const std::function<bool()>& condition, int timeout_ms) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    uint64_t seen = 0;
    {
      std::lock_guard lock(mutex_);
      // The version is taken before the condition runs: any change made while the condition is
      // checked differs from it, and the wait below ends at once.
      seen = version_;
    }
    // The condition reads the state through the public getters, so it runs
    // without the lock; a change between its check and the wait bumps the
    // version and ends the wait at once.
    if (condition()) return true;
    std::unique_lock lock(mutex_);
    // Once the deadline passes, the condition is checked one last time so a change made just in
    // time still counts.
    if (!changed_.wait_until(lock, deadline, [&] { return version_ != seen; })) {
      lock.unlock();
      return condition();
    }
  }
}

}  // namespace qv::standin
