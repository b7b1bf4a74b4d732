// Statistics over packed float samples: range, mean, mean with RMS deviation,
// and where the samples stop approaching a target. The 2-D slice filters and
// the volume filters take the range and the mean on every neighbourhood.
#pragma once

namespace qv {

// max - min of samples[n] into *out (strict comparisons, both starting at
// the first sample); 0 when n <= 0.
void compute_value_range(int n, const float* samples, float* out);

// Mean of samples[n] (a float running sum divided by n); 0 when n <= 0.
void compute_mean(int n, const float* samples, float* out);

// Mean as compute_mean and the population RMS deviation from it,
// sqrt(sum of squared differences / n) with a float running sum. Both 0
// when n <= 0.
void compute_mean_deviation(int n, const float* samples, float* mean, float* deviation);

// Walks samples[n] from the start while |sample - *target| strictly
// decreases and writes the last index of that first decreasing run (an
// equal distance stops the walk). *out is 0 when n <= 0.
void find_nearest_approach_index(int n, const float* samples, const float* target, int* out);

}  // namespace qv
