/*
 * Pins how planes become 0..255 bytes. A value is shifted by a lower bound, multiplied by a
 * single-precision factor of 255 / span, truncated toward zero and clamped to 0..255. When the
 * span is not positive, the factor is 1. The bounds can be a given range, as in
 * convert_float_to_bytes, or the plane's own extremes, as in scale_slice_to_bytes and
 * scale_float_to_bytes, which also report them. threshold_float_to_bytes marks an inclusive range
 * instead. A Python oracle repeats the float32 arithmetic so that the results must agree bit for
 * bit. Negative sides return -1.
 */
#include "kernel/image/levels/grey_levels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/python_oracle.h"

namespace qv {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(QuantiseLevel, SplitsEachValueAndTheirSum) {
  struct Case {
    double a, b;
    int level_a, level_b, level_sum;
  } cases[] = {
      {0.25, 0.0, 1, 0, 0},    {0.2499, 0.0, 0, 0, 0}, {0.5, 0.99, 2, 3, 2},  {0.75, 0.74, 3, 2, 2},
      {0.74, 0.75, 2, 3, 2},   {-3, 4, 0, 3, 2},       {0.25, 0.25, 1, 1, 1}, {0.4, 0.6, 1, 2, 2},
      {1.0, 0.5, 3, 2, 3},     {NAN, 0.3, 0, 1, 0},
  };
  // Per the table, each value gets a level in steps of 0.25: 0.25 gives 1, 0.5 gives 2 and 0.75
  // gives 3. Values are clamped to 0..3, so -3 gives 0 and 4 gives 3. The sum gets a level in
  // steps of 0.5: 0.5 + 0.99 = 1.49 gives 2, and 1.0 + 0.5 gives 3. A NaN gives level 0, and so
  // does any sum it enters.
  for (const auto& c : cases) {
    int32_t levels[2] = {-1, -1}, sum = -1;
    quantise_level(12345, &c.a, &c.b, &sum, levels);
    EXPECT_EQ(levels[0], c.level_a) << c.a;
    EXPECT_EQ(levels[1], c.level_b) << c.b;
    EXPECT_EQ(sum, c.level_sum) << c.a << " + " << c.b;
  }
}

TEST(ScaleSliceToBytes, UsesThePlanesOwnExtremesAndAFloatFactor) {
  struct Case {
    const char* name;
    int is_signed;
    std::vector<int16_t> pixels;
    int min, max;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"constant plane: factor 1", 1, {-7, -7, -7}, -7, -7, {0, 0, 0}},
      {"unsigned above 32767", 0, {int16_t(50000 - 65536), int16_t(40000 - 65536), int16_t(65535 - 65536)},
       40000, 65535, {99, 0, 255}},
      {"signed", 1, {-5, 10, 0}, -5, 10, {0, 255, 85}},
      {"the same bits unsigned", 0, {-5, 10, 0}, 0, 65531, {255, 0, 0}},
      {"a range whose maximum maps to 254", 0, {40000 - 65536, 40007 - 65536}, 40000, 40007, {0, 254}},
  };
  // Worked number for the last case: 40000..40007 has a span of 7. The float factor 255 / 7 times
  // 7 comes to just under 255, so truncation gives 254. In the signed case, the factor is 255 / 15
  // = 17, so 0 maps to (0 + 5) * 17 = 85.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes(c.pixels.size(), 77);
    int32_t min = 1, max = 1;
    ASSERT_EQ(scale_slice_to_bytes({static_cast<int32_t>(c.pixels.size()), 1}, c.is_signed, c.pixels.data(),
                                   bytes.data(), &min, &max),
              1);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(max, c.max);
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST(FloatToBytes, ScalesByARangeTruncatesAndSaturates) {
  struct Case {
    int32_t lo, hi;
    float v;
    uint8_t byte;
  } cases[] = {
      {0, 255, 127.9f, 127}, {0, 255, 300, 255},     {0, 255, -3, 0},         {0, 255, -0.5f, 0},
      {0, 255, kNaN, 0},     {0, 255, kInf, 255},    {0, 255, -kInf, 0},      {0, 255, 1e30f, 255},
      {100, 100, 105.5f, 5}, {200, 100, 250, 50},    {0, 510, 300, 150},      {-1000, 1000, 0, 127},
      {INT_MIN, INT_MAX, 0, 127},
  };
  // By the table, an empty or reversed range scales by 1: 105.5 over 100..100 gives 5, and 250
  // over 200..100 gives 50. Over -1000..1000, the value 0 gives 1000 * 0.1275 = 127.5, which
  // truncates to 127. NaN and -0.5 give 0, while infinity and 1e30 saturate at 255.
  for (const auto& c : cases) {
    const int32_t range[2] = {c.lo, c.hi};
    uint8_t byte = 77;
    ASSERT_EQ(convert_float_to_bytes({1, 1}, &c.v, range, &byte), 1);
    EXPECT_EQ(byte, c.byte) << c.v << " in " << c.lo << ".." << c.hi;
  }
}

TEST(FloatToBytes, ScalesByThePlanesOwnExtremes) {
  const std::vector<float> plane = {2.5f, -1.5f, 6.5f, kNaN, 0.5f};
  std::vector<uint8_t> bytes(plane.size(), 77);
  float min = 9, max = 9;
  // The extremes skip the NaN: -1.5..6.5 gives a factor of 31.875. So 2.5 maps to 4 * 31.875 =
  // 127.5, which truncates to 127, and 0.5 maps to 63.75, which truncates to 63. The NaN pixel
  // gets 0.
  ASSERT_EQ(scale_float_to_bytes({5, 1}, plane.data(), bytes.data(), &min, &max), 1);
  EXPECT_EQ(min, -1.5f);
  EXPECT_EQ(max, 6.5f);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{127, 0, 255, 0, 63}));

  // A spread not above 1e-10 scales by 1.
  const std::vector<float> flat = {0.0f, 1e-12f, 5e-13f};
  ASSERT_EQ(scale_float_to_bytes({3, 1}, flat.data(), bytes.data(), &min, &max), 1);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 3), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(FloatToBytes, ThresholdMarksTheInclusiveRange) {
  const std::vector<float> plane = {9.99f, 10, 15, 20, 20.01f, kNaN};
  std::vector<uint8_t> bytes(plane.size(), 77);
  const int32_t range[2] = {10, 20};
  const uint8_t value = 200;
  // Inside 10..20, both ends included, a pixel becomes the given value. Outside it, and for NaN,
  // it becomes 0. The size {3, 2} covers all six values.
  ASSERT_EQ(threshold_float_to_bytes({3, 2}, plane.data(), range, &value, bytes.data()), 1);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 200, 200, 200, 0, 0}));
}

