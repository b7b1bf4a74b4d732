/*
 * Matches a header's first 13 status values against the batch programs' patterns and names what a
 * refused project lacks. missing_components_of returns empty at the first exact fit and otherwise
 * keeps the pattern needing the fewest additions; refusal_text puts those extensions under a
 * translated label that add_refusal_messages registers.
 */
#include "project/status_patterns.h"

#include <algorithm>

#include "common/component_names.h"
#include "common/language/localize.h"

namespace qv {

bool fits_status_pattern(const SysData& sys, const StatusPattern& pattern) {
  return std::equal(pattern.begin(), pattern.end(), sys.status);
}

std::string missing_components_of(const SysData& sys, std::span<const StatusPattern> patterns) {
  std::string nearest;
  int nearest_count = 0;
  for (const StatusPattern& pattern : patterns) {
    if (fits_status_pattern(sys, pattern)) return {};
    std::string missing;
    int count = 0;
    for (int i = 0; i < kStatusPatternLength; ++i) {
      if (sys.status[i] == pattern[i]) continue;
      // Only an absent component the pattern asks for can be added.
      if (sys.status[i] != 0 || pattern[i] == 0) {
        // Reached for a present component the pattern lacks, or one in another state such as geom
        // 1 against 2; count 0 makes the test below pass this pattern over.
        count = 0;
        break;
      }
      missing += (count++ == 0 ? "" : " ") + std::string(kComponentExtensions[i]);
    }
    // On a tie the earlier pattern wins, since the comparison is strict.
    if (count > 0 && (nearest_count == 0 || count < nearest_count)) {
      nearest = std::move(missing);
      nearest_count = count;
    }
  }
  return nearest;
}

std::string refusal_text(std::string_view refused_key, const std::string& missing, const Localize& localize) {
  std::string text = localize.Translate(refused_key);
  if (!missing.empty()) text += "\n" + localize.Translate(kMissingComponentsMessage.japanese) + missing;
  return text;
}

void add_refusal_messages(Localize& localize) {
  localize.AddMessage(kMissingComponentsMessage.japanese, kMissingComponentsMessage.english);
}

}  // namespace qv
