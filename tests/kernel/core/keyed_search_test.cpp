/*
 * Tests searches over sorted arrays. find_int_key searches single ints, while find_int_triple and
 * find_first_int_triple search flat rows of three ints. locate_float_key returns an index near a
 * float, and find_float_interval and its double form return the interval holding a value along
 * with the fraction within it. Table cases pin exact answers, and seeded random runs are compared
 * with std::binary_search and std::lower_bound. The last tests feed bad sizes, NaN, equal
 * neighbours and unordered coordinates, which must give -1 or stay inside bounds.
 */
#include "kernel/core/keyed_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace qv {
namespace {

TEST(KeyedSearch, FindIntKeyTestsTheEndsThenBisects) {
  const std::vector<int32_t> keys{1, 3, 3, 3, 9};
  struct Case {
    int32_t key;
    int want;
  } cases[] = {{3, 2}, {2, -1}, {9, 4}, {1, 0}, {0, -1}, {10, -1}, {4, -1}};
  for (const auto& c : cases) EXPECT_EQ(find_int_key(c.key, keys.data(), 5), c.want) << c.key;
}

TEST(KeyedSearch, FindIntKeyFindsEveryPresentKey) {
  // The fixed seed makes every run draw the same arrays.
  std::mt19937 rng(21);
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(rng() % 100);
    std::vector<int32_t> keys(n);
    for (auto& k : keys) k = static_cast<int32_t>(rng() % 60);
    std::sort(keys.begin(), keys.end());
    // Keys are drawn from 0..59, so probing -1 and 61 also tests both ends.
    for (int32_t key = -1; key <= 61; ++key) {
      const int got = find_int_key(key, keys.data(), n);
      if (std::binary_search(keys.begin(), keys.end(), key)) {
        ASSERT_GE(got, 0);
        // With duplicate keys, any matching index is accepted.
        ASSERT_EQ(keys[got], key);
      } else {
        ASSERT_EQ(got, -1);
      }
    }
  }
}

TEST(KeyedSearch, TripleSearchesFindAnyAndTheFirst) {
  // Six sorted rows: (0,0,1), (0,2,0), (1,1,1), then (4,0,0) three times.
  const std::vector<int32_t> triples{0, 0, 1, 0, 2, 0, 1, 1, 1, 4, 0, 0, 4, 0, 0, 4, 0, 0};
  const int n = 6;
  const int32_t last[3] = {4, 0, 0};
  // find_int_triple may return any of rows 3 to 5, while find_first_int_triple must return 3.
  const int any = find_int_triple(last, triples.data(), n);
  EXPECT_GE(any, 3);
  EXPECT_EQ(find_first_int_triple(last, triples.data(), n), 3);
  struct Case {
    int32_t key[3];
    int want;
  } cases[] = {{{0, 0, 1}, 0}, {{0, 2, 0}, 1}, {{1, 1, 1}, 2}, {{0, 0, 0}, -1}, {{1, 1, 2}, -1}, {{5, 0, 0}, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(find_int_triple(c.key, triples.data(), n), c.want);
    EXPECT_EQ(find_first_int_triple(c.key, triples.data(), n), c.want);
  }
}

TEST(KeyedSearch, FirstTripleMatchesLowerBoundOnRandomRuns) {
  std::mt19937 rng(22);
  using T = std::array<int32_t, 3>;
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(rng() % 50);
    std::vector<T> rows(n);
    // The small value ranges force many duplicate rows, which is what the first-match search must
    // handle.
    for (auto& r : rows) r = {int32_t(rng() % 3), int32_t(rng() % 2), int32_t(rng() % 2)};
    std::sort(rows.begin(), rows.end());
    std::vector<int32_t> flat;
    for (auto& r : rows) flat.insert(flat.end(), r.begin(), r.end());
    // rng() % 3 never yields 3, so a = 3 probes keys past every row.
    for (int32_t a = 0; a < 4; ++a) {
      for (int32_t b = 0; b < 2; ++b) {
        const T key{a, b, 1};
        auto it = std::lower_bound(rows.begin(), rows.end(), key);
        // The expected answer is lower_bound's index when it holds the key, and -1 otherwise.
        const int want = (it != rows.end() && *it == key) ? int(it - rows.begin()) : -1;
        ASSERT_EQ(find_first_int_triple(key.data(), flat.data(), n), want);
      }
    }
  }
}

TEST(KeyedSearch, LocateFloatKeyStaysNextToTheValue) {
  const std::vector<float> keys{0, 1, 2, 3, 4, 5, 6};
  const int n = 7;
  float below = -1, above = 9, on_first = 0, inside = 2.5f, exact = 4;
  EXPECT_EQ(locate_float_key(&below, keys.data(), n), 0);
  EXPECT_EQ(locate_float_key(&on_first, keys.data(), n), 0);
  // Values below the keys are clamped to 0 and values above to n - 1.
  EXPECT_EQ(locate_float_key(&above, keys.data(), n), n - 1);
  // The last index probed: near the value's place, not always its floor.
  EXPECT_EQ(locate_float_key(&inside, keys.data(), n), 1);
  // Even exact keys need not return their own index: 4 gives 5 and 2 gives 1.
  EXPECT_EQ(locate_float_key(&exact, keys.data(), n), 5);
  float two = 2;
  EXPECT_EQ(locate_float_key(&two, keys.data(), n), 1);
}