// numpy's float32 arithmetic is the same IEEE single precision: the bytes
// must agree exactly on random planes.
TEST(GreyLevels, MatchNumpyFloat32ScalingOnRandomPlanes) {
  const ImageSizeData size{23, 19};
  const size_t n = static_cast<size_t>(size.width) * size.height;
  std::mt19937 random(5);
  std::vector<int16_t> slice(n);
  for (auto& v : slice) v = static_cast<int16_t>(random() % 3000 + (random() % 2 ? 30000 : -1500));
  std::uniform_real_distribution<float> spread(-400, 900);
  std::vector<float> floats(n);
  for (auto& v : floats) v = spread(random);
  // The oracle script reads each input from the file named in put(). It writes each expected
  // result to a file that get() reads back by the same name.
  test::PythonOracle oracle;
  oracle.put("slice", slice);
  oracle.put("floats", floats);
  ASSERT_TRUE(oracle.run(
      "f32 = np.float32\n"
      "def scaled(values, lo, span):\n"
      "  factor = f32(255) / f32(span) if span > 0 else f32(1)\n"
      "  t = np.trunc((values - f32(lo)).astype(np.float32) * factor)\n"
      "  return np.clip(t, 0, 255).astype(np.uint8)\n"
      "raw = np.fromfile('slice', np.int16)\n"
      "for signed, v in ((1, raw.astype(np.int64)), (0, raw.view(np.uint16).astype(np.int64))):\n"
      "  lo, hi = v.min(), v.max()\n"
      "  factor = f32(255) / f32(hi - lo)\n"
      "  np.trunc((v - lo).astype(np.float32) * factor).astype(np.uint8).tofile(f'slice{signed}')\n"
      "a = np.fromfile('floats', np.float32)\n"
      "for k, (lo, hi) in enumerate(((-100, 700), (0, 7), (5, 5), (-400, 900))):\n"
      "  scaled(a, lo, hi - lo).tofile(f'range{k}')\n"
      "lo, hi = a.min(), a.max()\n"
      "np.trunc((a - lo) * (f32(255) / (hi - lo))).astype(np.uint8).tofile('own')\n"));
  std::vector<uint8_t> bytes(n);
  // The slice is read once as unsigned and once as signed. The two readings have different
  // extremes, so each gets its own factor.
  for (int is_signed = 0; is_signed < 2; ++is_signed) {
    int32_t min = 0, max = 0;
    ASSERT_EQ(scale_slice_to_bytes(size, is_signed, slice.data(), bytes.data(), &min, &max), 1);
    EXPECT_EQ(bytes, oracle.get<uint8_t>("slice" + std::to_string(is_signed))) << "signed " << is_signed;
  }
  const int32_t ranges[][2] = {{-100, 700}, {0, 7}, {5, 5}, {-400, 900}};
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(convert_float_to_bytes(size, floats.data(), ranges[k], bytes.data()), 1);
    EXPECT_EQ(bytes, oracle.get<uint8_t>("range" + std::to_string(k))) << "range " << k;
  }
  float min = 0, max = 0;
  ASSERT_EQ(scale_float_to_bytes(size, floats.data(), bytes.data(), &min, &max), 1);
  EXPECT_EQ(bytes, oracle.get<uint8_t>("own"));
}

TEST(GreyLevels, BadArgumentsLeaveTheOutputsUntouched) {
  const std::vector<int16_t> slice = {1, 2};
  const std::vector<float> floats = {1, 2};
  std::vector<uint8_t> bytes = {77, 77};
  const int32_t range[2] = {0, 10};
  const uint8_t value = 1;
  int32_t min = 5, max = 5;
  float fmin = 5, fmax = 5;
  // Either side negative is refused before any pixel is touched.
  for (const ImageSizeData size : {ImageSizeData{-2, 1}, ImageSizeData{2, -1}}) {
    EXPECT_EQ(scale_slice_to_bytes(size, 1, slice.data(), bytes.data(), &min, &max), -1);
    EXPECT_EQ(convert_float_to_bytes(size, floats.data(), range, bytes.data()), -1);
    EXPECT_EQ(scale_float_to_bytes(size, floats.data(), bytes.data(), &fmin, &fmax), -1);
    EXPECT_EQ(threshold_float_to_bytes(size, floats.data(), range, &value, bytes.data()), -1);
  }
  EXPECT_EQ(threshold_float_to_bytes({2, 1}, floats.data(), range, nullptr, bytes.data()), -1);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{77, 77}));
  // A refused call resets the reported extremes to 0, even though the byte plane itself keeps its
  // old contents.
  EXPECT_EQ(min, 0);
  EXPECT_EQ(fmax, 0);
}

}  // namespace
}  // namespace qv
