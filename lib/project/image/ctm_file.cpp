#include "project/image/ctm_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "platform/threads/work_threads.h"
#include "project/component_io.h"
#include "project/record_arrays.h"
#include "project/image/slice_deltas.h"

namespace qv {
namespace {

inline constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// The header in file order, described once for both directions. `io` is a
// HeaderReader or a HeaderWriter; F is CtmData.
template <typename F, typename Io>
void header_fields(F& f, Io& io) {
  io.values(f.magic);
  io.value(f.nx);
  io.value(f.ny);
  io.value(f.nz);
  io.value(f.pitch_x);
  io.value(f.pitch_y);
  io.list(f.z_positions, f.nz);
  io.values(f.box);
  io.value(f.is_signed);
  io.value(f.min_value);
  io.value(f.max_value);
  io.list(f.slice_sizes, f.nz);
  io.list(f.slice_offsets, f.nz);
  for (auto& dims : f.preview_dims) io.values(dims);
  io.values(f.preview_sizes);
  io.values(f.preview_offsets);
}

struct HeaderReader {
  BinaryReader& file;

  void value(int32_t& v) { v = file.i32(); }
  void value(double& v) { v = file.f64(); }
  void values(char (&text)[8]) { file.bytes(text, sizeof text); }
  template <std::size_t N>
  void values(int32_t (&a)[N]) { file.i32s(a, N); }
  template <typename T>
  void list(T*& items, int32_t count) {
    if (!file.fits(count, sizeof(T))) return;
    if (!allocate_items(items, count)) return file.fail();
    read_items(file, items, static_cast<std::size_t>(count));
  }
};

struct HeaderWriter {
  BinaryWriter& file;

