// The bytes of a file group's journal (platform/files/file_group.h), for
// tests that lay out what an interrupted commit or a damaged disk leaves.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// A journal naming `entries`: each the target, the staged name ("" for a
// file to delete) and the name the old file is kept under ("" for none).
inline std::string group_journal_bytes(const std::vector<std::array<std::string, 3>>& entries) {
  const auto i32 = [](std::size_t v) {
    const auto n = static_cast<uint32_t>(v);
    return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 24)};
  };
  std::string bytes = std::string("QVGROUP1") + i32(entries.size());
  for (const auto& entry : entries)
    for (const std::string& name : entry) bytes += i32(name.size()) + name;
  return bytes;
}

}  // namespace qv::test
