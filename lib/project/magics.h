// Header magics of the project files this library reads and writes: the
// text written, NUL-padded to 8 bytes in the file. Readers compare the first
// six characters (".sys": the first three, then its version table).
#pragma once

namespace qv {

inline constexpr const char* kSysMagic = "SYS100";
inline constexpr const char* kSetMagic = "SET100";
inline constexpr const char* kGeomMagic = "GEO100";

}  // namespace qv
