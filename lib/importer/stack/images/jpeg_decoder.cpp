#include "importer/stack/images/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "importer/stack/images/file_bytes.h"
#include "importer/stack/images/image_reasons.h"
#include "importer/stack/images/pixel_limit.h"

namespace qv {
namespace {

// What a decode that holds the whole image (a progressive file, or one of
// several scans) may take for it: its coefficients, two bytes a sample. The
// colour conversions take at most three components, each at most at full
// resolution, and the padding of the MCUs adds a few per cent at most at
// the pixel limit: 8 bytes a pixel of the limit refuses no image the limit
// lets through, and more is never asked of the system.
constexpr long kMaxDecodeBytes = kMaxSlicePixels * 8;

// libjpeg's error manager with a way back out of the library: error_exit
// jumps back to the decoder, libjpeg's message code kept in the manager.
struct ErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

[[noreturn]] void leave_decoder(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->back, 1);
}

// libjpeg's message as one of the few reasons of the importer's own, which
// the user sees in either language.
Reason reason_of(int code) {
  switch (code) {
    case JERR_NO_SOI:
    case JERR_INPUT_EMPTY:
    case JERR_NO_IMAGE:
      return {kNotJpegReason};
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JERR_INPUT_EOF:
      return {kJpegCutReason};
    case JERR_ARITH_NOTIMPL:
    case JERR_BAD_PRECISION:
    case JERR_CCIR601_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_EMPTY_IMAGE:
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_SOF_UNSUPPORTED:
      return {kJpegKindReason};
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
      return {kJpegDimensionReason, {JPEG_MAX_DIMENSION}};
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
      return {kImageMemoryReason};
    default:
      return {kJpegCorruptReason};
  }
}

// Warnings are passed over, except those that say the scan data ended
// before the image did: libjpeg would fill the rest with grey, which would
// go into the volume as if it had been scanned.
void on_message(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) leave_decoder(info);
}

void keep_quiet(j_common_ptr) {}

// What a decode keeps across a jump back from libjpeg. It lives in the
// caller of run_decoder, so that nothing the jump returns to was changed in
// the frame that called setjmp.
struct Session {
  jpeg_decompress_struct info;
  ErrorTrap trap;
  std::vector<uint8_t> row;
};

// The decode shared by the probe (no sink: it stops before the first row)
// and the full decode.
bool run_decoder(Session& s, const uint8_t* data, std::size_t size, RowSink* sink, int32_t& width,
                 int32_t& height, Reason& reason) {
  s.info.err = jpeg_std_error(&s.trap.manager);
  s.trap.manager.error_exit = leave_decoder;
  s.trap.manager.emit_message = on_message;
  s.trap.manager.output_message = keep_quiet;
  if (setjmp(s.trap.back)) {
    jpeg_destroy_decompress(&s.info);
    reason = reason_of(s.trap.manager.msg_code);
    return false;
  }
  jpeg_create_decompress(&s.info);
  s.info.mem->max_memory_to_use = kMaxDecodeBytes;
  jpeg_mem_src(&s.info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&s.info, TRUE);
  // Before jpeg_start_decompress, which reads the whole of a progressive
  // file into memory of the size its header claims.
  if (int64_t{s.info.image_width} * s.info.image_height > kMaxSlicePixels) {
    jpeg_destroy_decompress(&s.info);
    reason = {kTooManyPixelsReason, {kMaxSlicePixels}};
    return false;
  }
  const bool grey = s.info.jpeg_color_space == JCS_GRAYSCALE;
  s.info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_start_decompress(&s.info);
  width = static_cast<int32_t>(s.info.output_width);
  height = static_cast<int32_t>(s.info.output_height);
  const int32_t channels = grey ? 1 : 3;
  if (!sink) {
    jpeg_destroy_decompress(&s.info);
    return true;
  }
  if (!sink->begin(width, height, channels) || !resize_bytes(s.row, int64_t{width} * channels)) {
    jpeg_destroy_decompress(&s.info);
    reason = {kImageMemoryReason};
    return false;
  }
  JSAMPROW rows[1] = {s.row.data()};
  while (s.info.output_scanline < s.info.output_height) {
    const auto y = static_cast<int32_t>(s.info.output_scanline);
    if (jpeg_read_scanlines(&s.info, rows, 1) == 1) sink->row(y, s.row.data());
  }
  jpeg_finish_decompress(&s.info);
  jpeg_destroy_decompress(&s.info);
  return true;
}

}  // namespace

bool decode_jpeg_bytes(const uint8_t* data, std::size_t size, RowSink& sink, Reason& reason) {
  Session session;
  int32_t width = 0, height = 0;
  return run_decoder(session, data, size, &sink, width, height, reason);
}

bool decode_jpeg_file(const std::string& path, RowSink& sink, Reason& reason) {
  std::vector<uint8_t> bytes;
  return read_file_bytes(path, bytes, reason) && decode_jpeg_bytes(bytes.data(), bytes.size(), sink, reason);
}

bool probe_jpeg_size(const std::string& path, int32_t& width, int32_t& height, Reason& reason) {
  std::vector<uint8_t> bytes;
  Session session;
  return read_file_bytes(path, bytes, reason) &&
         run_decoder(session, bytes.data(), bytes.size(), nullptr, width, height, reason);
}

}  // namespace qv