  void value(int32_t v) { file.i32(v); }
  void value(double v) { file.f64(v); }
  void values(const char (&text)[8]) { file.bytes(text, sizeof text); }
  template <std::size_t N>
  void values(const int32_t (&a)[N]) { file.i32s(a, N); }
  template <typename T>
  void list(const T* items, int32_t count) { write_items(file, items, static_cast<std::size_t>(count)); }
};

void write_header(BinaryWriter& file, const CtmData& data) {
  HeaderWriter writer{file};
  header_fields(data, writer);
}

void null_pointers(CtmData& data) {
  data.z_positions = nullptr;
  data.slice_sizes = nullptr;
  data.slice_offsets = nullptr;
  data.volume = nullptr;
  for (auto& preview : data.previews) preview = nullptr;
}

// Reads the header from the start of `file` into `data` (pointers nulled
// first); the file then stands at the first block. Releases on failure.
bool read_header(BinaryReader& file, CtmData& data) {
  null_pointers(data);
  HeaderReader reader{file};
  header_fields(data, reader);
  if (file.ok() && std::strncmp(data.magic, kCtmMagic, 6) == 0 && data.nx >= 0 && data.ny >= 0) return true;
  free_ctm_data(data);
  return false;
}

int64_t plane_pixels(const CtmData& d) { return int64_t{d.nx} * d.ny; }
int64_t pixels_of(const int32_t dims[2]) { return int64_t{dims[0]} * dims[1]; }

// The projection sizes a volume has: along x, along y, along z.
void expected_preview_dims(const CtmData& d, int32_t dims[3][2]) {
  const int32_t expected[3][2] = {{d.ny, d.nz}, {d.nx, d.nz}, {d.nx, d.ny}};
  std::memcpy(dims, expected, sizeof expected);
}

bool previews_match(const CtmData& d) {
  int32_t dims[3][2];
  expected_preview_dims(d, dims);
  return std::memcmp(dims, d.preview_dims, sizeof dims) == 0;
}

// A coded block takes 1 to 3 bytes per pixel; a size outside that range
// marks a damaged file. (Pixels are compared first: with size an int32 the
// worst case cannot then overflow.)
bool block_size_fits(int64_t size, int64_t pixels) {
  return pixels >= 0 && size >= pixels && size <= max_coded_bytes(pixels);
}

// Reads the block of `size` bytes where the file stands into `scratch` and
// decodes its pixels. False on a short read or a block that ends early.
bool read_block(BinaryReader& file, std::vector<uint8_t>& scratch, int32_t size, const int32_t dims[2],
                int32_t is_signed, int16_t* pixels) {
  file.bytes(scratch.data(), static_cast<std::size_t>(size));
  return file.ok() && decode_slice_deltas(dims, is_signed, scratch.data(), size, pixels) == 1;
}

// Runs a reader's body, turning a failed scratch allocation into a refusal.
template <typename Body>
bool guarded(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    set_last_error("out of memory");
    return false;
  }
}

// Decodes every block after the header, back to back, into the volume and
// the three projections, once their sizes are known to fit the file.
bool read_blocks(BinaryReader& file, CtmData& d) {
  if (!previews_match(d)) return false;
  const int64_t plane = plane_pixels(d);
  int64_t total = 0;
  int32_t largest = 0;
  auto admit = [&](int32_t size, int64_t pixels) {
    if (!block_size_fits(size, pixels)) return false;
    total += size;
    largest = std::max(largest, size);
    return true;
  };
  for (int32_t j = 0; j < d.nz; ++j)
    if (!admit(d.slice_sizes[j], plane)) return false;
  for (int i = 0; i < 3; ++i)
    if (!admit(d.preview_sizes[i], pixels_of(d.preview_dims[i]))) return false;
  // Every pixel takes at least a byte, so the file bounds what is allocated.
  if (!file.fits(total, 1)) return false;
  if (!allocate_items(d.volume, plane * d.nz)) return false;
  for (int i = 0; i < 3; ++i)
    if (!allocate_items(d.previews[i], pixels_of(d.preview_dims[i]))) return false;
  std::vector<uint8_t> scratch(static_cast<std::size_t>(largest));
  const int32_t slice_dims[2] = {d.nx, d.ny};
  for (int32_t j = 0; j < d.nz; ++j)
    if (!read_block(file, scratch, d.slice_sizes[j], slice_dims, d.is_signed, d.volume + j * plane)) return false;
  for (int i = 0; i < 3; ++i)
    if (!read_block(file, scratch, d.preview_sizes[i], d.preview_dims[i], d.is_signed, d.previews[i]))
      return false;
  return true;
}

// Seeks the block at `offset` after a header of `header_bytes` and decodes
// its `dims` pixels into `pixels` (allocated here; null on failure).
bool read_block_at(BinaryReader& file, int64_t header_bytes, int32_t offset, int32_t size, const int32_t dims[2],
                   int32_t is_signed, int16_t*& pixels) {
  pixels = nullptr;
  const int64_t count = pixels_of(dims);
  if (offset < 0 || !block_size_fits(size, count)) return false;
  file.seek(header_bytes + offset);
  if (!file.fits(size, 1) || !allocate_items(pixels, count)) return false;
  std::vector<uint8_t> scratch(static_cast<std::size_t>(size));
  if (read_block(file, scratch, size, dims, is_signed, pixels)) return true;
  release_items(pixels);
  return false;
}

// The window of a slice reader: inclusive voxel ranges.
struct Window {
  int32_t x0, x1, y0, y1, z0, z1;
  int32_t width() const { return x1 - x0 + 1; }
  int32_t height() const { return y1 - y0 + 1; }
};

// Mode 0 the stored box, mode 1 the whole volume. False for another mode,
// an empty volume or a box that does not lie inside the volume.
bool window_of(const CtmData& d, int mode, Window& w) {
  if (mode == 1) w = {0, d.nx - 1, 0, d.ny - 1, 0, d.nz - 1};
  else if (mode == 0) w = {d.box[0], d.box[1], d.box[2], d.box[3], d.box[4], d.box[5]};
  else return false;
  auto inside = [](int32_t lo, int32_t hi, int32_t n) { return 0 <= lo && lo <= hi && hi < n; };
  return inside(w.x0, w.x1, d.nx) && inside(w.y0, w.y1, d.ny) && inside(w.z0, w.z1, d.nz);
}

// The 8-bit mapping of the volume's value range.
struct ByteMapping {
  int32_t is_signed;
  int32_t min_value;
  float scale;

