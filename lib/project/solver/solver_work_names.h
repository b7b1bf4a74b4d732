// Names of the files in the solver's work folder: those the solver and its
// converter write (all beginning with "EXEC."), and those the work-folder
// tidy gives the wanted outputs before a runner moves them into a project.
// Names are matched on disk without regard to case (resolve_in_folder).
#pragma once

#include <string_view>

namespace qv {

// Base name of the work files.
inline constexpr std::string_view kWorkBaseName = "qv_tmp";

// Written by the solver (and the converter, "EXEC.INP").
inline constexpr std::string_view kSolverBdspName = "EXEC.Bdsp";
inline constexpr std::string_view kSolverBstrName = "EXEC.Bstr";
inline constexpr std::string_view kSolverAdspName = "EXEC.Adsp";
inline constexpr std::string_view kSolverAstrName = "EXEC.Astr";
inline constexpr std::string_view kSolverRestartOutName = "EXEC.RST2";
inline constexpr std::string_view kSolverSolName = "EXEC.SOL";
inline constexpr std::string_view kSolverShlName = "EXEC.SHL";
inline constexpr std::string_view kSolverLogName = "EXEC.LOG";
inline constexpr std::string_view kSolverListingName = "EXEC.PRN";
inline constexpr std::string_view kConvertedInputName = "EXEC.INP";
inline constexpr std::string_view kKeptInputName = "EXEC.ORG";

// The outputs under the work base name, as the tidy leaves them.
inline constexpr std::string_view kWorkBdspName = "qv_tmp.Bdsp";
inline constexpr std::string_view kWorkBstrName = "qv_tmp.Bstr";
inline constexpr std::string_view kWorkAdspName = "qv_tmp.Adsp";
inline constexpr std::string_view kWorkAstrName = "qv_tmp.Astr";
inline constexpr std::string_view kWorkRstName = "qv_tmp.rst";
inline constexpr std::string_view kWorkSolName = "qv_tmp.sol";
inline constexpr std::string_view kWorkShlName = "qv_tmp.shl";
inline constexpr std::string_view kWorkLogName = "qv_tmp.log";

// The solver's log and listing as kept in the work folder.
inline constexpr std::string_view kSolverLogKeptName = "solver.log";
inline constexpr std::string_view kSolverLogKeptInputName = "solver.log2";
inline constexpr std::string_view kSolverListingKeptName = "solver.lst";

}  // namespace qv
