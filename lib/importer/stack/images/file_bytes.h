// The whole content of an image file, read in one go for its decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/language/reason.h"

namespace qv {

// Reads every byte of the file at `path` into `bytes`. False with a
// `reason` (image_reasons.h) when it cannot be opened or read whole, or
// memory runs out.
bool read_file_bytes(const std::string& path, std::vector<uint8_t>& bytes, Reason& reason);

}  // namespace qv
