#include "project/image/roi_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "project/component_io.h"
#include "project/record_arrays.h"

namespace qv {
namespace {

// The longest run one pair can hold.
inline constexpr int64_t kMaxRunCount = std::numeric_limits<int32_t>::max();

// nx ny nz, or -1 when a dimension is negative or the product leaves 64 bits.
int64_t voxel_count(int32_t nx, int32_t ny, int32_t nz) {
  return checked_byte_count(checked_byte_count(nx, ny), nz);
}

// The file order of the header, described once for both directions. `io` is
// a HeaderReader or a HeaderWriter.
template <typename R, typename Io>
void roi_header_fields(R& r, Io& io) {
  io.values(r.magic);
  io.value(r.nx);
  io.value(r.ny);
  io.value(r.nz);
  io.value(r.pitch_x);
  io.value(r.pitch_y);
  io.list(r.z_positions, r.nz);
  io.values(r.box);
  io.values(r.label_table_a);
  io.values(r.label_table_b);
  io.values(r.label_present);
}

struct HeaderReader {
  BinaryReader& file;

  void value(int32_t& v) { v = file.i32(); }
  void value(double& v) { v = file.f64(); }
  void values(char (&magic)[8]) { file.bytes(magic, sizeof magic); }
  template <std::size_t N>
  void values(int32_t (&a)[N]) { file.i32s(a, N); }
  void list(double*& items, int32_t count) {
    if (!file.fits(count, 8)) return;
    if (!allocate_items(items, count)) return file.fail();
    file.f64s(items, static_cast<std::size_t>(count));
  }
};

struct HeaderWriter {
  BinaryWriter& file;

  void value(int32_t v) { file.i32(v); }
  void value(double v) { file.f64(v); }
  void values(const char (&magic)[8]) { file.bytes(magic, sizeof magic); }
  template <std::size_t N>
  void values(const int32_t (&a)[N]) { file.i32s(a, N); }
  void list(const double* items, int32_t count) { file.f64s(items, static_cast<std::size_t>(count)); }
};

// Reads the header from an open file into `data` (released first). False on
// a wrong magic, a negative dimension, a short header or no memory, with
// `data` released.
bool read_header(BinaryReader& file, RoiData& data) {
  free_roi_data(data);
  HeaderReader reader{file};
  roi_header_fields(data, reader);
  if (file.ok() && std::strncmp(data.magic, kRoiMagic, 6) != 0) set_last_error("not a region label file");
  else if (file.ok() && (data.nx < 0 || data.ny < 0)) set_last_error("negative volume size");
  else if (file.ok()) return true;
  free_roi_data(data);
  return false;
}

// Walks the run pairs from the file's position on, handing out the voxels
// in order. Counts are checked as they come: a negative one, or one that
// carries past the end of the volume, stops the walk.
class RunWalker {
 public:
  RunWalker(BinaryReader& file, int64_t voxels) : file_(file), voxels_(voxels) {}

  // Copies the next `n` voxels to `out`, or passes over them when `out` is
  // null. False when the runs end early or a count is bad.
  bool next(uint8_t* out, int64_t n) {
    while (n > 0) {
      if (left_ == 0 && !next_pair()) return false;
      const int64_t take = std::min(left_, n);
      if (out) out = static_cast<uint8_t*>(std::memset(out, value_, static_cast<std::size_t>(take))) + take;
      left_ -= take;
      n -= take;
    }
    return true;
  }

 private:
  bool next_pair() {
    value_ = file_.byte();
    const int32_t count = file_.i32();
    if (!file_.ok()) return false;
    if (count < 0 || count > voxels_ - covered_) {
      set_last_error("damaged run data");
      return false;
    }
    covered_ += count;
    left_ = count;
    return true;
  }

