// Little-endian field-by-field reading and writing of the project files.
//
// Both sides keep a sticky failure flag: after the first short read or failed
// write every later call does nothing and ok() stays false, so a reader or
// writer can run through its fields and check once at the end. A short read
// of an array keeps the whole items before the break and zeroes the rest;
// later reads give zeros.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/atomic_file.h"

namespace qv {

class BinaryReader {
 public:
  // Opens the regular file `path` for reading (open_regular_file: nothing
  // else is opened, and opening never waits); is_open() tells whether it was.
  explicit BinaryReader(const std::string& path);
  // Reads from a stream the caller keeps open (at its current position).
  explicit BinaryReader(std::FILE* stream);
  ~BinaryReader();
  BinaryReader(const BinaryReader&) = delete;
  BinaryReader& operator=(const BinaryReader&) = delete;

  bool is_open() const { return stream_ != nullptr; }
  bool ok() const { return stream_ != nullptr && !failed_; }
  void fail() { failed_ = true; }

  int32_t i32();
  int64_t i64();
  float f32();
  double f64();
  uint8_t byte();

  // Arrays of `count` items; a null destination with count 0 is fine.
  void i32s(int32_t* out, std::size_t count);
  void f32s(float* out, std::size_t count);
  void f64s(double* out, std::size_t count);
  void bytes(void* out, std::size_t count);

  // Reads `count` bytes and compares the first `compared` with `magic`.
  bool magic(const char* magic, std::size_t compared, std::size_t count = 8);

  void skip(int64_t bytes);
  void seek(int64_t offset);
  int64_t tell() const { return position_; }
  int64_t size() const { return size_; }
  int64_t remaining() const { return size_ > position_ ? size_ - position_ : 0; }

  // True when `count` items of `item_bytes` each can be sized from a count
  // read from the file: not negative, no overflow, and no more than the rest
  // of the file holds. Fails the reader otherwise.
  bool fits(int64_t count, int64_t item_bytes);

 private:
  void read_raw(void* out, std::size_t bytes, std::size_t item_bytes);

  std::FILE* stream_ = nullptr;
  bool owns_stream_ = false;
  bool failed_ = false;
  int64_t position_ = 0;
  int64_t size_ = 0;
};

class BinaryWriter {
 public:
  explicit BinaryWriter(std::FILE* stream) : stream_(stream) {}

  bool ok() const { return stream_ != nullptr && !failed_; }

  void i32(int32_t v);
  void i64(int64_t v);
  void f32(float v);
  void f64(double v);
  void byte(uint8_t v);
  void i32s(const int32_t* values, std::size_t count);
  void f32s(const float* values, std::size_t count);
  void f64s(const double* values, std::size_t count);
  void bytes(const void* data, std::size_t count);
  void zeros(std::size_t count);
  // The magic text padded with NUL to `width` bytes.
  void magic(const char* magic, std::size_t width = 8);

 private:
  void write_raw(const void* data, std::size_t bytes);

  std::FILE* stream_;
  bool failed_ = false;
};

// Writes `target` through a BinaryWriter as an atomic replace (atomic_file.h),
// synced as `sync` says: true only when every write succeeded and the new
// file is in place.
template <typename Fill>
bool write_binary_file(const std::string& target, Fill&& fill, ReplaceSync sync = ReplaceSync::synced);

// write_binary_file, and the folder's entries synced too, so that the new
// file is there after a power cut once this answers true.
template <typename Fill>
bool write_durable_binary_file(const std::string& target, Fill&& fill);

// Checked size of a count of items (count * item_bytes), or -1 when negative
// or overflowing.
int64_t checked_byte_count(int64_t count, int64_t item_bytes);

}  // namespace qv

#include "platform/files/files.h"

template <typename Fill>
bool qv::write_binary_file(const std::string& target, Fill&& fill, ReplaceSync sync) {
  return replace_file(
      target,
      [&](std::FILE* stream) {
        BinaryWriter writer(stream);
        fill(writer);
        return writer.ok();
      },
      sync);
}

template <typename Fill>
bool qv::write_durable_binary_file(const std::string& target, Fill&& fill) {
  return write_binary_file(target, std::forward<Fill>(fill)) && sync_folder(split_path(target).first);
}
