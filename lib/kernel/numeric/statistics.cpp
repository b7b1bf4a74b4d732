/*
 * Each routine reads samples[n] with a float running sum or strict comparisons. On n <= 0 it
 * writes zeros and returns before touching the samples, which also keeps mean_of from dividing by
 * zero.
 */
#include "kernel/numeric/statistics.h"

#include <cmath>

namespace qv {
namespace {

// The float running sum divided by n; callers ensure n > 0.
float mean_of(int n, const float* samples) {
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) sum += samples[k];
  return sum / static_cast<float>(n);
}

}  // namespace

void compute_value_range(int n, const float* samples, float* out) {
  *out = 0.0f;
  if (n <= 0) return;
  float low = samples[0];
  float high = samples[0];
  for (int k = 1; k < n; ++k) {
    if (samples[k] < low) low = samples[k];
    if (samples[k] > high) high = samples[k];
  }
  *out = static_cast<float>(std::fabs(double{high} - double{low}));
}

void compute_mean(int n, const float* samples, float* out) { *out = n <= 0 ? 0.0f : mean_of(n, samples); }

void compute_mean_deviation(int n, const float* samples, float* mean, float* deviation) {
  *mean = 0.0f;
  *deviation = 0.0f;
  if (n <= 0) return;
  const float m = mean_of(n, samples);
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) {
    // Each difference is squared in double and rounded once to float, while the running sum itself
    // stays float.
    const double difference = double{samples[k]} - double{m};
    sum += static_cast<float>(difference * difference);
  }
  *mean = m;
  *deviation = std::sqrt(sum / static_cast<float>(n));
}

void find_nearest_approach_index(int n, const float* samples, const float* target, int* out) {
  *out = 0;
  if (n <= 0) return;
  const double goal = *target;
  double best = std::fabs(double{samples[0]} - goal);
  for (int k = 1; k < n; ++k) {
    const double distance = std::fabs(double{samples[k]} - goal);
    // Samples {5, 3, 1, 2} with target 0 give distances 5, 3, 1, 2, so the walk stops at the 2
    // with *out at 2; an equal distance also stops it.
    if (!(distance < best)) return;
    *out = k;
    best = distance;
  }
}

}  // namespace qv
