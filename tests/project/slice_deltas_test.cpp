/*
 * Checks the slice delta coder against exact byte sequences, random blocks, a pixel-by-pixel
 * statement of its rule, and input that is cut short or has an impossible size. Blocks go through
 * encode_slice_deltas in a helper that guards the worst-case buffer. They come back through
 * decode_slice_deltas in a second helper that checks its return value. In the coding, the first
 * pixel is a marker byte, 0x7F for a non-negative value or 0x80 for a negative one, followed by
 * its magnitude low byte first. Each later pixel is one signed byte of its difference from the
 * previous pixel when that lies in -127..126, and otherwise the same kind of three-byte escape
 * holding the difference.
 */
#include "project/image/slice_deltas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

// Codes the pixels as one row, n by 1. The buffer holds 3n bytes, the most the coder may write,
// plus one sentinel 0xEE, so a write past that bound shows as a changed sentinel. Length starts at
// -1 so that an unset length fails the check. For an empty block the buffer is the sentinel alone
// and length must come back 0.
std::vector<uint8_t> encode(int32_t is_signed, const std::vector<int16_t>& pixels) {
  const int32_t size[2] = {static_cast<int32_t>(pixels.size()), 1};
  std::vector<uint8_t> coded(3 * pixels.size() + 1, 0xEE);
  int32_t length = -1;
  EXPECT_EQ(encode_slice_deltas(size, is_signed, pixels.data(), coded.data(), length), 1);
  EXPECT_LE(length, static_cast<int32_t>(3 * pixels.size()));
  EXPECT_EQ(coded[3 * pixels.size()], 0xEE) << "wrote past the worst case";
  coded.resize(static_cast<std::size_t>(length));
  return coded;
}

// Gives the size the other way round, 1 by n, so only the pixel count matters. The sign flag is
// always 0 here, even for blocks coded as signed, and the same 16-bit pixels are still expected
// back. `expected` lets the refusal test ask for -1.
std::vector<int16_t> decode(const std::vector<uint8_t>& coded, std::size_t n, int expected = 1) {
  const int32_t size[2] = {1, static_cast<int32_t>(n)};
  std::vector<int16_t> pixels(n);
  EXPECT_EQ(decode_slice_deltas(size, 0, coded.data(), static_cast<int64_t>(coded.size()), pixels.data()),
            expected);
  return pixels;
}

// Gives the int16 with the same bits as a value in 0..65535; for example, u(65535) is -1.
int16_t u(int v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

TEST(SliceDeltas, CodesTheEdgeDeltasExactlyAndDecodesThemBack) {
  struct Case {
    const char* what;
    int32_t is_signed;
    std::vector<int16_t> pixels;
    std::vector<uint8_t> coded;
  };
  // Worked first case: 100 is escaped as 7F 64 00, +1 is the single byte 01, +199 is escaped as 7F
  // C7 00, and -1 is FF. For "-1 to 1 read as unsigned", -1 is read as 65535, so the step to 1 is
  // -65534 and codes as 80 FE FF. For the signed lowest value the magnitude is 32768, written as
  // 00 80.
  const std::vector<Case> cases = {
      {"small and escaped deltas", 0, {100, 101, 300, 299}, {0x7F, 0x64, 0x00, 0x01, 0x7F, 0xC7, 0x00, 0xFF}},
      {"+126 is one byte", 0, {0, 126}, {0x7F, 0x00, 0x00, 0x7E}},
      {"+127 is escaped", 0, {0, 127}, {0x7F, 0x00, 0x00, 0x7F, 0x7F, 0x00}},
      {"-127 is one byte", 0, {200, 73}, {0x7F, 0xC8, 0x00, 0x81}},
      {"-128 is escaped", 0, {200, 72}, {0x7F, 0xC8, 0x00, 0x80, 0x80, 0x00}},
      {"signed negative first value", 1, {-5}, {0x80, 0x05, 0x00}},
      {"signed lowest first value", 1, {-32768}, {0x80, 0x00, 0x80}},
      {"unsigned top first value", 0, {u(65535)}, {0x7F, 0xFF, 0xFF}},
      {"unsigned 0 to 65535", 0, {0, u(65535)}, {0x7F, 0x00, 0x00, 0x7F, 0xFF, 0xFF}},
      {"unsigned 65535 to 0", 0, {u(65535), 0}, {0x7F, 0xFF, 0xFF, 0x80, 0xFF, 0xFF}},
      {"signed -32768 to 32767", 1, {-32768, 32767}, {0x80, 0x00, 0x80, 0x7F, 0xFF, 0xFF}},
      {"signed 32767 to -32768", 1, {32767, -32768}, {0x7F, 0xFF, 0x7F, 0x80, 0xFF, 0xFF}},
      {"-1 to 1 read as signed", 1, {-1, 1}, {0x80, 0x01, 0x00, 0x02}},
      {"-1 to 1 read as unsigned", 0, {-1, 1}, {0x7F, 0xFF, 0xFF, 0x80, 0xFE, 0xFF}},
      {"empty block", 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(encode(c.is_signed, c.pixels), c.coded);
    EXPECT_EQ(decode(c.coded, c.pixels.size()), c.pixels);
  }
}

// Each step either jumps anywhere in the range (one time in four) or moves by up to 200, so both
// one-byte and escaped deltas occur. Blocks grow from 1 to 704 pixels, and the fixed seed keeps
// every run the same.
TEST(SliceDeltas, RandomBlocksRoundTripWithinThreeBytesAPixel) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> any(-32768, 32767), step(-200, 200), pick(0, 3);
  for (int32_t is_signed : {0, 1}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<int16_t> pixels(1 + round * 37);
      int v = any(random);
      for (auto& p : pixels) {
        v = pick(random) == 0 ? any(random) : v + step(random);
        p = static_cast<int16_t>(v);
      }
      const std::vector<uint8_t> coded = encode(is_signed, pixels);
      EXPECT_EQ(decode(coded, pixels.size()), pixels);
    }
  }
}

