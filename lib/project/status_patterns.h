// The component-status patterns under which the batch programs take a
// project, and what a project header lacks for the nearest of them: the
// line under a refused project that names the missing files.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/language/message_pair.h"
#include "project/sys_file.h"

namespace qv {

class Localize;

// The first 13 component-status values of a header (".sys" to ".phan").
inline constexpr int kStatusPatternLength = 13;
using StatusPattern = std::array<int32_t, kStatusPatternLength>;

// Surfaces and regions made, no model yet: ready to be meshed.
inline constexpr StatusPattern kMeshPattern = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1};
// A finished model without results: ready to be analysed.
inline constexpr StatusPattern kAnalysisPattern = {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 0, 0, 1};

// True when the header's first 13 status values are `pattern`.
bool fits_status_pattern(const SysData& sys, const StatusPattern& pattern);

// The components that the header lacks for the pattern of `patterns` it
// comes nearest (fewest missing), when lacking them is all that keeps it
// from that pattern: their extensions in header order, blank-separated
// (".roi .mesh .phan" for a project built from images, against the mesh
// pattern). Empty when it fits one or differs otherwise (results present,
// a component in another state).
std::string missing_components_of(const SysData& sys, std::span<const StatusPattern> patterns);

// The second line's label, followed by the extensions.
inline constexpr MessagePair kMissingComponentsMessage = {"不足しているプロジェクトファイル : ",
                                                          "Missing project files : "};

// The refusal under a chosen project: the translation of `refused_key`,
// and when components are missing a second line that names them.
std::string refusal_text(std::string_view refused_key, const std::string& missing, const Localize& localize);

// Registers the English twin of the second line's label.
void add_refusal_messages(Localize& localize);

}  // namespace qv
