// Digests of the bytes a file holds, to tell whether a project's files still
// hold what they held when the model was noted (model_stamp.h), whatever
// their inode and time say.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qv {

// Bytes of a file that a masked digest takes as zeros.
struct ZeroedRange {
  int64_t offset = 0;
  int64_t bytes = 0;
};

// The 64-bit XXH3 digest of the bytes of the regular file `path`, read in
// large blocks so that a volume of a few GB goes at the disk's pace. A
// changed file keeps its digest by accident with odds of 2^-64. nullopt (a
// reason in last_error) when the file cannot be opened or read.
std::optional<uint64_t> content_digest(const std::string& path);

// The 64-bit FNV-1a digest of the bytes of the regular file `path`, the
// `zeroed` ranges taken as zeros: what a stamp takes of the header and the
// settings (a few kB), the same in every layout a stamp was ever written
// in. nullopt (a reason in last_error) when it cannot be opened or read.
std::optional<uint64_t> masked_digest(const std::string& path, std::span<const ZeroedRange> zeroed);

}  // namespace qv