  BinaryReader& file_;
  int64_t voxels_;
  int64_t covered_ = 0;  // voxels of the pairs read so far
  int64_t left_ = 0;     // voxels of the current pair not yet handed out
  uint8_t value_ = 0;
};

// Checks, before anything is sized from the header, that the runs from the
// file's position on cover the first `upto` voxels of a volume of `voxels`
// soundly; the file is left where it was.
bool runs_cover(BinaryReader& file, int64_t voxels, int64_t upto) {
  const int64_t data_offset = file.tell();
  RunWalker check(file, voxels);
  const bool covered = check.next(nullptr, upto);
  file.seek(data_offset);
  return covered && file.ok();
}

// Opens the file and reads its header into `data` (released first).
// Result: 1 with the file at the runs; 0 no file; -1 a bad header.
int open_roi(BinaryReader& file, RoiData& data) {
  if (file.is_open()) return read_header(file, data) ? 1 : -1;
  free_roi_data(data);
  return 0;
}

// The voxel count of a read header, or -1 when it leaves 64 bits.
int64_t volume_voxels(const RoiData& data) {
  const int64_t voxels = voxel_count(data.nx, data.ny, data.nz);
  if (voxels < 0) set_last_error("volume size beyond range");
  return voxels;
}

// Sizes a byte buffer of `count` zeros. False when the memory is not there.
bool allocate_bytes(std::vector<uint8_t>& out, int64_t count) {
  try {
    out.assign(static_cast<std::size_t>(count), 0);
    return true;
  } catch (const std::bad_alloc&) {
    set_last_error("out of memory");
    return false;
  }
}

// Packs one slice of nx ny voxel bytes into mask rows: the bit of voxel x is
// set when (voxel & label) is nonzero, most significant bit first.
void pack_slice(const uint8_t* voxels, int32_t nx, int32_t ny, uint8_t label, int64_t row_bytes, uint8_t* bits) {
  for (int32_t y = 0; y < ny; ++y, voxels += nx, bits += row_bytes)
    for (int32_t x = 0; x < nx; ++x)
      if (voxels[x] & label) bits[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

// Fills `mask` for `label` from a checked header and the runs that follow
// it (the file at the runs). Takes over the header's z_positions.
bool fill_mask(BinaryReader& file, RoiData& header, int64_t voxels, uint8_t label, RoiMaskData& mask) {
  std::memcpy(mask.magic, header.magic, sizeof mask.magic);
  mask.nx = header.nx;
  mask.ny = header.ny;
  mask.nz = header.nz;
  mask.row_bytes = static_cast<int32_t>((int64_t{header.nx} + 7) / 8);
  mask.mask_rows = header.ny;
  mask.mask_slices = header.nz;
  mask.label = label;
  std::swap(mask.z_coords, header.z_positions);
  const int64_t slice_rows = int64_t{header.ny} * mask.row_bytes;
  std::vector<uint8_t> slice;
  if (!allocate_items(mask.x_coords, header.nx) || !allocate_items(mask.y_coords, header.ny) ||
      !allocate_items(mask.bits, checked_byte_count(slice_rows, header.nz)))
    return false;
  // In double: a box corner near the int32 limit must not wrap.
  for (int32_t i = 0; i < header.nx; ++i) mask.x_coords[i] = (static_cast<double>(i) + header.box[0]) * header.pitch_x;
  for (int32_t j = 0; j < header.ny; ++j) mask.y_coords[j] = (static_cast<double>(j) + header.box[2]) * header.pitch_y;
  const int bit = std::countr_zero(label);
  if (label == 0 || header.label_present[bit] < 1) return true;
  const int64_t slice_voxels = int64_t{header.nx} * header.ny;
  if (!allocate_bytes(slice, slice_voxels)) return false;
  RunWalker runs(file, voxels);
  for (int32_t z = 0; z < header.nz; ++z) {
    if (!runs.next(slice.data(), slice_voxels)) return false;
    pack_slice(slice.data(), header.nx, header.ny, label, mask.row_bytes, mask.bits + z * slice_rows);
  }
  return true;
}

}  // namespace

int write_roi_file(const std::string& path, const RoiData& data) {
  const int64_t voxels = voxel_count(data.nx, data.ny, data.nz);
  if (voxels < 0 || (data.nz > 0 && !data.z_positions) || (voxels > 0 && !data.label_voxels)) {
    set_last_error("region label record without a sound volume");
    return -1;
  }
  return write_component_file(path, [&](BinaryWriter& file) {
    HeaderWriter writer{file};
    roi_header_fields(data, writer);
    if (voxels == 0) return;
    // Maximal runs of the voxels with bit 7 cleared.
    uint8_t value = data.label_voxels[0] & 0x7F;
    int64_t count = 0;
    for (int64_t i = 0; i < voxels && file.ok(); ++i) {
      const uint8_t v = data.label_voxels[i] & 0x7F;
      if (v != value || count == kMaxRunCount) {
        file.byte(value);
        file.i32(static_cast<int32_t>(count));
        value = v;
        count = 0;
      }
      ++count;
    }
    file.byte(value);
    file.i32(static_cast<int32_t>(count));
  });
}

int read_roi_header(const std::string& path, RoiData& data, int64_t& data_offset) {
  data_offset = 0;
  BinaryReader file(resolve_path(path));
  const int opened = open_roi(file, data);
  if (opened == 1) data_offset = file.tell();
  return opened;
}

int read_roi_file(const std::string& path, RoiData& data) {
  BinaryReader file(resolve_path(path));
  const int opened = open_roi(file, data);
  if (opened != 1) return opened;
  const int64_t voxels = volume_voxels(data);
  if (voxels >= 0 && runs_cover(file, voxels, voxels) && allocate_items(data.label_voxels, voxels) &&
      RunWalker(file, voxels).next(data.label_voxels, voxels))
    return 1;
  free_roi_data(data);
  return -1;
}

int read_roi_slice(const std::string& path, int mode, int index, RoiData& data, std::vector<uint8_t>& image) {
  image.clear();
  BinaryReader file(resolve_path(path));
  if (open_roi(file, data) != 1) return 0;
  const int64_t voxels = volume_voxels(data);
  if (voxels >= 0 && data.nz == 0) set_last_error("volume without slices");
  if (voxels >= 0 && data.nz > 0) {
    const int64_t slice = int64_t{data.nx} * data.ny;
    const int64_t begin = slice * std::clamp(index, 0, data.nz - 1);
    RunWalker runs(file, voxels);
    if (runs_cover(file, voxels, begin + slice) && allocate_bytes(image, slice) && runs.next(nullptr, begin) &&
        runs.next(image.data(), slice)) {
      if (mode == 0) {
        for (uint8_t& v : image) v &= 1;
        std::fill(data.label_present + 1, data.label_present + kRoiLabelBits, 0);
      }
      return 1;
    }
  }
  image.clear();
  free_roi_data(data);
  return -1;
}

void probe_roi_file(const std::string& path, int& valid) {
  RoiData data;
  int64_t offset = 0;
  valid = read_roi_header(path, data, offset) == 1 && data.label_present[0] != 0 ? 1 : 0;
  free_roi_data(data);
}

int read_roi_label_mask(const std::string& path, uint8_t label, RoiMaskData& mask) {
  if (label > 64 || (label & (label - 1)) != 0) {
    set_last_error("not a label bit value");
    return -1;
  }
  free_roi_mask(mask);
  RoiData header;
  BinaryReader file(resolve_path(path));
  const int opened = open_roi(file, header);
  if (opened != 1) return opened;
  const int64_t voxels = volume_voxels(header);
  if (voxels == 0) set_last_error("volume without voxels");
  const bool read = voxels > 0 && runs_cover(file, voxels, voxels) && fill_mask(file, header, voxels, label, mask);
  free_roi_data(header);
  if (!read) free_roi_mask(mask);
  return read ? 1 : -1;
}

void free_roi_data(RoiData& data) {
  release_items(data.z_positions);
  release_items(data.label_voxels);
}

void free_roi_mask(RoiMaskData& mask) {
  release_items(mask.x_coords);
  release_items(mask.y_coords);
  release_items(mask.z_coords);
  release_items(mask.bits);
}

}  // namespace qv
