#include "importer/stack/images/file_bytes.h"

#include "importer/stack/images/decoded_image.h"
#include "platform/files/binary_io.h"

namespace qv {

bool read_file_bytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
  BinaryReader file(path);
  if (!file.is_open()) {
    reason = "the file cannot be opened";
    return false;
  }
  if (!resize_bytes(bytes, file.size())) {
    reason = "not enough memory for the file";
    return false;
  }
  file.bytes(bytes.data(), bytes.size());
  if (!file.ok()) {
    reason = "the file cannot be read";
    return false;
  }
  return true;
}

}  // namespace qv
