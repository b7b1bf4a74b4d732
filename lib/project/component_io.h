// Opening and replacing project component files. Another program of the suite
// may have written a component under another case ("X.SET" for "x.set"), so
// both directions go through resolve_path: a file is read under the spelling
// it has on disk and rewritten under that same name, so that a project never
// ends up with two files of one kind.
#pragma once

#include <string>

#include "platform/files/atomic_file.h"
#include "platform/files/binary_io.h"
#include "platform/files/files.h"

namespace qv {

// Replaces the component at `path` atomically with what `fill` writes
// through a BinaryWriter. Result: 1 written; 0 the new file cannot be
// created; -1 a write failed. On 0 and -1 the old file is left as it was and
// no temporary file remains.
template <typename Fill>
int write_component_file(const std::string& path, Fill&& fill) {
  return write_file_atomically(resolve_path(path), [&](std::FILE* stream) {
    BinaryWriter writer(stream);
    fill(writer);
    return writer.ok();
  });
}

}  // namespace qv
