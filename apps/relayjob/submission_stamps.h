// The models of the projects this client submitted (model_stamp.h), so
// that the results a fetch brings back go only into the model they were
// computed from. The server answers a submission with nothing: a job's id
// is learnt from its lists, where the job shows under its path and this
// client's address. Each note is paired with its job there, and a fetch
// takes the model of the note paired with the job fetched; results no note
// is paired with are of an unknown model. A note goes once its job can no
// longer bring results: they came back, the job was stopped, or the server
// dropped it. They are kept in a file of the client's work folder, so that
// a job submitted before a restart, a kill or a power cut finds its note.
//
// Pairing, at every successful read of both lists. The server numbers jobs
// in the order they are submitted, and a job shows in the lists read after
// its submission until it is fetched or dropped. So the ids that can
// belong to a project's unpaired notes are those listed under its path,
// paired with no note and higher than the ids the lists had shown when the
// oldest of them was made; they are given to the notes oldest first only
// when they match them one to one, each id higher than those its note came
// after. Anything else (a job missing, one more than noted) leaves no way
// to tell which job is whose: the notes go, and their jobs' results are of
// an unknown model, kept and never placed. A note left unpaired by a read
// can never be paired later, and goes too.
//
// Layout, little-endian: the magic "QVSTAMP2" (8 bytes), int32 count of
// notes (0 to kMostSubmissionStamps), each the project's absolute ".sys"
// path (project_path_field.h), its model stamp, the job's id and the
// highest id shown before it, each an int32 presence flag (0 or 1) and the
// int32 id (0 when absent); no two notes paired with one id. A file of the
// earlier layout "QVSTAMP1", without the ids and with models that took no
// digest of their components (model_stamp.h), still reads: its notes are
// unpaired and pair as the lists show their jobs. Read as outside input:
// refused whole when anything is off.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "project/kept/model_stamp.h"

namespace qv::relayjob {

// The name of the file in the work folder.
inline constexpr char kSubmissionStampsName[] = "relayjob_stamps.qvstamp";

// Notes a file holds at most: a note is made once a submission, and goes
// with its job.
inline constexpr int32_t kMostSubmissionStamps = 10000;

struct SubmissionStamp {
  std::string project;  // the ".sys" path as submitted
  ModelStamp model;
  // The server's id of the job, once its lists showed it.
  std::optional<int32_t> job = std::nullopt;
  // The highest id of this client's jobs that the lists had shown on the
  // connection when the submission was made: the job's id is higher.
  // Nothing when they had shown none (or the note is of the earlier layout).
  std::optional<int32_t> newer_than = std::nullopt;
  bool operator==(const SubmissionStamp&) const = default;
};

// A job of this client in the server's lists: its id and project path.
struct ListedJob {
  int32_t id = 0;
  std::string project;
  bool operator==(const ListedJob&) const = default;
};

// Writes `stamps` to `path` as an atomic replace, synced with its folder.
// False (a reason in last_error) when it could not be written; the old file
// stays then.
bool write_submission_stamps(const std::string& path, const std::vector<SubmissionStamp>& stamps);

// The notes at `path`: none when no file is there; nullopt when it is not
// a whole, well-formed file of either layout.
std::optional<std::vector<SubmissionStamp>> read_submission_stamps(const std::string& path);

class SubmissionStamps {
 public:
  // The notes of the file `path`, kept up to date there; with "" they live
  // in memory only. A file that cannot be read names none.
  explicit SubmissionStamps(std::string path = "");

  // Notes the model `model` of a submission of `project`, after every
  // earlier one; false when the file is full. A file that cannot be written
  // keeps its old notes, and the new one is noted for this run alone.
  bool note(const std::string& project, const ModelStamp& model);

  // The newest submission of `project` never reached the server: its note
  // goes.
  void withdraw_newest(const std::string& project);

  // A new connection: the ids its lists show say nothing of those shown
  // before it (the server may have started anew).
  void begin_connection();

  // A successful read of both lists, which show this client's `jobs`:
  // notes whose job no longer shows go, the unpaired ones are paired where
  // that is certain, and the others go.
  void pair(const std::vector<ListedJob>& jobs);

  // The model of the submission that `job` answers; nullopt when no note
  // is paired with it.
  std::optional<ModelStamp> model_of(const ListedJob& job) const;

  // `job` can no longer bring results (they came back, it was stopped):
  // its note goes.
  void end(int32_t job);

  // The server dropped this client's schedule: every note goes but those of
  // `finished` jobs, which stay there to be fetched.
  void end_all_but(const std::set<int32_t>& finished);

  const std::vector<SubmissionStamp>& stamps() const { return stamps_; }

 private:
  // Removes the notes that `gone` says, saving the file when any went.
  template <typename Gone>
  void remove_if(Gone gone);
  void save() const;

  std::string path_;
  std::vector<SubmissionStamp> stamps_;
  // The highest id of this client's jobs listed on this connection.
  std::optional<int32_t> highest_listed_;
};

}  // namespace qv::relayjob
