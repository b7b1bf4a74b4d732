// A client session against a stand-in server on loopback, for the tests of
// the poll's fetch: finished jobs of this client with marked results of
// their own, and whether a project was marked solved.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "project/sys_file.h"
#include "relayjob/client_session.h"
#include "relayjob/wire_fixture.h"
#include "standin_server/standin_server.h"

namespace qv::relayjob::test {

inline constexpr char kOwnAddress[] = "127.0.0.1";  // the client's address on loopback

// A finished job `id` of this client for the project `path`, with
// displacements, stresses and a log that name the job.
inline standin::FinishedEntry finished_job(int32_t id, const std::string& path) {
  standin::FinishedEntry entry{kOwnAddress, id, 0, 1, path, {}, {}};
  for (const char* ext : {".Bdsp", ".Bstr", ".log"})
    entry.results[ext] = standin::marked_result(ext, "result of job " + std::to_string(id));
  return entry;
}

inline bool marked_solved(const std::string& project) {
  SysData header{};
  return read_sys_file(project, header) == 1 && header.status[COMP_BDSP] == 1;
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.is_listening()); }

  // A session whose pauses return at once, or as `pause` says, and which
  // waits 50 ms for another program's write of a project.
  ClientSession& connect(SleepFunction pause = [](int) {}) {
    session_.emplace(view_, fast_limits(), std::move(pause), 50);
    session_->connection().set_server("127.0.0.1", server_.port());
    session_->connection().connect_server();
    EXPECT_TRUE(session_->connection().connected());
    return *session_;
  }

  standin::StandinServer server_;
  RecordingView view_;
  std::optional<ClientSession> session_;
};

}  // namespace qv::relayjob::test
