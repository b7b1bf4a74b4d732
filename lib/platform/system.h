// Small services of the operating system: sleeping, the processor count,
// the temporary folder, the local clock, and the signals a program that
// writes files must not die of.
#pragma once

#include <ctime>
#include <string>

namespace qv {

void sleep_ms(int milliseconds);

// Processors available to this process (at least 1).
int processor_count();

// $TMPDIR when set, else /tmp.
std::string temp_folder();

// The current time broken down in the local time zone (thread-safe).
std::tm local_time_now();

// Called first thing by every program that writes files: a write past the
// file-size limit (RLIMIT_FSIZE) then fails with EFBIG, which the writer
// reports like any failed write with the old file kept, instead of the
// signal SIGXFSZ ending the program half-way. Child programs get the
// default back (child_process.h).
void ignore_file_size_signal();

}  // namespace qv
