// BMP files of any layout, written field by field so that a test states each
// header value and each byte of the pixel data (run-length streams
// included), the well-formed files of every layout the importer reads, and
// files it refuses, one for each of its reasons.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image_files.h"
#include "support/fixture_builder.h"

namespace qv::test {

// A BMP file described field by field; each setter returns the file, so
// that a test names only the fields it cares about.
class BmpFile {
 public:
  BmpFile& header(uint32_t bytes) { return set(header_, bytes); }  // 12 core, 40, 64, 108 or 124 info
  BmpFile& size(int32_t width, int32_t height) {  // a negative height stores rows from the top
    width_ = width;
    return set(height_, height);
  }
  BmpFile& planes(uint16_t planes) { return set(planes_, planes); }
  BmpFile& bits(uint16_t bits) { return set(bits_, bits); }
  BmpFile& compression(uint32_t compression) { return set(compression_, compression); }  // 1 RLE8, 2 RLE4, 3 fields
  // Red, green, blue (alpha): inside a header of 108 bytes or more, else after it.
  BmpFile& masks(std::vector<uint32_t> masks) { return set(masks_, std::move(masks)); }
  // 3 bytes an entry in a core header, else 4.
  BmpFile& palette(std::vector<Bgr> palette) { return set(palette_, std::move(palette)); }
  BmpFile& colours_used(uint32_t count) { return set(colours_used_, std::optional<uint32_t>(count)); }
  BmpFile& pixels_at(uint32_t offset) { return set(pixels_at_, std::optional<uint32_t>(offset)); }
  BmpFile& pixels(std::string stored) { return set(pixels_, std::move(stored)); }

  std::string bytes() const {
    const bool core = header_ == 12;
    const bool masks_inside = header_ >= 108;
    const std::size_t entry = core ? 3 : 4;
    const std::size_t masks_after = masks_inside ? 0 : 4 * masks_.size();
    const auto offset = static_cast<uint32_t>(14 + header_ + masks_after + entry * palette_.size());
    FixtureBuilder info;
    info.i32(static_cast<int32_t>(header_));  // header size
    if (core) {
      info.u16(static_cast<uint16_t>(width_));   // width
      info.u16(static_cast<uint16_t>(height_));  // height
      info.u16(planes_).u16(bits_);              // planes, bits a pixel
    } else {
      info.i32(width_).i32(height_);                      // width, height
      info.u16(planes_).u16(bits_);                       // planes, bits a pixel
      info.i32(static_cast<int32_t>(compression_));      // compression
      info.i32(static_cast<int32_t>(pixels_.size()));    // pixel bytes
      info.i32(2835).i32(2835);                           // pixels a metre
      info.i32(static_cast<int32_t>(colours_used_.value_or(static_cast<uint32_t>(palette_.size()))));  // colours
      info.i32(0);                                        // important colours
      if (masks_inside)
        for (std::size_t i = 0; i < 4; ++i) info.i32(static_cast<int32_t>(i < masks_.size() ? masks_[i] : 0));
    }
    std::string header = info.str();
    header.resize(header_, '\0');  // the rest of a longer header: colour space, gamma, profile
    FixtureBuilder b;
    b.bytes("BM");                                               // signature
    b.i32(static_cast<int32_t>(offset + pixels_.size()));        // file size
    b.i32(0);                                                    // reserved
    b.i32(static_cast<int32_t>(pixels_at_.value_or(offset)));    // offset of the pixels
    b.bytes(header);
    if (!masks_inside)
      for (uint32_t m : masks_) b.i32(static_cast<int32_t>(m));  // bit masks
    for (const Bgr& c : palette_) {
      b.byte(c[0]).byte(c[1]).byte(c[2]);  // blue, green, red
      if (!core) b.byte(0);
    }
    b.bytes(pixels_);
    return b.str();
  }

 private:
  template <typename T, typename V>
  BmpFile& set(T& field, V&& value) {
    field = std::forward<V>(value);
    return *this;
  }