// The coding rule pixel by pixel, as the file format states it: the
// reference for the coder, which takes pixels many at a time.
std::vector<uint8_t> code_pixel_by_pixel(int32_t is_signed, const std::vector<int16_t>& pixels) {
  std::vector<uint8_t> coded;
  // Writes a marker and a 16-bit magnitude, low byte first. Magnitudes stay within 65535; for
  // example, a signed step from 32767 to -32768 is -65535, so the high byte fits.
  auto escape = [&](uint8_t byte, int32_t magnitude) {
    coded.insert(coded.end(), {byte, static_cast<uint8_t>(magnitude & 0xFF), static_cast<uint8_t>(magnitude >> 8)});
  };
  int32_t previous = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // For unsigned blocks the bits are read as 0..65535, so -1 becomes 65535 and is escaped as 7F
    // FF FF.
    const int32_t v = is_signed != 0 ? pixels[i] : static_cast<uint16_t>(pixels[i]);
    const int32_t d = v - previous;
    // The first pixel is always escaped, even when small, since it has no previous pixel to differ
    // from.
    if (i == 0) v < 0 ? escape(0x80, -v) : escape(0x7F, v);
    else if (d >= 127) escape(0x7F, d);
    else if (d <= -128) escape(0x80, -d);
    else coded.push_back(static_cast<uint8_t>(static_cast<int8_t>(d)));
    previous = v;
  }
  return coded;
}

// Every 16-bit value next to a spread of others, both ways and read both
// ways: each delta of the whole range, and the bounds of the one-byte code
// at every place in a run of pixels, code as the rule says.
TEST(SliceDeltas, CodingManyPixelsAtOnceEqualsThePixelByPixelRuleOverTheWholeRange) {
  // 32767 and 32768 sit at the signed limit and 65535 at the top; the rest run every 1021 from 0
  // to 65344. Each block alternates the base with every value 0..65535, which gives 131072 pixels
  // whose deltas cover every difference from the base, in both directions.
  std::vector<int> bases = {32767, 32768, 65535};
  for (int base = 0; base < 65536; base += 1021) bases.push_back(base);
  for (int32_t is_signed : {0, 1})
    for (int base : bases) {
      std::vector<int16_t> pixels;
      for (int v = 0; v < 65536; ++v) pixels.insert(pixels.end(), {u(base), u(v)});
      ASSERT_EQ(encode(is_signed, pixels), code_pixel_by_pixel(is_signed, pixels)) << is_signed << " " << base;
    }
  std::mt19937 random(23);
  // The fixed lengths lie either side of 16 and 32, with a few longer ones. Steps within ±130
  // often land exactly on the one-byte bounds 126/127 and -127/-128, and one step in eight jumps
  // anywhere. The mask keeps each value within 16 bits.
  std::uniform_int_distribution<int> any(0, 65535), near_bound(-130, 130), pick(0, 7);
  for (int32_t is_signed : {0, 1})
    for (std::size_t length : {1, 2, 16, 17, 18, 31, 33, 100, 1000}) {
      std::vector<int16_t> pixels(length);
      int v = any(random);
      for (auto& p : pixels) {
        v = pick(random) == 0 ? any(random) : v + near_bound(random);
        p = u(v & 0xFFFF);
      }
      ASSERT_EQ(encode(is_signed, pixels), code_pixel_by_pixel(is_signed, pixels)) << is_signed << " " << length;
    }
}

TEST(SliceDeltas, RefusesBlocksThatEndEarlyAndImpossibleSizes) {
  // Five pixels code as 3+1+3+1+3 = 11 bytes; the last step, 5-299 = -294, is escaped. Every
  // shorter prefix, down to no bytes at all, must be refused with -1.
  const std::vector<uint8_t> coded = encode(0, {100, 101, 300, 299, 5});
  for (std::size_t n = 0; n < coded.size(); ++n) {
    SCOPED_TRACE("prefix of " + std::to_string(n));
    decode(std::vector<uint8_t>(coded.begin(), coded.begin() + static_cast<long>(n)), 5, -1);
  }
  // Bytes past the block are not read: a block followed by others decodes alone.
  std::vector<uint8_t> longer = coded;
  longer.push_back(0x7F);
  decode(longer, 5);

  int16_t pixel = 0;
  uint8_t out[3] = {};
  // Starts at 7 so the check below shows that a refusal sets the length to 0.
  int32_t length = 7;
  const int32_t negative[2] = {-1, 4};
  // 65536 × 10923 fits in int32, but at three bytes a pixel the worst-case length is 2147549184,
  // which cannot be represented.
  const int32_t too_large[2] = {0x10000, 0x2AAB};  // 3 w h just over INT32_MAX
  EXPECT_EQ(encode_slice_deltas(negative, 0, &pixel, out, length), -1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(encode_slice_deltas(too_large, 0, &pixel, out, length), -1);
  EXPECT_EQ(decode_slice_deltas(negative, 0, out, 3, &pixel), -1);
}

}  // namespace
}  // namespace qv
