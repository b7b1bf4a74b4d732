// Header magics of the project files this library reads and writes: the
// text written, NUL-padded to 8 bytes in the file. Readers compare the first
// six characters (".sys": the first three, then its version table). Files
// with two versions name both (V1, V2); restart files carry theirs after a
// leading int32.
#pragma once

namespace qv {

inline constexpr const char* kSysMagic = "SYS100";
inline constexpr const char* kSetMagic = "SET100";
inline constexpr const char* kGeomMagic = "GEO100";
inline constexpr const char* kPropMagic = "PRP100";
inline constexpr const char* kForcMagic = "FOC9.0";
inline constexpr const char* kCondMagic = "CND8.0";
inline constexpr const char* kExeMagic = "EXE100";
inline constexpr const char* kPaiMagic = "PAI5.2";
inline constexpr const char* kCtmMagic = "CTM6.2";
inline constexpr const char* kRoiMagic = "ROI6.0";
inline constexpr const char* kPhanMagic = "PHN6.2";
inline constexpr const char* kBdspMagicV1 = "BDO6.2";
inline constexpr const char* kBdspMagicV2 = "BDS8.0";
inline constexpr const char* kBstrMagicV1 = "BSO6.2";
inline constexpr const char* kBstrMagicV2 = "BST8.0";
inline constexpr const char* kRestartMagicV1 = "R1S6.2";
inline constexpr const char* kRestartMagicV2 = "R2S6.2";

}  // namespace qv