  uint32_t header_ = 40;
  int32_t width_ = 1, height_ = 1;
  uint16_t planes_ = 1, bits_ = 24;
  uint32_t compression_ = 0;
  std::vector<uint32_t> masks_;
  std::vector<Bgr> palette_;
  std::optional<uint32_t> colours_used_;
  std::optional<uint32_t> pixels_at_;
  std::string pixels_;
};

// Rows of `height` x `stride` bytes of varied values, for uncompressed
// pixel data of any depth.
inline std::string varied_rows(int32_t width, int32_t height, int bits, uint8_t seed) {
  const int32_t stride = (width * bits + 31) / 32 * 4;
  std::string rows;
  for (int32_t i = 0; i < stride * height; ++i) rows.push_back(static_cast<char>(seed + 37 * i + (i >> 3)));
  return rows;
}

// A palette of `n` distinct colours.
inline std::vector<Bgr> varied_palette(int n) {
  std::vector<Bgr> palette;
  for (int i = 0; i < n; ++i)
    palette.push_back({static_cast<uint8_t>(3 * i + 1), static_cast<uint8_t>(255 - 5 * i), static_cast<uint8_t>(7 * i)});
  return palette;
}

struct NamedBmp {
  std::string name;
  std::string bytes;
};

// One well-formed file of each layout the importer reads: every header
// kind, depth, compression and row order, palettes shorter than the depth
// allows, bit fields of odd widths up to 8 bits, and run-length streams that
// cover every pixel.
inline std::vector<NamedBmp> bmp_layouts() {
  std::vector<NamedBmp> files;
  auto add = [&](const std::string& name, const BmpFile& s) { files.push_back({name, s.bytes()}); };
  for (uint32_t header : {12u, 40u, 64u, 108u, 124u})
    for (uint16_t bits : {1, 4, 8, 24})
      for (int32_t height : {3, -3}) {
        if (header == 12 && height < 0) continue;  // a core header has no sign
        BmpFile s;
        s.header(header).size(5, height).bits(bits).pixels(varied_rows(5, 3, bits, static_cast<uint8_t>(header + bits)));
        if (bits <= 8) s.palette(varied_palette(1 << bits));
        add("h" + std::to_string(header) + "_" + std::to_string(bits) + (height < 0 ? "_top" : ""), s);
      }
  for (uint32_t header : {40u, 108u})
    for (uint16_t bits : {16, 32}) {
      BmpFile s;
      s.header(header).size(3, 2).bits(bits).pixels(varied_rows(3, 2, bits, 9));
      add("h" + std::to_string(header) + "_" + std::to_string(bits), s);
      s.compression(3).masks(bits == 16 ? std::vector<uint32_t>{0xF800, 0x07E0, 0x001F}
                                        : std::vector<uint32_t>{0xFF, 0xFF00, 0xFF0000});
      add("h" + std::to_string(header) + "_" + std::to_string(bits) + "_fields", s);
      // A channel of 1 bit, one of 3 bits, and one of 6 or 8 (Qt's reader,
      // the oracle of these files, reads a channel wider than 8 bits as 0).
      s.masks(bits == 16 ? std::vector<uint32_t>{0x8000, 0x0007, 0x01F8} : std::vector<uint32_t>{0x80000000, 0x70, 0xFF00});
      add("h" + std::to_string(header) + "_" + std::to_string(bits) + "_odd_fields", s);
    }
  {
    // Palettes shorter than the depth allows: indices past the table.
    BmpFile s;
    s.size(7, 2);
    for (uint16_t bits : {1, 4, 8}) {
      s.bits(bits).palette(varied_palette(1)).pixels(varied_rows(7, 2, bits, 200));
      add("short_palette_" + std::to_string(bits), s);
      s.palette(varied_palette(2));
      add("two_colours_" + std::to_string(bits), s);
    }
  }
  {
    // Run-length streams that give every pixel: runs, absolute runs of odd
    // and even lengths, end-of-line and end-of-bitmap.
    BmpFile s;
    s.size(6, 3).palette(varied_palette(16)).bits(8).compression(1);
    s.pixels(std::string("\x03\x03\x00\x03\x05\x06\x07\x00"  // row 0: 3 x 3, then 5 6 7 (padded)
                           "\x00\x00"                          // end of line
                           "\x06\x02\x00\x00"                  // row 1: 6 x 2, end of line
                           "\x00\x04\x01\x02\x03\x04\x02\x09"  // row 2: 1 2 3 4, then 2 x 9
                           "\x00\x01",                         // end of bitmap
                           24));
    add("rle8", s);
    s.size(6, -3);
    add("rle8_top", s);
    s.size(6, 3).bits(4).compression(2);
    s.pixels(std::string("\x03\x12\x00\x03\x34\x50\x00\x00"  // row 0: 1 2 1, then 3 4 5, end of line
                           "\x06\xAB\x00\x00"                  // row 1: A B A B A B, end of line
                           "\x00\x06\x01\x23\x45\x00"          // row 2: 0 1 2 3 4 5 (padded)
                           "\x00\x01",                         // end of bitmap
                           20));
    add("rle4", s);
  }
  return files;
}

// The colours of a run-length test image: index 0 stands out from every
// colour a run writes, and each of the 256 indices has its own colour.
inline const std::vector<Bgr> kRunColours = [] {
  std::vector<Bgr> colours = varied_palette(256);
  colours[0] = {9, 8, 7};
  colours[1] = {100, 110, 120};
  colours[2] = {30, 60, 90};
  colours[3] = {200, 150, 100};
  return colours;
}();

// A 4 x 3 image whose stored rows (bottom-up) come from `stream`, at 8 or 4
// bits a pixel.
inline std::string run_length_image(int bits, const std::string& stream, int32_t height = 3) {
  return BmpFile()
      .size(4, height)
      .bits(static_cast<uint16_t>(bits))
      .compression(bits == 8 ? 1 : 2)
      .palette(kRunColours)
      .pixels(stream)
      .bytes();
}

// A file the decoder refuses, and the reason it gives in English.
struct BmpRefusal {
  const char* what;
  std::string bytes;
  std::string reason;
};

inline std::vector<BmpRefusal> bmp_refusals() {
  const std::string rgb(4, '\x11');
  const std::string core_29 = BmpFile().header(12).pixels(std::string("\x01\x02\x03", 3)).bytes();
  const std::string plain = BmpFile().pixels(rgb).bytes();
  return {
      {"an empty file", "", "not a BMP file"},
      {"a JPEG", "\xFF\xD8\xFF\xE0", "not a BMP file"},
      {"a file header only", plain.substr(0, 14), "the file ends inside its header"},
      {"an info header cut", plain.substr(0, 40), "the file ends inside its header"},
      {"a 29-byte file whose only row lacks its padding", core_29, "the file ends before its last pixel row"},
      {"a header of 56 bytes", BmpFile().header(56).pixels(rgb).bytes(), "unsupported header size 56"},
      {"a header of 16 bytes", BmpFile().header(16).pixels(rgb).bytes(), "unsupported header size 16"},
      {"pixels inside the header", BmpFile().pixels_at(50).pixels(rgb + rgb).bytes(),
       "the pixel data at byte 50 overlaps the header, which ends at byte 54"},
      {"16-bit fields without their masks",
       BmpFile().size(2, 2).bits(16).compression(3).pixels_at(54).pixels(std::string(12, '\x7F') + rgb).bytes(),
       "the pixel data at byte 54 overlaps the header, which ends at byte 66"},
      {"a colour table that runs into the pixels",
       BmpFile().bits(8).palette(varied_palette(4)).colours_used(0).pixels(std::string(1024, '\0')).bytes(),
       "the pixel data at byte 70 overlaps the header, which ends at byte 1078"},
      {"2 planes", BmpFile().planes(2).pixels(rgb).bytes(), "unsupported BMP: 2 planes"},
      {"7 bits a pixel", BmpFile().bits(7).pixels(rgb).bytes(), "unsupported BMP: 7 bits a pixel"},
      {"run-length compression at 24 bits", BmpFile().compression(1).pixels(rgb).bytes(),
       "unsupported BMP: compression 1 at 24 bits a pixel"},
      {"JPEG compression", BmpFile().compression(4).pixels(rgb).bytes(),
       "unsupported BMP: compression 4 at 24 bits a pixel"},
      {"a width of 0", BmpFile().size(0, 1).pixels(rgb).bytes(), "invalid image size 0 x 1"},
      {"a negative width", BmpFile().size(-2, 1).pixels(rgb).bytes(), "invalid image size -2 x 1"},
      {"a height of 0", BmpFile().size(1, 0).pixels(rgb).bytes(), "invalid image size 1 x 0"},
      {"more pixels than the decoder takes",
       BmpFile().size(8193, 4096).bits(8).compression(1).palette(varied_palette(2)).pixels(std::string("\x00\x01", 2)).bytes(),
       "the image has more than 33554432 pixels"},
      {"a colour table of 257 entries", BmpFile().bits(8).colours_used(257).pixels(rgb).bytes(),
       "a colour table of 257 entries"},
      {"a bit mask of all 32 bits",
       BmpFile().bits(32).compression(3).masks({0xFFFFFFFF, 0xFF00, 0xFF}).pixels(rgb).bytes(),
       "a bit mask of all 32 bits"},
      {"rows cut", BmpFile().size(2, 2).pixels(std::string(12, '\x10')).bytes(),
       "the file ends before its last pixel row"},
      {"a run-length stream without its end",
       run_length_image(8, std::string("\x04\x01\x00\x00\x04\x02\x00\x00\x04\x03", 10)),
       "the run-length data ends before the image does"},
      {"an absolute run cut", run_length_image(8, std::string("\x04\x01\x00\x00\x00\x04\x01\x02", 8)),
       "the run-length data ends before the image does"},
      {"a delta cut", run_length_image(4, std::string("\x04\x11\x00\x02\x01", 5)),
       "the run-length data ends before the image does"},
      {"a padding byte missing", run_length_image(8, std::string("\x00\x03\x01\x02\x03", 5), 1),
       "the run-length data ends before the image does"},
      {"no run-length data", run_length_image(4, ""), "the run-length data ends before the image does"},
  };
}

}  // namespace qv::test
