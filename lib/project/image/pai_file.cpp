/*
 * Reads and writes the ".pai" acquisition record. pai_fields lists the fields once in file order
 * and runs either with a PaiReader over a BinaryReader or with a PaiWriter over a BinaryWriter, so
 * both directions share one layout. The reader sizes both slice arrays from slice_count, which it
 * read earlier in the same pass, and free_pai_data releases them. set_pai_text and pai_text
 * convert the user text fields between UTF-8 and CP932.
 */
#include "project/image/pai_file.h"

#include <cstring>
#include <type_traits>

#include "common/text/cp932.h"
#include "project/component_io.h"
#include "project/record_arrays.h"

namespace qv {
namespace {

// Bytes per slice: one spacing and one position.
inline constexpr int64_t kSliceBytes = 16;

// The file order of the record after its magic, described once for both
// directions. `io` is a PaiReader or a PaiWriter; P is PaiData, const when
// writing. The slice arrays differ between the directions: io.slices.
template <typename P, typename Io>
void pai_fields(P& p, Io& io) {
  io.field(p.info_int1);
  io.field(p.median_flag);
  io.field(p.uid_text);
  io.field(p.slice_count);
  io.field(p.first_image_name);
  io.field(p.patient_name);
  io.field(p.info_text1);
  io.field(p.info_int2);
  io.field(p.info_int3);
  io.field(p.info_int4);
  io.field(p.info_int5);
  io.field(p.info_text2);
  io.field(p.info_text3);
  io.field(p.info_text4);
  io.field(p.info_int6);
  io.field(p.info_int7);
  io.field(p.info_text5);
  io.field(p.info_text6);
  io.field(p.info_text7);
  io.field(p.info_text8);
  for (auto* real : {&p.info_real1, &p.info_real2, &p.info_real3, &p.info_real4, &p.info_real5,
                     &p.info_real6, &p.pixel_x, &p.pixel_y})
    io.field(*real);
  // Must follow slice_count: the reader sizes both arrays from the count read a few fields
  // earlier.
  io.slices(p);
  io.field(p.image_width);
  io.field(p.image_height);
  io.field(p.info_int8);
  io.field(p.info_int9);
  io.field(p.info_int10);
  io.field(p.info_real7);
  io.field(p.info_real8);
  io.field(p.info_int11);
}

struct PaiReader {
  BinaryReader& file;

  void field(int32_t& v) { v = file.i32(); }
  void field(double& v) { v = file.f64(); }
  template <std::size_t N>
  void field(char (&text)[N]) { file.bytes(text, N); }
  void slices(PaiData& p) {
    const int32_t n = p.slice_count;
    // A count the rest of the file cannot back is never allocated, so a damaged count cannot ask
    // for a huge buffer.
    if (!file.fits(n, kSliceBytes)) return;
    // Marks the reader failed, so read_pai_file frees whichever array was allocated and returns
    // -1.
    if (!allocate_items(p.slice_spacings, n) || !allocate_items(p.slice_positions, n)) return file.fail();
    file.f64s(p.slice_spacings, static_cast<std::size_t>(n));
    file.f64s(p.slice_positions, static_cast<std::size_t>(n));
  }
};

struct PaiWriter {
  BinaryWriter& file;

  void field(int32_t v) { file.i32(v); }
  void field(double v) { file.f64(v); }
  template <std::size_t N>
  void field(const char (&text)[N]) { file.bytes(text, N); }
  void slices(const PaiData& p) {
    file.f64s(p.slice_spacings, static_cast<std::size_t>(p.slice_count));
    file.f64s(p.slice_positions, static_cast<std::size_t>(p.slice_count));
  }
};

}  // namespace

int read_pai_file(const std::string& path, PaiData& data) {
  static_assert(std::is_trivially_copyable_v<PaiData>);
  // Clearing nulls both array pointers, so free_pai_data after a failure frees only what this read
  // allocated.
  std::memset(&data, 0, sizeof data);
  BinaryReader file(resolve_path(path));
  if (!file.is_open()) return 0;
  file.bytes(data.magic, sizeof data.magic);
  // Only the first six characters are compared. Nothing is allocated yet, so returning here leaks
  // nothing.
  if (!file.ok() || std::strncmp(data.magic, kPaiMagic, 6) != 0) return -1;
  PaiReader reader{file};
  pai_fields(data, reader);
  if (file.ok()) return 1;
  free_pai_data(data);
  return -1;
}

int write_pai_file(const std::string& path, const PaiData& data) {
  // A count the arrays cannot back would write memory the record does not own.
  if (data.slice_count < 0 || (data.slice_count > 0 && (!data.slice_spacings || !data.slice_positions)))
    return -1;
  return write_component_file(path, [&data](BinaryWriter& file) {
    file.bytes(data.magic, sizeof data.magic);
    PaiWriter writer{file};
    pai_fields(data, writer);
  });
}

void free_pai_data(PaiData& data) {
  release_items(data.slice_spacings);
  release_items(data.slice_positions);
}

bool set_pai_text(char* field, std::size_t width, std::string_view text) {
  // A zero-width field cannot hold even the NUL. The call succeeds and leaves the field untouched.
  if (width == 0) return true;
  // One byte stays free for the NUL: a 64-byte field takes at most 63 bytes of text.
  const std::optional<std::string> bytes = utf8_to_cp932(text, width - 1);
  if (!bytes) return false;
  // Zeroing the whole field keeps no bytes of a longer earlier text behind the new one.
  std::memset(field, 0, width);
  std::memcpy(field, bytes->data(), bytes->size());
  return true;
}

std::optional<std::string> pai_text(const char* field, std::size_t width) {
  // strnlen stops at the width, so a field filled without any NUL still ends inside its bytes.
  return cp932_to_utf8(std::string_view(field, ::strnlen(field, width)));
}

}  // namespace qv
