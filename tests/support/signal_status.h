// Whether a running program ignores a signal, read from /proc/<pid>/status.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

#include "platform/child_process.h"
#include "platform/system.h"

namespace qv::test {

// True when process `pid` ignores `signal`.
inline bool ignores_signal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigIgn:", 0) == 0) return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
  return false;
}

// Waits up to 30 s while `program` runs for it to ignore `signal`.
inline bool wait_until_ignored(ChildProcess& program, int signal) {
  for (int i = 0; i < 3000 && program.running(); ++i) {
    if (ignores_signal(program.pid(), signal)) return true;
    sleep_ms(10);
  }
  return false;
}

}  // namespace qv::test
