// Any bytes as the note of an analysis in the batch runner's work folder,
// as a damaged disk or a hand-made file may leave it: a note is either
// refused or read as exactly what the runner writes for it, byte for byte
// (one of the earlier layout as what it writes for the same note), so that
// nothing it holds went unchecked.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "fuzz_input_file.h"
#include "jobdeck/run_note.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".qvrun");
  const std::optional<jobdeck::RunNote> note = jobdeck::read_run_note(path);
  if (!note) return 0;
  const std::string again = path + ".again";
  if (!jobdeck::write_run_note(again, *note)) std::abort();
  if (jobdeck::read_run_note(again) != note) std::abort();
  // A note of the earlier layout is written anew in the current one.
  const bool current_layout = size >= 8 && std::memcmp(data, "QVRUN02", 8) == 0;
  if (current_layout &&
      (!qv::fuzz::file_is_prefix_of_input(again, data, size) || std::filesystem::file_size(again) != size))
    std::abort();
  std::filesystem::remove(again);
  return 0;
}
