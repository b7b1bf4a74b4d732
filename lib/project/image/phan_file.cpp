#include "project/image/phan_file.h"

#include <cstring>
#include <type_traits>

#include "project/component_io.h"
#include "project/record_arrays.h"

namespace qv {
namespace {

// Bytes of one table entry: four int32, one float64 and one int32 more.
inline constexpr int64_t kEntryBytes = 28;

// The five entry arrays in the order of an entry's fields, with the items
// each holds per entry; `fn(array pointer by reference, items per entry)`
// runs on each. P is PhanData, const when writing.
template <typename P, typename Fn>
void entry_arrays(P& p, Fn&& fn) {
  fn(p.entry_first, 1);
  fn(p.entry_pair, 2);
  fn(p.entry_second, 1);
  fn(p.entry_value, 1);
  fn(p.entry_last, 1);
}

// The magic and the sizes: what probe_phan_file checks.
template <typename P, typename Io>
void header_fields(P& p, Io& io) {
  io.values(p.magic, 8);
  io.values(&p.phan_kind, 1);
  io.values(p.phan_dims, 3);
}

// The file order of the record, described once for both directions. `io`
// is a PhanReader or a PhanWriter; its list() sizes and reads or writes the
// counted arrays.
template <typename P, typename Io>
void phan_fields(P& p, Io& io) {
  header_fields(p, io);
  io.values(&p.count_a, 1);
  io.list(p.list_a, p.count_a);
  io.values(&p.count_b, 1);
  io.list(p.list_b, p.count_b);
  const int64_t n = phan_entry_count(p);
  if (io.entries(p, n))
    for (int64_t e = 0; e < n; ++e)
      entry_arrays(p, [&](auto* items, int per_entry) { io.values(items + e * per_entry, per_entry); });
  io.values(p.range_a, 2);
  io.values(p.range_b, 2);
  io.values(&p.value_a, 1);
  io.values(&p.value_b, 1);
  io.values(p.pair_c, 2);
  io.values(&p.value_c, 1);
}

struct PhanReader {
  BinaryReader& file;

  void values(char* out, std::size_t n) { file.bytes(out, n); }
  template <typename T>
  void values(T* out, std::size_t n) { read_items(file, out, n); }
  template <typename T>
  void list(T*& items, int32_t count) {
    if (count <= 0) return;
    if (!file.fits(count, sizeof(T))) return;
    if (!allocate_items(items, count)) file.fail();
    else read_items(file, items, static_cast<std::size_t>(count));
  }
  // Allocates the five arrays of n entries; false when there is nothing to read.
  bool entries(PhanData& p, int64_t n) {
    if (n <= 0 || !file.fits(n, kEntryBytes)) return false;
    bool allocated = true;
    entry_arrays(p, [&](auto*& items, int per_entry) { allocated = allocated && allocate_items(items, n * per_entry); });
    if (!allocated) file.fail();
    return allocated;
  }
};

struct PhanWriter {
  BinaryWriter& file;

  void values(const char* in, std::size_t n) { file.bytes(in, n); }
  template <typename T>
  void values(const T* in, std::size_t n) { write_items(file, in, n); }
  template <typename T>
  void list(const T* items, int32_t count) {
    if (count > 0) write_items(file, items, static_cast<std::size_t>(count));
  }
  bool entries(const PhanData&, int64_t n) { return n > 0; }
};

// True when every array that a positive count calls for is there.
bool arrays_complete(const PhanData& p) {
  bool complete = (p.count_a <= 0 || p.list_a) && (p.count_b <= 0 || p.list_b);
  if (phan_entry_count(p) > 0) entry_arrays(p, [&](const auto* items, int) { complete = complete && items; });
  return complete;
}

}  // namespace

int64_t phan_entry_count(const PhanData& data) {
  const int64_t n = int64_t{data.count_a} * data.count_b;
  return n > 0 ? n : 0;
}

int read_phan_file(const std::string& path, PhanData& data) {
  static_assert(std::is_trivially_copyable_v<PhanData>);
  std::memset(&data, 0, sizeof data);
  BinaryReader file(resolve_path(path));
  if (!file.is_open()) return 0;
  if (file.magic(kPhanMagic, 6)) {
    file.seek(0);
    PhanReader reader{file};
    phan_fields(data, reader);
    if (file.ok()) return 1;
  }
  free_phan_data(data);
  return -1;
}

int write_phan_file(const std::string& path, const PhanData& data) {
  if (!arrays_complete(data)) return -1;
  return write_component_file(path, [&data](BinaryWriter& file) {
    PhanWriter writer{file};
    phan_fields(data, writer);
  });
}

void probe_phan_file(const std::string& path, int& flag) {
  flag = 0;
  BinaryReader file(resolve_path(path));
  PhanData header{};
  PhanReader reader{file};
  header_fields(header, reader);
  if (file.ok() && std::strncmp(header.magic, kPhanMagic, 6) == 0 && header.phan_dims[0] != 0 &&
      header.phan_dims[1] != 0 && header.phan_dims[2] != 0)
    flag = 1;
}

void free_phan_data(PhanData& data) {
  release_items(data.list_a);
  release_items(data.list_b);
  entry_arrays(data, [](auto*& items, int) { release_items(items); });
}

}  // namespace qv
