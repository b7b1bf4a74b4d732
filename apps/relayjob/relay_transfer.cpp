// Submissions (the schedule command with its uploads) and result downloads.
#include <cstdio>
#include <memory>
#include <optional>

#include "common/component_names.h"
#include "platform/files/files.h"
#include "project/set_file.h"
#include "project/solver/solver_workfolder.h"
#include "relayjob/project_files.h"
#include "relayjob/relay_connection.h"
#include "relayjob/result_staging.h"
#include "relayjob/wire_messages.h"

namespace qv::relayjob {
namespace {

// A file of a submission with the texts shown when it cannot be read or sent.
struct UploadFile {
  std::string path;
  std::string_view read_failed;
  std::string_view send_failed;
  int64_t size = 0;
};

// The size of a file that can be uploaded: a readable regular file of 1 byte
// to kMaxUploadBytes. nullopt otherwise.
std::optional<int64_t> upload_size(const std::string& path) {
  std::optional<FileStatus> status = file_status(path);
  if (!status || !status->is_regular || status->size < 1 || status->size > kMaxUploadBytes) return std::nullopt;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return std::nullopt;
  return status->size;
}

std::string int32_bytes(int64_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}

}  // namespace

bool RelayConnection::command_send_addsche(const std::string& project_path, const std::string& solver_input_path) {
  if (!connected_) return false;
  if (!upload_size(solver_input_path)) {
    view_.show_message(view_.translate(msg::kReadBinp));
    return false;
  }
  UploadPlan plan{project_path, solver_input_path, 1};
  std::optional<std::string> set_path = component_path(project_path, kExtSet);
  std::optional<std::string> rst_path = component_path(project_path, kExtRst);
  std::optional<std::string> sol_path = component_path(project_path, kExtSol);
  std::optional<std::string> shl_path = component_path(project_path, kExtShl);
  if (!set_path || !rst_path || !sol_path || !shl_path) return false;
  auto settings = std::make_unique<SetData>();
  if (read_set_file(*set_path, *settings) != 1) return false;
  if (settings->restart_input != 0) {
    if (!is_regular_file(*rst_path)) return false;
    int32_t version = 0;
    if (probe_restart_version(*rst_path, version) != 1) {
      view_.show_message(view_.translate(msg::kRestartVersionUnknown));
      return false;
    }
    if (!((version == 1 && settings->solver_kind == 0) || (version == 2 && settings->solver_kind == 1))) {
      view_.show_message(view_.translate(msg::kRestartVersionMismatch));
      return false;
    }
    plan.level = 2;
    if (version == 2 && settings->solver_flags[1] == 1 && is_regular_file(*sol_path) && is_regular_file(*shl_path))
      plan.level = 3;
  }
  return send_submission(plan);
}

bool RelayConnection::send_submission(const UploadPlan& plan) {
  if (!connected_ || plan.level < 1 || plan.level > 3 || plan.project_path.size() > kMaxPathChars) return false;
  std::vector<UploadFile> files{{plan.solver_input_path, msg::kReadBinp, msg::kSendBinp}};
  const std::pair<std::string_view, UploadFile> restart_files[] = {
      {kExtRst, {"", msg::kReadRst, msg::kSendRst}},
      {kExtSol, {"", msg::kReadSol, msg::kSendSol}},
      {kExtShl, {"", msg::kReadShl, msg::kSendShl}},
  };
  const std::size_t restart_count = plan.level == 1 ? 0 : plan.level == 2 ? 1 : 3;
  for (std::size_t i = 0; i < restart_count; ++i) {
    std::optional<std::string> path = component_path(plan.project_path, restart_files[i].first);
    if (!path) return false;
    files.push_back(restart_files[i].second);
    files.back().path = *path;
  }
  // Every file is checked before the first byte goes out: once the command
  // is sent, a missing upload would leave the server reading the wrong bytes.
  for (UploadFile& file : files) {
    std::optional<int64_t> size = upload_size(file.path);
    if (!size) {
      view_.show_message(view_.translate(file.read_failed));
      return false;
    }
    file.size = *size;
  }
  if (!begin_command(std::string(cmd::kAddSche) + " " + std::to_string(plan.level), limits_.transfer_ms))
    return false;
  if (!send_message(plan.project_path)) {
    drop();
    return false;
  }
  for (const UploadFile& file : files) {
    int result = send_file_body(file.path, file.size);
    if (result != 0) {
      view_.show_message(view_.translate(result == 1 ? file.read_failed : file.send_failed));
      drop();
      return false;
    }
  }
  return end_exchange();
}

int RelayConnection::command_send_file(const std::string& path) {
  std::optional<int64_t> size = upload_size(path);
  if (!size) return 1;
  int result = send_file_body(path, *size);
  if (result != 0) drop();
  return result;
}

int RelayConnection::send_file_body(const std::string& path, int64_t size) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return 1;
  std::string count = int32_bytes(size);
  if (!tcp_.send_all(count.data(), count.size())) return 2;
  for (int64_t left = size; left > 0;) {
    std::size_t piece = static_cast<std::size_t>(std::min<int64_t>(left, static_cast<int64_t>(piece_.size())));
    if (std::fread(piece_.data(), 1, piece, file.get()) != piece) return 1;
    if (!tcp_.send_all(piece_.data(), piece)) return 2;
    left -= static_cast<int64_t>(piece);
  }
  return 0;
}

bool RelayConnection::command_send_getstk(int32_t id, ResultStaging& results) {
  if (!connected_ || !results.ready()) return false;
  if (!begin_command(std::string(cmd::kGetStk) + "  " + std::to_string(id), limits_.transfer_ms)) return false;
  for (std::size_t i = 0; i < results.count(); ++i) {
    const ResultFile& file = results.file(i);
    bool complete = false;
    for (bool begun = false; !complete; begun = true) {
      // Every byte that came goes to the disk at once.
      int64_t got =
          receiver_.receive_available(tcp_, piece_.data(), piece_.size(), limits_.max_file_message, complete);
      bool empty_allowed = file.extension == kExtLog;
      if (got < 0 || (got == 0 && !empty_allowed)) {
        const std::string reason = view_.system_reason(tcp_.error_number());
        view_.show_message(view_.translate(file.receive_failed) + (reason.empty() ? "" : "\n" + reason) +
                           results.leave_what_came());
        drop();
        return false;
      }
      if (!begun) results.expect(i, receiver_.message_size());
      if (got > 0 && !results.append(i, piece_.data(), static_cast<std::size_t>(got))) {
        view_.show_message(results.problem());
        drop();
        return false;
      }
    }
  }
  if (!end_exchange()) {
    // More than the listed files came: the last one's framing is not to be
    // trusted either, nor what came.
    results.drop();
    view_.show_message(view_.translate(results.file(results.count() - 1).receive_failed));
    return false;
  }
  const StagingEnd end = results.finish();
  if (end == StagingEnd::placed) return true;
  view_.show_message(results.problem());
  // A file that is no result of its kind means the replies and the
  // requests fell out of step: what the server sends next is not to be
  // trusted either.
  if (end == StagingEnd::unmarked) drop();
  return false;
}

}  // namespace qv::relayjob
