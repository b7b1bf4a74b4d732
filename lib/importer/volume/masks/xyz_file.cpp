/*
 * Reads and writes mask files as a header, then the x, y and z coordinate arrays, then the packed
 * bits. write_xyz_head writes everything before the bits for both writers, in the order that
 * read_xyz_file reads it back. Each writer's helper returns a bool, which becomes 1 or -1.
 */
#include "importer/volume/masks/xyz_file.h"

#include <new>
#include <vector>

#include "platform/files/binary_io.h"
#include "project/record_arrays.h"

namespace qv {
namespace {

// The header and the coordinates, all that precedes the bits.
void write_xyz_head(BinaryWriter& file, const XyzHeader& header, const double* x, const double* y, const double* z) {
  write_xyz_header(file, header);
  file.f64s(x, static_cast<std::size_t>(header.size.nx));
  file.f64s(y, static_cast<std::size_t>(header.size.ny));
  file.f64s(z, static_cast<std::size_t>(header.size.nz));
}

}  // namespace

int read_xyz_file(const std::string& path, VolumeSizeData& size, MaskSizeData& mask_size, int32_t& header_value,
                  double*& x, double*& y, double*& z, uint8_t*& bits) {
  // The outputs are reset before the header is read, so a failed open or a failed header leaves
  // them zero or null.
  size = {0, 0, 0};
  mask_size = {0, 0, 0};
  header_value = 0;
  x = y = z = nullptr;
  bits = nullptr;

  BinaryReader file(path);
  XyzHeader header;
  if (!file.is_open() || !read_xyz_header(file, header)) return -1;
  const VolumeSizeData& s = header.size;
  auto release = [&] {
    release_items(x);
    release_items(y);
    release_items(z);
    release_items(bits);
  };
  // The counts come from the header that was just read; if any allocation fails, release is called
  // on all four arrays.
  if (!allocate_items(x, s.nx) || !allocate_items(y, s.ny) || !allocate_items(z, s.nz) ||
      !allocate_items(bits, static_cast<int64_t>(mask_bytes(header.mask)))) {
    release();
    return -1;
  }
  file.f64s(x, static_cast<std::size_t>(s.nx));
  file.f64s(y, static_cast<std::size_t>(s.ny));
  file.f64s(z, static_cast<std::size_t>(s.nz));
  file.bytes(bits, mask_bytes(header.mask));
  // This is checked once, after all four reads, and the outputs are only filled in when it passes.
  if (!file.ok()) {
    release();
    return -1;
  }
  size = header.size;
  mask_size = header.mask;
  header_value = header.value;
  return 1;
}

int write_xyz_file(const std::string& path, const VolumeSizeData& size, int32_t header_value, const double* x,
                   const double* y, const double* z, const uint8_t* bits) {
  // The mask layout is derived from size, so mask_fits_volume here only tests the sides and the
  // byte count.
  const XyzHeader header{size, mask_size_of(size), header_value};
  if (!mask_fits_volume(size, header.mask) || !x || !y || !z || !bits) return -1;
  const bool written = write_binary_file(path, [&](BinaryWriter& file) {
    write_xyz_head(file, header, x, y, z);
    file.bytes(bits, mask_bytes(header.mask));
  });
  return written ? 1 : -1;
}

int write_xyz_file_by_slices(const std::string& path, const XyzHeader& header, const double* x, const double* y,
                             const double* z, const std::function<bool(int32_t, uint8_t*)>& slice) {
  std::vector<uint8_t> packed;
  try {
    // One packed slice is reused for every k; if the memory is not there, the result is -1 before
    // the output is touched.
    packed.resize(mask_slice_bytes(header.mask));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  const bool written = replace_file(path, [&](std::FILE* stream) {
    BinaryWriter file(stream);
    write_xyz_head(file, header, x, y, z);
    // The loop stops at the first write error, and a callback that returns false ends the replace
    // as a failure.
    for (int32_t k = 0; k < header.size.nz && file.ok(); ++k) {
      if (!slice(k, packed.data())) return false;
      file.bytes(packed.data(), packed.size());
    }
    return file.ok();
  });
  return written ? 1 : -1;
}

}  // namespace qv
