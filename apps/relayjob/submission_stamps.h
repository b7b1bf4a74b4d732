// The models of the projects this client submitted (model_stamp.h), so
// that the results a fetch brings back go only into the model they were
// computed from. The server's finished list links a job to nothing but the
// project's path, and it finishes one client's jobs in the order they were
// submitted: each path has its stamps oldest first, a fetch takes the
// oldest. They are kept in a file of the client's work folder, so that a
// job submitted before a restart, a kill or a power cut finds its stamp.
//
// Layout, little-endian: the magic "QVSTAMP1" (8 bytes), int32 count of
// stamps (0 to kMostSubmissionStamps), each the project's absolute ".sys"
// path (project_path_field.h) and its model stamp, in the order noted.
// Read as outside input: refused whole when anything is off.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "project/kept/model_stamp.h"

namespace qv::relayjob {

// The name of the file in the work folder.
inline constexpr char kSubmissionStampsName[] = "relayjob_stamps.qvstamp";

// Stamps a file holds at most: a stamp is noted once a submission, and
// goes when its results come back.
inline constexpr int32_t kMostSubmissionStamps = 10000;

struct SubmissionStamp {
  std::string project;  // the ".sys" path as submitted
  ModelStamp model;
  bool operator==(const SubmissionStamp&) const = default;
};

// Writes `stamps` to `path` as an atomic replace, synced with its folder.
// False (a reason in last_error) when it could not be written; the old file
// stays then.
bool write_submission_stamps(const std::string& path, const std::vector<SubmissionStamp>& stamps);

// The stamps at `path`: none when no file is there; nullopt when it is not
// a whole, well-formed file.
std::optional<std::vector<SubmissionStamp>> read_submission_stamps(const std::string& path);

class SubmissionStamps {
 public:
  // The stamps of the file `path`, kept up to date there; with "" they live
  // in memory only. A file that cannot be read names none.
  explicit SubmissionStamps(std::string path = "");

  // Notes the model `model` of a submission of `project`, after every
  // earlier one; false when the file is full. A file that cannot be written
  // keeps its old stamps, and the new one is noted for this run alone.
  bool note(const std::string& project, const ModelStamp& model);

  // The model of the oldest submission of `project` whose results have not
  // come back; nullopt when none is noted.
  std::optional<ModelStamp> oldest(const std::string& project) const;

  // The results of the oldest submission of `project` came back: its stamp
  // goes.
  void take_oldest(const std::string& project);

  // The newest submission of `project` never reached the server: its stamp
  // goes.
  void withdraw_newest(const std::string& project);

  const std::vector<SubmissionStamp>& stamps() const { return stamps_; }

 private:
  void save() const;

  std::string path_;
  std::vector<SubmissionStamp> stamps_;
};

}  // namespace qv::relayjob
