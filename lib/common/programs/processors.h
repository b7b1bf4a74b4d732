// The processor count, which the mesher scripts pass on to the mesher.
#pragma once

namespace qv {

// The number of processors the system reports for this process (at least 1).
int get_processor_count();

}  // namespace qv
