// The outside programs that the batch runner starts as children, by the
// file names they have in the program folder (the ICEM CFD batch program in
// its own installation folder). Defined here once for the runner and the
// stand-ins that tests use in their place.
#pragma once

#include <array>
#include <string_view>

namespace qv {

inline constexpr std::string_view kMesherProgram = "gridcast";      // the suite's own mesher
inline constexpr std::string_view kConverterProgram = "jobprep";    // solver-input converter
inline constexpr std::string_view kSolver1Program = "femcalc";      // first-generation solver
inline constexpr std::string_view kSolver2Program = "femcalc2";     // second-generation solver
inline constexpr std::string_view kIcemBatchProgram = "med_batch";  // ANSYS ICEM CFD batch mesher

inline constexpr std::array<std::string_view, 5> kOutsidePrograms = {
    kMesherProgram, kConverterProgram, kSolver1Program, kSolver2Program, kIcemBatchProgram};

}  // namespace qv
