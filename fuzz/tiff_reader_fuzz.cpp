// Any bytes as a TIFF file: the reader must refuse (with a reason of its
// table) or read without a crash, a hang or a leak, and what it reads must
// hang together (sizes, and values that follow from the display values).
// The same bytes as one LZW strip must never decode to more than the
// expansion bound.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz_input_file.h"
#include "importer/tiff/tiff_lzw.h"
#include "importer/tiff/tiff_reader.h"
#include "importer/tiff/tiff_reasons.h"
#include "platform/last_error.h"

namespace {

uint32_t byte_sum(uint32_t d) { return (d & 0xFF) + (d >> 8 & 0xFF) + (d >> 16 & 0xFF) + (d >> 24); }

void check_image(const qv::TiffData& tiff) {
  if (tiff.width < 1 || tiff.height < 1 || int64_t{tiff.width} * tiff.height != tiff.pixel_count) std::abort();
  if (!tiff.display_values || !tiff.values || !tiff.strip_offsets) std::abort();
  const bool grey = tiff.photometric <= 1;
  const bool grey8 = grey && tiff.bits_per_sample[0] == 8, grey16 = grey && tiff.bits_per_sample[0] == 16;
  const bool four_bytes = tiff.photometric == 3 || (tiff.photometric == 2 && tiff.samples_per_pixel == 4);
  // Signed grey samples are shown with the top bit flipped.
  const bool is_signed = tiff.sample_format == qv::kTiffSignedSamples;
  if (is_signed && !grey8 && !grey16) std::abort();
  const int32_t half8 = is_signed ? 128 : 0;
  const uint32_t flip16 = is_signed ? 0x8000 : 0;
  for (int32_t i = 0; i < tiff.pixel_count; ++i) {
    const uint32_t d = static_cast<uint32_t>(tiff.display_values[i]);
    const int32_t v = tiff.values[i];
    if (tiff.orientation == 4) continue;
    if (grey8 && v != (static_cast<int32_t>(d & 0xFF) - half8) * 128) std::abort();
    if (grey16 && (d & 0xFF) != ((static_cast<uint16_t>(v) ^ flip16) >> 8)) std::abort();
    if (four_bytes && v != static_cast<int32_t>(byte_sum(d) * 32)) std::abort();
  }
}

// A refusal carries a reason of the reader's table, which the user sees in
// either language; memory running out carries none.
bool has_tiff_reason(const qv::Reason& reason) {
  if (qv::last_error_number() == ENOMEM) return reason.empty();
  for (const qv::MessagePair& pair : qv::tiff_reason_messages())
    if (pair.japanese == reason.key) return true;
  return false;
}

void check_lzw_bound(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> output(1 << 20);
  auto state = std::make_unique<qv::LzwState>();
  qv::init_lzw_table(*state);
  const std::size_t written = qv::decode_lzw(*state, data, size, output.data(), 0, output.size());
  if (written > qv::lzw_expansion_bound(size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".tif");
  qv::TiffData tiff;
  qv::Reason reason;
  const int result = qv::read_tiff_file(path, tiff, reason);
  if (result == 1) check_image(tiff);
  else if (result != -1 || tiff.display_values || tiff.values || tiff.strip_offsets || tiff.strip_byte_counts ||
           !has_tiff_reason(reason))
    std::abort();
  qv::free_tiff_data(tiff);
  check_lzw_bound(data, size);
  return 0;
}
