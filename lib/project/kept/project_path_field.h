// A project's path as the files that follow handed-over results write it
// (the watch list, the notes of submissions and runs): an int32 byte count
// and the bytes. Read as outside input: only an absolute path of 1 to 511
// bytes without a NUL passes.
#pragma once

#include <string>

namespace qv {

class BinaryReader;
class BinaryWriter;

void write_project_path(BinaryWriter& out, const std::string& path);
// False when the count is out of range, the bytes are not all there or
// they are no absolute path.
bool read_project_path(BinaryReader& in, std::string& path);

}  // namespace qv
