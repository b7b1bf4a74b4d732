/*
 * Checks the statistics kernels against worked cases: the value range, the mean, the mean with the
 * population standard deviation, and the index where a walk toward a target stops getting closer.
 * Each kernel writes through out pointers. The tests preset every output to -1 so that an
 * unwritten result shows up. Further cases check that counts of zero or below give zeros and index
 * 0, and that sums are kept in float.
 */
#include "kernel/numeric/statistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(Statistics, RangeMeanAndDeviation) {
  struct Case {
    std::vector<float> samples;
    float range, mean, deviation;
  };
  // Worked case {3, -1, 2}: the range is 2 - (-1)... no, 3 - (-1) = 4 and the mean is 4/3. The
  // squared deviations sum to 78/9, and 78/9 / 3 = 2.889, whose root is 1.6997.
  const Case cases[] = {
      {{3, -1, 2}, 4, 4.0f / 3, 1.6996732f},
      {{7}, 0, 7, 0},
      {{1, 2, 3, 4}, 3, 2.5f, 1.1180340f},
      {{1, 3}, 2, 2, 1},  // population form: divisor n
      {{-5, -5, -5}, 0, -5, 0},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.samples.size());
    float range = -1, mean = -1, mean2 = -1, deviation = -1;
    compute_value_range(n, c.samples.data(), &range);
    compute_mean(n, c.samples.data(), &mean);
    compute_mean_deviation(n, c.samples.data(), &mean2, &deviation);
    EXPECT_FLOAT_EQ(range, c.range) << n;
    EXPECT_FLOAT_EQ(mean, c.mean) << n;
    // The mean from compute_mean_deviation must equal compute_mean bit for bit, not just nearly.
    EXPECT_EQ(mean2, mean) << n;
    EXPECT_FLOAT_EQ(deviation, c.deviation) << n;
  }
}

TEST(Statistics, EmptyInputGivesZeros) {
  const float samples[1] = {9};
  // A negative count must behave exactly like zero.
  for (int n : {0, -3}) {
    float range = -1, mean = -1, mean2 = -1, deviation = -1;
    int index = -1;
    const float target = 9;
    compute_value_range(n, samples, &range);
    compute_mean(n, samples, &mean);
    compute_mean_deviation(n, samples, &mean2, &deviation);
    find_nearest_approach_index(n, samples, &target, &index);
    EXPECT_EQ(range, 0.0f);
    EXPECT_EQ(mean, 0.0f);
    EXPECT_EQ(mean2, 0.0f);
    EXPECT_EQ(deviation, 0.0f);
    EXPECT_EQ(index, 0);
  }
}

TEST(Statistics, MeanKeepsAFloatRunningSum) {
  // 2^24 + 1 is not a float: each added 1 is lost, as in the filters that
  // have always summed in float.
  const float samples[4] = {16777216.0f, 1, 1, 1};
  float mean = 0, mean2 = 0, deviation = 0;
  compute_mean(4, samples, &mean);
  compute_mean_deviation(4, samples, &mean2, &deviation);
  // A double sum would give 16777219 / 4 = 4194304.75. The float sum stays at 2^24, which gives
  // exactly 4194304.
  EXPECT_EQ(mean, 4194304.0f);
  EXPECT_EQ(mean2, 4194304.0f);
}

TEST(Statistics, NearestApproachStopsAtTheFirstTurn) {
  struct Case {
    std::vector<float> samples;
    float target;
    int expected;
  };
  // The walk advances only while the distance to the target strictly falls. For {-4, -2, 1, 5}
  // with target 0.5, the distances are 4.5, 2.5, 0.5 and then 4.5, so it stops at 2. For {1, 2, 3}
  // with target -1, the distance grows at once and the result is 0.
  const Case cases[] = {
      {{5, 3, 1, 2, 0}, 0, 2},  // the later 0 is never reached
      {{3, 3}, 0, 0},           // an equal distance stops the walk
      {{9}, 0, 0},
      {{-4, -2, 1, 5}, 0.5f, 2},
      {{1, 2, 3, 4}, 10, 3},  // still approaching at the end
      {{1, 2, 3}, -1, 0},
  };
  for (const Case& c : cases) {
    int index = -1;
    find_nearest_approach_index(static_cast<int>(c.samples.size()), c.samples.data(), &c.target, &index);
    EXPECT_EQ(index, c.expected) << c.samples.size() << " samples, target " << c.target;
  }
}

}  // namespace
}  // namespace qv
