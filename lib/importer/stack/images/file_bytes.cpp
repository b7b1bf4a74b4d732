#include "importer/stack/images/file_bytes.h"

#include <cerrno>

#include "importer/stack/images/decoded_image.h"
#include "importer/stack/images/image_reasons.h"
#include "platform/files/binary_io.h"
#include "platform/last_error.h"

namespace qv {

bool read_file_bytes(const std::string& path, std::vector<uint8_t>& bytes, Reason& reason) {
  BinaryReader file(path);
  if (!file.is_open()) {
    // A stream that cannot be had for want of memory is no file that cannot be opened.
    reason = {last_error_number() == ENOMEM ? kFileMemoryReason : kFileOpenReason};
    return false;
  }
  if (!resize_bytes(bytes, file.size())) {
    reason = {kFileMemoryReason};
    return false;
  }
  file.bytes(bytes.data(), bytes.size());
  if (!file.ok()) {
    reason = {kFileReadReason};
    return false;
  }
  return true;
}

}  // namespace qv