TEST(KeyedSearch, FloatIntervalFixtures) {
  const std::vector<float> c{0, 1, 2, 3};
  struct Case {
    float value;
    int n;
    int want;
    float t;
  } cases[] = {{2.5f, 4, 2, 0.5f}, {0, 4, 0, 0}, {3, 4, 2, 1}, {3.5f, 4, -1, 0}, {-0.1f, 4, -1, 0},
               {0.5f, 1, -1, 0},   {NAN, 4, -1, 0}, {1, 4, 1, 0}};
  for (const auto& k : cases) {
    float t = 99;
    EXPECT_EQ(find_float_interval(&k.value, c.data(), k.n, &t), k.want) << k.value;
    EXPECT_FLOAT_EQ(t, k.t) << k.value;
  }
  const std::vector<double> cd{0, 1, 2, 3};
  double value = 2.25, t = 99;
  // 2.25 lies in [2, 3], a quarter of the way along.
  EXPECT_EQ(find_float_interval_d(&value, cd.data(), 4, &t), 2);
  EXPECT_DOUBLE_EQ(t, 0.25);
}

TEST(KeyedSearch, FloatIntervalOnUnevenGridsBracketsTheValue) {
  std::mt19937 rng(23);
  for (int round = 0; round < 100; ++round) {
    const int n = 2 + static_cast<int>(rng() % 40);
    std::vector<double> c(n);
    double x = -5;
    // The grid rises strictly, with each step between 0.01 and 1.99.
    for (auto& v : c) v = (x += 0.01 + (rng() % 100) / 50.0);
    for (int probe = 0; probe < 50; ++probe) {
      // The value is one of 1001 evenly spaced points across the span, clamped so rounding can
      // never push it past the last point.
      const double value = std::min(c[0] + (c[n - 1] - c[0]) * (rng() % 1001) / 1000.0, c[n - 1]);
      double t = -1;
      const int i = find_float_interval_d(&value, c.data(), n, &t);
      ASSERT_GE(i, 0);
      ASSERT_LE(i, n - 2);
      ASSERT_LE(c[i], value);
      ASSERT_LE(value, c[i + 1]);
      // t must rebuild the value by linear interpolation within the interval.
      ASSERT_NEAR(c[i] + t * (c[i + 1] - c[i]), value, 1e-12);
    }
  }
}

TEST(KeyedSearch, BadArraysAnswerMinusOneWithoutReadingOutside) {
  const std::vector<int32_t> ints{1, 2};
  const int32_t triple[3] = {1, 2, 3};
  float v = 1;
  float t = 5;
  // Zero and negative counts give -1 without reading the array.
  EXPECT_EQ(find_int_key(1, ints.data(), 0), -1);
  EXPECT_EQ(find_int_key(1, ints.data(), -4), -1);
  EXPECT_EQ(find_int_triple(triple, triple, 0), -1);
  EXPECT_EQ(find_first_int_triple(triple, triple, -1), -1);
  EXPECT_EQ(locate_float_key(&v, nullptr, 0), -1);

  // NaN or equal neighbours around the value: no fraction from them.
  struct Case {
    std::vector<float> c;
    float value;
  } cases[] = {{{0, NAN, NAN, NAN, 4}, 2}, {{0, 2, 2, 2, 4}, 2}, {{0, 0}, 0}, {{NAN, 1}, 0.5f}};
  for (const auto& k : cases) {
    t = 5;
    EXPECT_EQ(find_float_interval(&k.value, k.c.data(), int(k.c.size()), &t), -1) << k.value;
    // On every such failure the fraction is set to exactly 0.
    EXPECT_EQ(t, 0.0f);
  }
}

TEST(KeyedSearch, FloatIntervalOverUnorderedCoordinatesStaysInBounds) {
  // Whatever the order inside the ends, the search ends and any interval it
  // gives holds the value.
  std::mt19937 rng(24);
  for (int round = 0; round < 500; ++round) {
    const int n = 2 + static_cast<int>(rng() % 12);
    std::vector<float> c(n);
    for (auto& v : c) v = static_cast<float>(rng() % 10);
    // Coordinates are integers 0..9 in any order, and the value is a half-integer, so it never
    // equals a coordinate.
    const float value = static_cast<float>(rng() % 10) + 0.5f;
    float t = 0;
    const int i = find_float_interval(&value, c.data(), n, &t);
    // -1 is allowed here; only the intervals actually returned are checked.
    if (i < 0) continue;
    ASSERT_LE(i, n - 2);
    ASSERT_LE(c[i], value);
    ASSERT_LE(value, c[i + 1]);
    ASSERT_GE(t, 0.0f);
    ASSERT_LE(t, 1.0f);
  }
}

}  // namespace
}  // namespace qv
