// Preparing the work folder before the solver of an analysis job starts:
// the binary solver input written from the head entry's records, then its
// conversion into the solver's text input by the outside converter, the
// choice of the solver by the converted input's title line, and the copies
// of the project's restart files when the analysis continues from a restart.
#pragma once

#include <cstdint>
#include <functional>

#include "jobdeck/notifier.h"
#include "jobdeck/runner_state.h"

namespace jobdeck {

// Pauses of the write retries and of the wait for the converter.
inline constexpr int kWriteRetryPauseMs = 1000;
inline constexpr int kWriteAttempts = 3;
inline constexpr int kConverterPollMs = 500;

// Calls `attempt` until it returns true, at most `attempts` times, with
// `pause`(pause_ms) between two attempts and none after the last. True when
// an attempt succeeded.
bool retry_with_pause(int attempts, int pause_ms, const std::function<bool()>& attempt,
                      const std::function<void(int)>& pause);

// Writes "EXEC.BINP" in the work folder from the head entry's records,
// loading them first when they are not loaded (records edited in memory are
// written as they stand). An override above 0 replaces the settings'
// iteration limit. Up to three attempts, one second apart. False when the
// queue is empty, the records do not load, or every attempt failed.
bool write_solver_binary_input(RunnerState& state, int32_t rerun_override,
                               const std::function<void(int)>& pause);

// Runs the converter in the work folder and waits for it (`pause`(poll_ms)
// between two looks), deletes "EXEC.BINP", and takes the solver from the first line
// of "EXEC.INP" ("TITLE QVv1.0" the first generation, "TITLE QVv2.0" the
// second, anything else the solver of the previous run). When the head's
// settings ask for a restart, copies its ".rst" to "EXEC.RST1" and, for a
// version-2 restart file, ".sol" and ".shl" too (those two unchecked).
// False when "EXEC.BINP" is missing, the converter does not start (after its
// message), "EXEC.INP" is missing or unreadable, "EXEC.BINP" could not be
// deleted, the ".set" does not read, or a requested restart has no readable
// ".rst" or its copy fails.
bool convert_solver_input(RunnerState& state, const Notifier& notifier, int poll_ms,
                          const std::function<void(int)>& pause);

}  // namespace jobdeck
