#include "relayjob/submission_stamps.h"

#include <algorithm>

#include "platform/files/binary_io.h"
#include "platform/files/files.h"
#include "project/kept/project_path_field.h"

namespace qv::relayjob {
namespace {

constexpr char kMagic[] = "QVSTAMP1";
constexpr std::size_t kMagicBytes = 8;

// Matches the stamps of submissions of `project`.
auto submission_of(const std::string& project) {
  return [&project](const SubmissionStamp& stamp) { return stamp.project == project; };
}

}  // namespace

bool write_submission_stamps(const std::string& path, const std::vector<SubmissionStamp>& stamps) {
  return write_durable_binary_file(path, [&](BinaryWriter& out) {
    out.magic(kMagic, kMagicBytes);
    out.i32(static_cast<int32_t>(stamps.size()));
    for (const SubmissionStamp& stamp : stamps) {
      write_project_path(out, stamp.project);
      write_model_stamp(out, stamp.model);
    }
  });
}

std::optional<std::vector<SubmissionStamp>> read_submission_stamps(const std::string& path) {
  if (!link_status(path)) return std::vector<SubmissionStamp>{};
  BinaryReader in(path);
  if (!in.is_open() || !in.magic(kMagic, kMagicBytes, kMagicBytes)) return std::nullopt;
  const int32_t count = in.i32();
  if (!in.ok() || count < 0 || count > kMostSubmissionStamps) return std::nullopt;
  std::vector<SubmissionStamp> stamps;
  for (int32_t i = 0; i < count; ++i) {
    SubmissionStamp stamp;
    if (!read_project_path(in, stamp.project) || !read_model_stamp(in, stamp.model)) return std::nullopt;
    stamps.push_back(std::move(stamp));
  }
  if (!in.ok() || in.remaining() != 0) return std::nullopt;
  return stamps;
}

SubmissionStamps::SubmissionStamps(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  if (std::optional<std::vector<SubmissionStamp>> read = read_submission_stamps(path_)) stamps_ = std::move(*read);
}

void SubmissionStamps::save() const {
  if (!path_.empty()) write_submission_stamps(path_, stamps_);
}

bool SubmissionStamps::note(const std::string& project, const ModelStamp& model) {
  // A full file takes no more: dropping an older stamp instead would hand
  // its job a later submission's model.
  if (stamps_.size() >= static_cast<std::size_t>(kMostSubmissionStamps)) return false;
  stamps_.push_back({project, model});
  save();
  return true;
}

std::optional<ModelStamp> SubmissionStamps::oldest(const std::string& project) const {
  const auto found = std::find_if(stamps_.begin(), stamps_.end(), submission_of(project));
  if (found == stamps_.end()) return std::nullopt;
  return found->model;
}

void SubmissionStamps::take_oldest(const std::string& project) {
  const auto found = std::find_if(stamps_.begin(), stamps_.end(), submission_of(project));
  if (found == stamps_.end()) return;
  stamps_.erase(found);
  save();
}

void SubmissionStamps::withdraw_newest(const std::string& project) {
  const auto found = std::find_if(stamps_.rbegin(), stamps_.rend(), submission_of(project));
  if (found == stamps_.rend()) return;
  stamps_.erase(std::next(found).base());
  save();
}

}  // namespace qv::relayjob
