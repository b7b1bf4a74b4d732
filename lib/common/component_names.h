// Extensions of a project's component files. A project is named by its
// ".sys" path; each component lies beside it under the same name with its own
// extension (replace_extension). Defined here once for every program.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qv {

inline constexpr std::string_view kExtSys = ".sys";
inline constexpr std::string_view kExtSet = ".set";
inline constexpr std::string_view kExtPai = ".pai";
inline constexpr std::string_view kExtCtm = ".ctm";
inline constexpr std::string_view kExtRoi = ".roi";
inline constexpr std::string_view kExtMesh = ".mesh";
inline constexpr std::string_view kExtGeom = ".geom";
inline constexpr std::string_view kExtProp = ".prop";
inline constexpr std::string_view kExtForc = ".forc";
inline constexpr std::string_view kExtCond = ".cond";
inline constexpr std::string_view kExtBdsp = ".Bdsp";
inline constexpr std::string_view kExtBstr = ".Bstr";
inline constexpr std::string_view kExtPhan = ".phan";
inline constexpr std::string_view kExtLog = ".log";
inline constexpr std::string_view kExtRst = ".rst";
// Files that travel with the restart file and the results.
inline constexpr std::string_view kExtSol = ".sol";
inline constexpr std::string_view kExtShl = ".shl";
inline constexpr std::string_view kExtAstr = ".Astr";
inline constexpr std::string_view kExtAdsp = ".Adsp";

// The components in the order of the project header's component-status values.
inline constexpr int kComponentCount = 15;
inline constexpr std::array<std::string_view, kComponentCount> kComponentExtensions = {
    kExtSys,  kExtSet,  kExtPai,  kExtCtm,  kExtRoi,  kExtMesh, kExtGeom, kExtProp,
    kExtForc, kExtCond, kExtBdsp, kExtBstr, kExtPhan, kExtLog,  kExtRst};

// One flag a component, in the order above; nonzero selects the component.
using ComponentMask = std::array<int32_t, kComponentCount>;

}  // namespace qv
