/*
 * BinaryReader measures the size once and tracks its own position, clipping every read to what
 * remains. Typed reads funnel into read_raw with their item size, and typed writes into write_raw.
 * Values are therefore copied in host byte order, which the static_asserts pin to little-endian.
 */
#include "platform/files/binary_io.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/files/files.h"

namespace qv {
namespace {

static_assert(sizeof(float) == 4 && sizeof(double) == 8);
// Project files are little-endian and fields are copied as they are in memory.
static_assert(std::endian::native == std::endian::little, "big-endian hosts need byte swapping here");

}  // namespace

// Example: count 3 with item_bytes 8 gives 24. Count 2^62 with item_bytes 4 exceeds max/4 and
// gives -1. item_bytes 0 skips the division and gives 0.
int64_t checked_byte_count(int64_t count, int64_t item_bytes) {
  if (count < 0 || item_bytes < 0) return -1;
  if (item_bytes != 0 && count > std::numeric_limits<int64_t>::max() / item_bytes) return -1;
  return count * item_bytes;
}

BinaryReader::BinaryReader(const std::string& path) : stream_(open_regular_file(path)), owns_stream_(true) {
  if (!stream_) return;
  if (::fseeko(stream_, 0, SEEK_END) == 0) size_ = ::ftello(stream_);
  if (size_ < 0 || ::fseeko(stream_, 0, SEEK_SET) != 0) failed_ = true;
}

BinaryReader::BinaryReader(std::FILE* stream) : stream_(stream) {
  position_ = stream ? ::ftello(stream) : 0;
  if (stream && ::fseeko(stream, 0, SEEK_END) == 0) size_ = ::ftello(stream);
  if (!stream || position_ < 0 || size_ < 0 || ::fseeko(stream, position_, SEEK_SET) != 0)
    failed_ = true;
}

BinaryReader::~BinaryReader() {
  if (owns_stream_ && stream_) std::fclose(stream_);
}

void BinaryReader::read_raw(void* out, std::size_t bytes, std::size_t item_bytes) {
  if (!ok()) {
    // A failed reader still zero-fills the destination, so callers checking ok() only at the end
    // never read uninitialised values.
    if (out && bytes) std::memset(out, 0, bytes);
    return;
  }
  if (bytes == 0) return;
  // Reads stop at the size measured at construction, so bytes appended later make the read short
  // and fail it.
  const std::size_t wanted = std::min<uint64_t>(bytes, static_cast<uint64_t>(remaining()));
  const std::size_t got = std::fread(out, 1, wanted, stream_);
  if (got == bytes) {
    position_ += static_cast<int64_t>(bytes);
    return;
  }
  // A short read keeps the whole items before the break.
  const std::size_t kept = got - got % item_bytes;
  std::memset(static_cast<char*>(out) + kept, 0, bytes - kept);
  failed_ = true;
}

int32_t BinaryReader::i32() {
  int32_t v = 0;
  i32s(&v, 1);
  return v;
}

int64_t BinaryReader::i64() {
  int64_t v = 0;
  read_raw(&v, 8, 8);
  return v;
}

float BinaryReader::f32() {
  float v = 0;
  f32s(&v, 1);
  return v;
}

double BinaryReader::f64() {
  double v = 0;
  f64s(&v, 1);
  return v;
}

uint8_t BinaryReader::byte() {
  uint8_t v = 0;
  read_raw(&v, 1, 1);
  return v;
}

void BinaryReader::i32s(int32_t* out, std::size_t count) { read_raw(out, count * 4, 4); }

void BinaryReader::f32s(float* out, std::size_t count) { read_raw(out, count * 4, 4); }

void BinaryReader::f64s(double* out, std::size_t count) { read_raw(out, count * 8, 8); }

void BinaryReader::bytes(void* out, std::size_t count) { read_raw(out, count, 1); }

bool BinaryReader::magic(const char* expected, std::size_t compared, std::size_t count) {
  std::vector<char> found(count);
  read_raw(found.data(), count, 1);
  // All `count` bytes are read first, so a match leaves the reader past the whole field. strncmp
  // stops at a NUL in either text.
  if (!ok() || std::strncmp(found.data(), expected, compared) != 0) {
    failed_ = true;
    return false;
  }
  return true;
}

void BinaryReader::skip(int64_t bytes) {
  if (!ok()) return;
  // A negative skip or one past the end fails the reader instead of seeking.
  if (bytes < 0 || bytes > remaining()) {
    failed_ = true;
    return;
  }
  seek(position_ + bytes);
}

void BinaryReader::seek(int64_t offset) {
  if (!ok()) return;
  // size_ itself is a valid offset, so seeking to the end succeeds and leaves remaining() at 0.
  if (offset < 0 || offset > size_ || ::fseeko(stream_, offset, SEEK_SET) != 0) {
    failed_ = true;
    return;
  }
  position_ = offset;
}

bool BinaryReader::fits(int64_t count, int64_t item_bytes) {
  int64_t bytes = checked_byte_count(count, item_bytes);
  if (!ok() || bytes < 0 || bytes > remaining()) {
    failed_ = true;
    return false;
  }
  return true;
}

void BinaryWriter::write_raw(const void* data, std::size_t bytes) {
  if (!ok() || bytes == 0) return;
  if (std::fwrite(data, 1, bytes, stream_) != bytes) failed_ = true;
}

void BinaryWriter::i32(int32_t v) { i32s(&v, 1); }
void BinaryWriter::i64(int64_t v) { write_raw(&v, 8); }
void BinaryWriter::f32(float v) { f32s(&v, 1); }
void BinaryWriter::f64(double v) { f64s(&v, 1); }
void BinaryWriter::byte(uint8_t v) { write_raw(&v, 1); }

void BinaryWriter::i32s(const int32_t* values, std::size_t count) { write_raw(values, count * 4); }
void BinaryWriter::f32s(const float* values, std::size_t count) { write_raw(values, count * 4); }
void BinaryWriter::f64s(const double* values, std::size_t count) { write_raw(values, count * 8); }

void BinaryWriter::bytes(const void* data, std::size_t count) { write_raw(data, count); }

void BinaryWriter::zeros(std::size_t count) {
  // Writes go out in chunks from one static buffer, for example 10000 bytes as 4096, 4096 and
  // 1808. Writing stops early once a write fails.
  static const char kZeros[4096] = {};
  while (count > 0 && ok()) {
    std::size_t chunk = count < sizeof kZeros ? count : sizeof kZeros;
    write_raw(kZeros, chunk);
    count -= chunk;
  }
}

void BinaryWriter::magic(const char* text, std::size_t width) {
  std::vector<char> padded(width, '\0');
  // Text longer than `width` is cut to `width` bytes, and shorter text is followed by the vector's
  // NUL padding.
  std::memcpy(padded.data(), text, std::min(std::strlen(text), width));
  write_raw(padded.data(), width);
}

}  // namespace qv