  explicit ByteMapping(const CtmData& d) : is_signed(d.is_signed), min_value(d.min_value), scale(1.0f) {
    const int64_t range = int64_t{d.max_value} - d.min_value;
    if (range > 0) scale = static_cast<float>(255.0 / static_cast<double>(range));
  }
  // The low byte of trunc((v - min_value) scale). Worked in 64 bits: a
  // damaged range must not overflow.
  uint8_t operator()(int16_t p) const {
    const int32_t v = is_signed != 0 ? p : static_cast<uint16_t>(p);
    const float scaled = static_cast<float>(int64_t{v} - min_value) * scale;
    return static_cast<uint8_t>(static_cast<int64_t>(scaled));
  }
};

// The 16-bit values as stored.
struct SameValue {
  explicit SameValue(const CtmData&) {}
  int16_t operator()(int16_t v) const { return v; }
};

// The slice readers: header, window, one block, the window's rows and
// columns mapped by a Convert made from the header into a new image.
template <typename Convert, typename T>
int read_window_slice(const std::string& path, int mode, int index, CtmData& data, T*& image) {
  image = nullptr;
  null_pointers(data);
  BinaryReader file(resolve_path(path));
  if (!file.is_open() || !read_header(file, data)) return 0;
  const bool done = guarded([&] {
    Window w;
    if (!window_of(data, mode, w)) return false;
    const int32_t depth = w.z1 - w.z0 + 1;
    const int32_t k = w.z0 + std::clamp(index, 0, depth - 1);
    const int32_t dims[2] = {data.nx, data.ny};
    const Convert convert(data);
    int16_t* plane = nullptr;
    if (!read_block_at(file, file.tell(), data.slice_offsets[k], data.slice_sizes[k], dims, data.is_signed, plane))
      return false;
    const bool allocated = allocate_items(image, int64_t{w.width()} * w.height());
    for (int32_t y = 0; allocated && y < w.height(); ++y) {
      const int16_t* row = plane + int64_t{w.y0 + y} * data.nx + w.x0;
      std::transform(row, row + w.width(), image + int64_t{y} * w.width(), convert);
    }
    release_items(plane);
    return allocated;
  });
  if (done) return 1;
  release_items(image);
  free_ctm_data(data);
  return -1;
}

// Checks what the writer needs of the record: dimensions, arrays, and blocks
// whose worst case fits the int32 tables.
bool writable(const CtmData& d) {
  if (d.nx < 0 || d.ny < 0 || d.nz < 0) return false;
  const int64_t voxels = checked_byte_count(plane_pixels(d), d.nz);
  if (voxels < 0 || (d.nz > 0 && !d.z_positions) || (voxels > 0 && !d.volume)) return false;
  if (max_coded_bytes(plane_pixels(d)) > kInt32Max) return false;
  int32_t dims[3][2];
  expected_preview_dims(d, dims);
  for (int i = 0; i < 3; ++i) {
    const int64_t pixels = pixels_of(dims[i]);
    if (max_coded_bytes(pixels) > kInt32Max || (pixels > 0 && !d.previews[i])) return false;
  }
  return true;
}

// Codes the blocks of slices first .. first + count - 1 side by side on the
// work threads, slice first + j into coded + j * slice_bytes; lengths[j]
// receives its length, or -1 when it cannot be coded.
void code_slices(const CtmData& data, int32_t first, int64_t count, uint8_t* coded, std::size_t slice_bytes,
                 int32_t* lengths) {
  const int32_t dims[2] = {data.nx, data.ny};
  const int64_t plane = plane_pixels(data);
  run_in_chunks(count, 1, [&](int, int64_t begin, int64_t end) {
    for (int64_t j = begin; j < end; ++j)
      if (encode_slice_deltas(dims, data.is_signed, data.volume + (first + j) * plane, coded + j * slice_bytes,
                              lengths[j]) != 1)
        lengths[j] = -1;
  });
}

}  // namespace

int write_ctm_file(const std::string& path, const CtmData& data) {
  if (!writable(data)) {
    set_last_error("the CT volume cannot be written to " + path);
    return -1;
  }
  return write_file_atomically(resolve_path(path), [&data](std::FILE* stream) {
    // The header goes out first with zero tables and is written again once
    // every block is coded, so the coded volume is never held whole: the
    // slices are coded a batch at a time on the work threads and written
    // here in order.
    std::vector<int32_t> sizes(static_cast<std::size_t>(data.nz)), offsets(sizes.size());
    CtmData header = data;
    header.slice_sizes = sizes.data();
    header.slice_offsets = offsets.data();
    expected_preview_dims(data, header.preview_dims);
    std::fill(std::begin(header.preview_sizes), std::end(header.preview_sizes), 0);
    std::fill(std::begin(header.preview_offsets), std::end(header.preview_offsets), 0);
    BinaryWriter file(stream);
    write_header(file, header);

    int64_t offset = 0;
    // Writes a coded block; false when it could not be coded or the offsets
    // outgrow int32.
    auto put_block = [&](const uint8_t* coded, int32_t length, int32_t& size_out, int32_t& offset_out) {
      if (length < 0 || offset > kInt32Max) return false;
      file.bytes(coded, static_cast<std::size_t>(length));
      size_out = length;
      offset_out = static_cast<int32_t>(offset);
      offset += length;
      return true;
    };
    const int64_t batch = std::min<int64_t>(data.nz, 2 * work_threads());
    const auto slice_bytes = static_cast<std::size_t>(max_coded_bytes(plane_pixels(data)));
    std::unique_ptr<uint8_t[]> coded_slices(new uint8_t[static_cast<std::size_t>(batch) * slice_bytes]);
    std::vector<int32_t> lengths(static_cast<std::size_t>(batch));
    for (int32_t first = 0; first < data.nz; first += static_cast<int32_t>(batch)) {
      const int64_t count = std::min<int64_t>(batch, data.nz - first);
      code_slices(data, first, count, coded_slices.get(), slice_bytes, lengths.data());
      for (int64_t j = 0; j < count; ++j)
        if (!put_block(coded_slices.get() + j * slice_bytes, lengths[j], sizes[first + j], offsets[first + j]))
          return false;
    }
    int64_t largest = 0;
    for (const auto& dims : header.preview_dims) largest = std::max(largest, pixels_of(dims));
    std::vector<uint8_t> scratch(static_cast<std::size_t>(max_coded_bytes(largest)));
    for (int i = 0; i < 3; ++i) {
      int32_t length = -1;
      if (encode_slice_deltas(header.preview_dims[i], data.is_signed, data.previews[i], scratch.data(), length) != 1 ||
          !put_block(scratch.data(), length, header.preview_sizes[i], header.preview_offsets[i]))
        return false;
    }
    if (!file.ok() || std::fseek(stream, 0, SEEK_SET) != 0) return false;
    BinaryWriter tables(stream);
    write_header(tables, header);
    return tables.ok();
  });
}

