/*
 * Fills the in-memory records that a new project's .ctm and .pai files are written from. Each
 * record pairs a plain data struct with vectors, and for the .ctm with projection arrays, that own
 * what the struct's pointers point to. Those pointers hold only while the record lives and its
 * vectors are not resized. The .ctm data also points at the volume's voxels, so the volume must
 * outlive the write.
 */
#include "importer/stack/project_records.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "common/files/paths.h"
#include "importer/stack/volume_previews.h"
#include "platform/last_error.h"
#include "project/magics.h"

namespace qv {
namespace {

// Sizes `values` to `count` entries of k x step; false when memory runs out.
bool fill_positions(std::vector<double>& values, int32_t count, double step) {
  try {
    // A failed allocation is turned into a false result with ENOMEM in last_error, which callers
    // report as running out of memory. For example, count 3 and step 0.5 give 0, 0.5 and 1.0.
    values.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    set_last_error("out of memory", ENOMEM);
    return false;
  }
  for (int32_t k = 0; k < count; ++k) values[static_cast<std::size_t>(k)] = k * step;
  return true;
}

}  // namespace

bool make_ctm_record(StackVolume& volume, const ScanParameters& scan, CtmRecord& record) {
  CtmData& d = record.data;
  // Zeroing first leaves every field this function does not set, and the bytes past the magic, at
  // 0.
  d = CtmData{};
  std::strncpy(d.magic, kCtmMagic, sizeof d.magic);
  d.nx = volume.nx;
  d.ny = volume.ny;
  d.nz = volume.nz;
  d.pitch_x = scan.pixel_x;
  d.pitch_y = scan.pixel_y;
  if (!fill_positions(record.z_positions, volume.nz, scan.slice_distance)) return false;
  // The pointer is taken only after the vector has been sized, since resizing may move its
  // storage.
  d.z_positions = record.z_positions.data();
  // Inclusive index ranges per axis as min and max. For example, nx 512 gives 0 and 511.
  const int32_t box[6] = {0, volume.nx - 1, 0, volume.ny - 1, 0, volume.nz - 1};
  std::memcpy(d.box, box, sizeof box);
  d.is_signed = volume.is_signed;
  d.min_value = volume.range.min;
  d.max_value = volume.range.max;
  // Points at the volume's voxels without copying them.
  d.volume = volume.voxels();
  if (!make_volume_previews(volume, record.previews)) return false;
  for (int i = 0; i < 3; ++i) d.previews[i] = record.previews[i].get();
  return true;
}

PaiOutcome make_pai_record(const std::vector<std::string>& images, const ScanParameters& scan, bool median,
                           const std::string& patient_name, int32_t width, int32_t height, PaiRecord& record) {
  PaiData& d = record.data;
  d = PaiData{};
  const auto count = static_cast<int32_t>(images.size());
  // The spacings are sized with step 0 and then all set to the slice distance. The positions are k
  // x slice distance.
  if (!fill_positions(record.spacings, count, 0.0) || !fill_positions(record.positions, count, scan.slice_distance))
    return PaiOutcome::kNoMemory;
  for (double& spacing : record.spacings) spacing = scan.slice_distance;
  std::strncpy(d.magic, kPaiMagic, sizeof d.magic);
  d.info_int1 = 1;
  d.median_flag = median ? 1 : 0;
  d.slice_count = count;
  std::string first_name;
  // With no images the first name stays empty.
  if (!images.empty()) get_file_name(images.front(), first_name);
  d.info_int3 = 3;
  d.info_int6 = 3;
  // A text that cannot be converted fails the record: none is stored empty.
  const auto not_converted = [](PaiOutcome which) {
    // A conversion that failed for lack of memory is reported as kNoMemory rather than as a text
    // that could not be converted.
    return last_error_number() == ENOMEM ? PaiOutcome::kNoMemory : which;
  };
  if (!set_pai_text(d.first_image_name, first_name)) return not_converted(PaiOutcome::kImageNameNotConverted);
  if (!set_pai_text(d.patient_name, patient_name)) return not_converted(PaiOutcome::kPatientNameNotConverted);
  // The placeholders are ASCII, the same bytes in CP932: stored as they are.
  const std::pair<char*, const char*> placeholders[] = {
      {d.uid_text, "NON SOP-UID"}, {d.info_text1, "unknown"}, {d.info_text2, "000000"},
      {d.info_text3, "000000"},    {d.info_text4, "unknown"}, {d.info_text5, "    "},
      {d.info_text6, "unknown"},   {d.info_text7, "unknown"}, {d.info_text8, "unknown"},
  };
  // Copies the text without a terminator; since the data was zeroed first, the bytes after each
  // text stay 0.
  for (const auto& [field, text] : placeholders) std::memcpy(field, text, std::strlen(text));
  d.pixel_x = scan.pixel_x;
  d.pixel_y = scan.pixel_y;
  d.slice_spacings = record.spacings.data();
  d.slice_positions = record.positions.data();
  d.image_width = width;
  d.image_height = height;
  d.info_int8 = 8;
  d.info_int9 = 8;
  d.info_int10 = 7;
  d.info_real8 = 1.0;
  return PaiOutcome::kMade;
}

}  // namespace qv
