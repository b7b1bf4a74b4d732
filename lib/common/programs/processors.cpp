/*
 * Forwards to the platform layer's processor_count() and returns its value unchanged.
 */
#include "common/programs/processors.h"

#include "platform/system.h"

namespace qv {

int get_processor_count() { return processor_count(); }

}  // namespace qv