int read_ctm_header(const std::string& path, CtmData& data, int64_t& data_offset) {
  data_offset = 0;
  null_pointers(data);
  BinaryReader file(resolve_path(path));
  if (!file.is_open()) return 0;
  if (!read_header(file, data)) return -1;
  data_offset = file.tell();
  return 1;
}

int read_ctm_file(const std::string& path, CtmData& data) {
  null_pointers(data);
  BinaryReader file(resolve_path(path));
  if (!file.is_open()) return 0;
  if (!read_header(file, data)) return -1;
  if (guarded([&] { return read_blocks(file, data); })) return 1;
  free_ctm_data(data);
  return -1;
}

int read_ctm_slice(const std::string& path, int mode, int index, CtmData& data, int16_t*& image) {
  return read_window_slice<SameValue>(path, mode, index, data, image);
}

int read_ctm_slice_8bit(const std::string& path, int mode, int index, CtmData& data, uint8_t*& image) {
  return read_window_slice<ByteMapping>(path, mode, index, data, image);
}

int read_ctm_previews(const std::string& path, CtmData& data, uint8_t* images[3]) {
  std::fill(images, images + 3, nullptr);
  null_pointers(data);
  BinaryReader file(resolve_path(path));
  if (!file.is_open() || !read_header(file, data)) return 0;
  const int64_t header_bytes = file.tell();
  const bool done = guarded([&] {
    const ByteMapping mapping(data);
    for (int i = 0; i < 3; ++i) {
      const int32_t* dims = data.preview_dims[i];
      int16_t* pixels = nullptr;
      if (dims[0] < 0 || dims[1] < 0 ||
          !read_block_at(file, header_bytes, data.preview_offsets[i], data.preview_sizes[i], dims, data.is_signed,
                         pixels))
        return false;
      const int64_t count = pixels_of(dims);
      const bool allocated = allocate_items(images[i], count);
      if (allocated) std::transform(pixels, pixels + count, images[i], mapping);
      release_items(pixels);
      if (!allocated) return false;
    }
    return true;
  });
  if (done) return 1;
  for (int i = 0; i < 3; ++i) release_items(images[i]);
  free_ctm_data(data);
  return -1;
}

int rewrite_ctm_header(const std::string& path, const CtmData& data) {
  if (data.nz < 0 || (data.nz > 0 && (!data.z_positions || !data.slice_sizes || !data.slice_offsets))) return -1;
  const std::string target = resolve_path(path);
  BinaryReader old(target);
  if (!old.is_open()) return 0;
  CtmData on_disk;
  if (!read_header(old, on_disk)) return -1;
  const int32_t disk_slices = on_disk.nz;
  free_ctm_data(on_disk);
  if (disk_slices != data.nz) {
    set_last_error("the slice count of " + path + " differs from the record's");
    return -1;
  }
  return write_file_atomically(target, [&](std::FILE* stream) {
    BinaryWriter file(stream);
    write_header(file, data);
    std::vector<char> chunk(std::size_t{1} << 20);
    while (old.ok() && file.ok() && old.remaining() > 0) {
      const auto n = static_cast<std::size_t>(std::min<int64_t>(old.remaining(), chunk.size()));
      old.bytes(chunk.data(), n);
      file.bytes(chunk.data(), n);
    }
    return old.ok() && file.ok();
  });
}

void free_ctm_data(CtmData& data) {
  release_items(data.z_positions);
  release_items(data.slice_sizes);
  release_items(data.slice_offsets);
  release_items(data.volume);
  for (auto& preview : data.previews) release_items(preview);
}

}  // namespace qv
