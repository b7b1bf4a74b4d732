// The image acquisition file (".pai", magic "PAI5.2"): where a project's
// images came from: slice count, first image name, patient name, pixel sizes,
// per-slice spacing and position, image size, and identification fields that
// the importer fills with fixed placeholders and every program carries.
//
// File layout (little-endian, no padding), N = slice_count:
//   char[8] magic; int32 info_int1, median_flag; char[64] uid_text;
//   int32 slice_count; char[64] first_image_name, patient_name, info_text1;
//   int32 info_int2 .. info_int5; char[16] info_text2, info_text3;
//   char[64] info_text4; int32 info_int6, info_int7; char[16] info_text5;
//   char[64] info_text6, info_text7, info_text8; float64 info_real1 ..
//   info_real6, pixel_x, pixel_y                                 (668 bytes)
//   float64[N] slice_spacings; float64[N] slice_positions
//   int32 image_width, image_height, info_int8 .. info_int10;
//   float64 info_real7, info_real8; int32 info_int11                (40 bytes)
// The file is 708 + 16 N bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "project/magics.h"

namespace qv {

// Text fields hold bytes NUL-terminated inside their width and zero-filled
// behind the text. first_image_name and patient_name come from the user and
// are CP932 (set_pai_text / pai_text); the others are carried as they are.
struct PaiData {
  char magic[8];  // "PAI5.2" and two NUL bytes
  int32_t info_int1;
  int32_t median_flag;  // 1 when the images were median-filtered on import
  char uid_text[64];
  int32_t slice_count;  // N
  char first_image_name[64];  // file name without its folder
  char patient_name[64];
  char info_text1[64];
  int32_t info_int2;
  int32_t info_int3;
  int32_t info_int4;
  int32_t info_int5;
  char info_text2[16];
  char info_text3[16];
  char info_text4[64];
  int32_t info_int6;
  int32_t info_int7;
  char info_text5[16];
  char info_text6[64];
  char info_text7[64];
  char info_text8[64];
  double info_real1;
  double info_real2;
  double info_real3;
  double info_real4;
  double info_real5;
  double info_real6;
  double pixel_x;
  double pixel_y;
  double* slice_spacings;   // [N]; allocated by the filler, freed by free_pai_data
  double* slice_positions;  // [N]
  int32_t image_width;
  int32_t image_height;
  int32_t info_int8;
  int32_t info_int9;
  int32_t info_int10;
  double info_real7;
  double info_real8;
  int32_t info_int11;
};

// Reads a ".pai" (found without regard to case) into `data`, cleared first
// (both array pointers null); a slice count of 0 leaves both arrays null.
// Result: 1 read; 0 the file cannot be opened; -1 another magic (first six
// characters), a negative slice count or one the file cannot hold, a short
// read or no memory (both arrays then released and null).
int read_pai_file(const std::string& path, PaiData& data);

// Writes `data` with its own magic as a ".pai" (atomic replace).
// Result: 1 written; 0 the file cannot be created; -1 a write failed, a
// negative slice count or slice arrays missing for a positive count (the old
// file is then left as it was).
int write_pai_file(const std::string& path, const PaiData& data);

// Frees both slice arrays that are not null and nulls them; a second call
// does nothing.
void free_pai_data(PaiData& data);

// Stores UTF-8 `text` in a text field as CP932, cut at a character boundary
// so that it fits with its terminating NUL, the rest of the field zeroed.
// False, the field as it was, when the text cannot be converted
// (utf8_to_cp932: a reason in last_error, ENOMEM when memory ran out).
[[nodiscard]] bool set_pai_text(char* field, std::size_t width, std::string_view text);
template <std::size_t N>
[[nodiscard]] bool set_pai_text(char (&field)[N], std::string_view text) {
  return set_pai_text(field, N, text);
}

// The text of a field (up to its first NUL, at most its width) decoded from
// CP932 as UTF-8 for display; none when it cannot be decoded now
// (cp932_to_utf8).
std::optional<std::string> pai_text(const char* field, std::size_t width);
template <std::size_t N>
std::optional<std::string> pai_text(const char (&field)[N]) {
  return pai_text(field, N);
}

}  // namespace qv
