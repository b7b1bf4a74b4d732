/*
 * Grows byte buffers without letting allocation errors escape, and gathers the rows a decoder
 * hands on into one DecodedImage; begin must precede every row call.
 */
#include "importer/stack/images/decoded_image.h"

#include <cstring>
#include <new>

#include "platform/files/binary_io.h"

namespace qv {

// A negative size and both allocation exceptions come back as false.
bool resize_bytes(std::vector<uint8_t>& bytes, int64_t size) {
  if (size < 0) return false;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

bool ImageCollector::begin(int32_t width, int32_t height, int32_t channels) {
  // The image is reset first, so a failed begin leaves a default image.
  image_ = DecodedImage{};
  if (!resize_bytes(image_.pixels, checked_byte_count(checked_byte_count(width, height), channels))) return false;
  image_.width = width;
  image_.height = height;
  image_.channels = channels;
  return true;
}

void ImageCollector::row(int32_t y, const uint8_t* pixels) {
  // y is the row's place from the top, so rows may arrive in any order, as bottom-up BMPs send
  // them.
  const std::size_t bytes = static_cast<std::size_t>(image_.width) * image_.channels;
  std::memcpy(image_.pixels.data() + static_cast<std::size_t>(y) * bytes, pixels, bytes);
}

}  // namespace qv
