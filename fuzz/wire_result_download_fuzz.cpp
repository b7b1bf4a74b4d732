// A poll against a peer whose finished list and result files are any bytes,
// for a project submitted with its model as it is: results land in a project
// this client can vouch for, or in a folder of their own beside it, or
// nowhere; never outside the project's folder, no temporary file or hidden
// folder is left, a fetch without an outcome line leaves the earlier
// results as they were, and no result lands without its format's mark but
// in a folder left to the user (a download cut short) that a message names.
//
// Input: two bytes give the length of the finished-list reply, which
// follows; the rest is the reply to the fetch. "@P@" in a message of the
// list reply stands for the project's path, so seeds can name it.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "project/kept/kept_record.h"
#include "project/kept/model_stamp.h"
#include "project/results/bdsp_file.h"
#include "project/results/bstr_file.h"
#include "project/set_file.h"
#include "project/sys_file.h"
#include "relayjob/client_messages.h"
#include "relayjob/client_session.h"
#include "wire_fuzz_peer.h"

namespace {

namespace fs = std::filesystem;
using qv::fuzz::require;

// A private folder holding only the project folder "proj"; removed when
// the process ends.
struct Place {
  Place()
      : outer(fs::temp_directory_path() / ("qv_fuzz_download_" + std::to_string(::getpid()))),
        folder(outer / "proj"),
        project((folder / "p.sys").string()) {}
  ~Place() {
    std::error_code ignored;
    fs::remove_all(outer, ignored);
  }
  fs::path outer;
  fs::path folder;
  std::string project;
};

const Place& place() {
  static const Place p;
  return p;
}

const std::string kOldBdsp = "earlier displacements";
const std::string kOldLog = "earlier log";

std::string lower(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A project that passes the can-add tests, with earlier results.
void lay_out_project() {
  const Place& p = place();
  fs::remove_all(p.outer);
  fs::create_directories(p.folder);
  qv::SysData sys = qv::new_project_sys_data();
  const int32_t ready[13] = {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 0, 0, 1};
  for (int i = 0; i < 13; ++i) sys.status[i] = ready[i];
  require(qv::write_sys_file(p.project, sys) == 1);
  qv::SetData set = qv::new_project_set_data();
  set.ready_flag = 1;
  require(qv::write_set_file((p.folder / "p.set").string(), set) == 1);
  std::ofstream((p.folder / "p.Bdsp").string(), std::ios::binary) << kOldBdsp;
  std::ofstream((p.folder / "p.log").string(), std::ios::binary) << kOldLog;
}

// The list reply with "@P@" inside each whole message replaced by the
// project's path (and the message's count made to fit); bytes after the
// last whole message stay as they are.
std::string with_project_path(const std::string& bytes) {
  std::string out;
  std::size_t at = 0;
  while (at + 8 <= bytes.size()) {
    uint64_t count = 0;
    for (int i = 7; i >= 0; --i) count = (count << 8) | static_cast<unsigned char>(bytes[at + i]);
    if (count > bytes.size() - at - 8) break;
    std::string message = bytes.substr(at + 8, count);
    for (std::size_t found = message.find("@P@"); found != std::string::npos; found = message.find("@P@", found)) {
      message.replace(found, 3, place().project);
      found += place().project.size();
    }
    out += qv::standin::frame(message);
    at += 8 + count;
  }
  return out + bytes.substr(at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::size_t list_size = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
  const std::string list(reinterpret_cast<const char*>(data) + 2, list_size);
  const std::string results(reinterpret_cast<const char*>(data) + 2 + list_size, size - 2 - list_size);

  lay_out_project();
  qv::standin::StandinServer server;
  if (!server.is_listening()) return 0;
  qv::fuzz::KeptView view;
  qv::relayjob::ClientSession session(view, qv::fuzz::wire_fuzz_limits(), [](int) {});
  session.stamps().note(place().project, qv::model_stamp(place().project));
  session.connection().set_server("127.0.0.1", server.port());
  session.connection().connect_server();
  if (!session.connection().connected()) return 0;
  server.script({"##$$SVCOMM_INFSTK", with_project_path(list), 0, 0, qv::standin::ScriptedReply::Then::serve});
  server.script({"##$$SVCOMM_GETSTK", results, 0, 0, qv::standin::ScriptedReply::Then::serve});
  const qv::relayjob::PollResult poll = session.poll();
  session.connection().disconnect();

  // Nothing but the project folder beside it; in it, only the project's
  // own files (in whatever letter case the server spelled the project) and
  // folders of results beside it holding only the project's results and
  // their record; no temporary file, no hidden folder.
  const Place& p = place();
  for (const fs::directory_entry& entry : fs::directory_iterator(p.outer)) require(entry.path() == p.folder);
  const std::set<std::string> allowed = {"p.sys", "p.set", "p.bdsp", "p.bstr", "p.rst", "p.sol", "p.shl", "p.log"};
  std::vector<fs::path> result_files;
  for (const fs::directory_entry& entry : fs::directory_iterator(p.folder)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory()) {
      require(entry.is_regular_file() && allowed.count(lower(name)) == 1);
      result_files.push_back(entry.path());
      continue;
    }
    require(!entry.is_symlink() && lower(name).rfind("p_kept_", 0) == 0);
    // A folder without a record is the user's: named where they are told.
    const bool is_set = fs::exists(entry.path() / std::string(qv::kKeptRecordName));
    require(is_set || std::any_of(view.messages.begin(), view.messages.end(), [&](const std::string& message) {
              return message.find(entry.path().string()) != std::string::npos;
            }));
    for (const fs::directory_entry& kept : fs::directory_iterator(entry.path())) {
      const std::string kept_name = kept.path().filename().string();
      require(kept.is_regular_file() && (kept_name == qv::kKeptRecordName || allowed.count(lower(kept_name)) == 1));
      if (is_set) result_files.push_back(kept.path());
    }
  }

  // Without an outcome line the project's results are untouched: a fetch
  // that failed, or whose results could not be kept, leaves every earlier
  // file.
  const std::string fetched_line = std::string(qv::relayjob::msg::kProjectNameHead) + " " + p.project;
  const bool fetched =
      std::find(poll.log_lines.begin(), poll.log_lines.end(), fetched_line) != poll.log_lines.end();
  if (!fetched) {
    require(read_file(p.folder / "p.Bdsp") == kOldBdsp);
    require(read_file(p.folder / "p.log") == kOldLog);
    require(!fs::exists(p.folder / "p.Bstr"));
  }
  // A new displacement or stress file, placed or kept, is one of its kind.
  for (const fs::path& file : result_files) {
    const std::string name = lower(file.filename().string());
    int32_t version = 0;
    if (name == "p.bdsp" && read_file(file) != kOldBdsp) require(qv::probe_bdsp_version(file.string(), version) == 1);
    if (name == "p.bstr") require(qv::probe_bstr_version(file.string(), version) == 1);
  }
  return 0;
}
