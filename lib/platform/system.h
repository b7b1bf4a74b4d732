// Small services of the operating system: sleeping, the processor count and
// the temporary folder.
#pragma once

#include <string>

namespace qv {

void sleep_ms(int milliseconds);

// Processors available to this process (at least 1).
int processor_count();

// $TMPDIR when set, else /tmp.
std::string temp_folder();

}  // namespace qv
