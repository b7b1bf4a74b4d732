// What a build passed over, told once the project is in place: one box
// with how many images and reasons and what their slices hold, and the list
// of the images with their reasons, which opens from the box and is written
// beside the project in a file of its own, so that it outlives the box.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "importer/stack/stack_volume.h"

namespace qv {

class Dialogs;
class Localize;

// The value that the slice `index` of `volume` holds at its first voxel, read
// as the volume reads: a passed-over image's slice holds it throughout.
int32_t slice_value(const StackVolume& volume, int index);

// Writes `text` beside the project `sys_path` in a new file named after the
// project and `time` ("cube_passed_over_20240131_090500.txt"), numbered
// where something has that name ("..._2.txt"): never over anything. True
// when it was written; `path` receives its path, or the last one tried
// (the system's reason in last_error).
bool write_passed_over_list(const std::string& sys_path, const std::string& text, const std::tm& time,
                            std::string& path);

// Tells, in one box of `dialogs` in the language of `localize`, which images
// of `paths` a build of the project `sys_path` passed over: the summary
// (passed_over_summary) and the file the list went to, or why it could not
// be written; the list (passed_over_list) opens from the box. The file
// holds the summary and the list. Nothing when no image was passed over.
void tell_passed_over(Dialogs& dialogs, const Localize& localize, const std::string& sys_path,
                      const std::vector<std::string>& paths, std::span<const PassedOverImage> passed_over,
                      int32_t slice_value, const std::tm& time);

}  // namespace qv
