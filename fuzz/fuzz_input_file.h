// The component readers take a path: a fuzz input is written to a file of
// this process's own in the temporary folder and read from there.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qv::fuzz {

// The path of this process's input file with the given extension, holding
// `size` bytes of `data`.
inline std::string write_input_file(const uint8_t* data, size_t size, const std::string& extension) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("qv_fuzz_" + std::to_string(::getpid()) + extension))
                               .string();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
  return path;
}

// True when the file at `path` holds a prefix of the `size` bytes of `data`:
// what a reader that stops after its last field wrote back.
inline bool file_is_prefix_of_input(const std::string& path, const uint8_t* data, size_t size) {
  std::ifstream in(path, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), {}};
  return written.size() <= size && std::memcmp(written.data(), data, written.size()) == 0;
}

}  // namespace qv::fuzz
