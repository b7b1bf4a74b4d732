// The three maximum-intensity projections of a build's volume that its
// ".ctm" stores.
#pragma once

#include <cstdint>
#include <memory>

#include "importer/stack/stack_volume.h"

namespace qv {

// Projects the whole volume along x (ny x nz), y (nx x nz) and z (nx x ny),
// comparing by the volume's is_signed, into previews[0], [1] and [2], in one
// pass over the volume. False when a projection's plane cannot be had: the
// box is the whole of a volume that a build never leaves empty, so nothing
// but memory can fail them.
bool make_volume_previews(const StackVolume& volume, std::unique_ptr<int16_t[]> (&previews)[3]);

}  // namespace qv
