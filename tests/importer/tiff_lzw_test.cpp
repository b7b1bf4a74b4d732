#include "importer/tiff/tiff_lzw.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "importer/lzw_encoder.h"

namespace qv {
namespace {

using test::LzwBitWriter;
using test::lzw_encode;

// Decodes a whole stream into a buffer of `capacity` bytes (exactly that
// many, so that the sanitizer sees any write past it). `written` receives
// the position decode_lzw returns.
std::string decode(const std::string& stream, std::size_t capacity, std::size_t& written,
                   std::vector<uint8_t>* buffer_out = nullptr) {
  auto state = std::make_unique<LzwState>();
  init_lzw_table(*state);
  std::vector<uint8_t> buffer(capacity);
  written = decode_lzw(*state, reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), buffer.data(), 0,
                       capacity);
  if (buffer_out) *buffer_out = buffer;
  return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(written));
}

std::string random_bytes(std::size_t n, unsigned seed, int alphabet = 256) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> any(0, alphabet - 1);
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(any(random)));
  return s;
}

TEST(Lzw, DecodesWhatTheEncoderWrote) {
  struct Case {
    const char* what;
    std::string data;
  };
  const Case cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"a run (each code its own newest entry)", std::string(20000, 'a')},
      {"text", "TOBEORNOTTOBEORTOBEORNOT#TOBEORNOTTOBEORTOBEORNOT"},
      {"random bytes, several clears", random_bytes(30000, 1)},
      {"few symbols, long strings", random_bytes(60000, 2, 3)},
  };
  for (const Case& c : cases) {
    const std::string stream = lzw_encode(c.data);
    std::size_t written = 0;
    EXPECT_EQ(decode(stream, c.data.size() + 64, written), c.data) << c.what;
    EXPECT_LE(written, lzw_expansion_bound(stream.size())) << c.what;
  }
}

// The decoder's view of a stream of literals only: code k after a clear is
// read at 9 bits up to k = 254, then 10, 11, 12, and 13 bits from k = 3839
// (the code after entry 4095 was assigned); the code that would assign entry
// 5000 (k = 4743) ends the strip.
int width_of_code(int k) {
  if (k <= 254) return 9;
  if (k <= 766) return 10;
  if (k <= 1790) return 11;
  if (k <= 3838) return 12;
  return 13;
}

TEST(Lzw, WidthGrowsOneCodeEarlyUpToThirteenBitsAndTheTableEndsTheStrip) {
  LzwBitWriter w;
  w.put(kLzwClearCode, 9);
  std::string literals;
  for (int k = 1; k <= 4800; ++k) {
    const int byte = (k * 7) & 0xFF;
    literals.push_back(static_cast<char>(byte));
    w.put(static_cast<uint32_t>(byte), width_of_code(k));
  }
  w.put(kLzwEndCode, 13);
  std::size_t written = 0;
  EXPECT_EQ(decode(w.finish(), 6000, written), literals.substr(0, 4742));
}

TEST(Lzw, ClearCodeRestartsTheWidthAndTheTable) {
  LzwBitWriter w;
  w.put(kLzwClearCode, 9);
  std::string expected;
  for (int k = 1; k <= 300; ++k) {
    w.put('a' + k % 3, width_of_code(k));
    expected.push_back(static_cast<char>('a' + k % 3));
  }
  w.put(kLzwClearCode, 10);
  w.put('x', 9);
  w.put(258, 9);  // "x" and the first byte of the next string: "xx"
  w.put(259, 9);  // "xx" and its own first byte: "xxx"
  w.put(kLzwEndCode, 9);
  std::size_t written = 0;
  EXPECT_EQ(decode(w.finish(), 400, written), expected + "x" + "xx" + "xxx");
}

TEST(Lzw, CodesAboveTheLastAssignedArePassedOver) {
  LzwBitWriter w;
  w.put(kLzwClearCode, 9);
  w.put(300, 9);  // nothing assigned yet
  w.put('A', 9);
  w.put(259, 9);  // only 258 exists
  w.put(258, 9);  // "A" + its own first byte
  w.put(kLzwEndCode, 9);
  w.put('Z', 9);  // after the end: never read
  std::size_t written = 0;
  EXPECT_EQ(decode(w.finish(), 16, written), "AAA");
}

TEST(Lzw, StopsAtTheEndOfTheOutputAndLeavesTheTailZero) {
  const std::string data = std::string(3000, 'q') + random_bytes(3000, 4, 5);
  const std::string stream = lzw_encode(data);
  for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{777}, std::size_t{3001}, data.size()}) {
    std::size_t written = 0;
    EXPECT_EQ(decode(stream, capacity, written), data.substr(0, capacity)) << capacity;
    EXPECT_EQ(written, capacity);
  }
  std::vector<uint8_t> buffer;
  std::size_t written = 0;
  decode(stream, data.size() + 40, written, &buffer);
  EXPECT_EQ(written, data.size());
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + static_cast<std::ptrdiff_t>(written), buffer.end()),
            std::vector<uint8_t>(40, 0));
}

TEST(Lzw, ACutStreamGivesThePrefixItHolds) {
  const std::string data = random_bytes(5000, 6, 4);
  const std::string stream = lzw_encode(data);
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, stream.size() / 3, stream.size() - 4}) {
    std::size_t written = 0;
    const std::string got = decode(stream.substr(0, cut), data.size(), written);
    EXPECT_EQ(got, data.substr(0, got.size())) << cut;
    EXPECT_LT(got.size(), data.size()) << cut;
  }
}

TEST(Lzw, DecodingContinuesAtTheGivenPosition) {
  auto state = std::make_unique<LzwState>();
  std::vector<uint8_t> buffer(32, 0);
  std::size_t at = 0;
  for (const std::string part : {"first", "second"}) {
    const std::string stream = lzw_encode(part + part);
    init_lzw_table(*state);
    at = decode_lzw(*state, reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), buffer.data(), at,
                    buffer.size());
  }
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(at)), "firstfirstsecondsecond");
}

TEST(Lzw, ExpansionBoundHoldsForTheFastestGrowingStream) {
  // Each code names the newest entry: the k-th code writes k bytes, the most
  // any stream can.
  for (int codes : {1, 254, 255, 4742, 6000}) {
    LzwBitWriter w;
    w.put(kLzwClearCode, 9);
    std::size_t expected = 0;
    for (int k = 1; k <= codes; ++k) {
      w.put(k == 1 ? 'r' : static_cast<uint32_t>(kLzwEndCode + k - 1), width_of_code(k));
      if (k <= 4742) expected += static_cast<std::size_t>(k);
    }
    const std::string stream = w.finish();
    std::size_t written = 0;
    decode(stream, expected + 8, written);
    EXPECT_EQ(written, expected) << codes;
    EXPECT_GE(lzw_expansion_bound(stream.size()), written) << codes;
  }
  // So a file of 200 bytes never gives 20 kB.
  EXPECT_LT(lzw_expansion_bound(200), 20000u);
  EXPECT_EQ(lzw_expansion_bound(0), 0u);
}

}  // namespace
}  // namespace qv
