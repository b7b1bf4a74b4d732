// Small services of the operating system: sleeping, the processor count,
// the temporary folder and the local clock.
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

}  // namespace qv
