// The records of a new project's ".ctm" and ".pai", filled from a build's
// volume and options.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "importer/stack/stack_volume.h"
#include "project/image/ctm_file.h"
#include "project/image/pai_file.h"

namespace qv {

// The scan parameters of a build.
struct ScanParameters {
  double pixel_x = 0.1;
  double pixel_y = 0.1;
  double slice_distance = 0.1;
};

// The owner of a CT volume record and its arrays: the volume stays the
// build's, z positions and projections belong to the record.
struct CtmRecord {
  CtmData data{};
  std::vector<double> z_positions;
  std::unique_ptr<int16_t[]> previews[3];
};

// Fills `record` for `volume` (a volume read_stack_volume read): magic
// "CTM6.2", the size, the pixel sizes, z position k x slice distance, the
// whole volume as the box, is_signed and the range, and the
// maximum-intensity projections along x, y and z over the whole volume.
// False when memory for the positions or a projection cannot be had.
[[nodiscard]] bool make_ctm_record(StackVolume& volume, const ScanParameters& scan, CtmRecord& record);

// The owner of an acquisition record and its two arrays.
struct PaiRecord {
  PaiData data{};
  std::vector<double> spacings, positions;
};

enum class PaiOutcome { kMade, kNoMemory, kImageNameNotConverted, kPatientNameNotConverted };

// Fills `record` with the importer's values: the median flag, N slices,
// the file name of the first image (without folder), the patient name
// (both stored as CP932, cut at a character boundary), the pixel sizes,
// N spacings of the slice distance, positions k x slice distance, the
// common size and the fixed placeholders. kNoMemory when memory runs out;
// for a text that cannot be converted (set_pai_text), which one, with the
// converter's error number in last_error_number().
PaiOutcome make_pai_record(const std::vector<std::string>& images, const ScanParameters& scan, bool median,
                           const std::string& patient_name, int32_t width, int32_t height, PaiRecord& record);

}  // namespace qv
