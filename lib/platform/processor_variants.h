// Functions built in a wider variant for processors that have one (AVX2)
// beside the portable one, chosen as the program loads. Sanitized builds
// have the portable one only: the choice runs before a sanitizer starts,
// which ThreadSanitizer does not survive.
#pragma once

#ifdef QV_SANITIZED
#define QV_PROCESSOR_VARIANTS
#else
#define QV_PROCESSOR_VARIANTS __attribute__((target_clones("avx2", "default")))
#endif
