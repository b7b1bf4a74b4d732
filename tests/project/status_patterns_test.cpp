// What a header lacks for the nearest pattern a program takes, and the
// refusal line that names it in both languages.
#include "project/status_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/language/localize.h"

namespace qv {
namespace {

SysData header(const StatusPattern& first13) {
  SysData sys{};
  std::copy(first13.begin(), first13.end(), sys.status);
  return sys;
}

TEST(StatusPatterns, TheNearestPatternNamesOnlyComponentsThatCanBeAdded) {
  const StatusPattern batch[] = {kMeshPattern, kAnalysisPattern};
  const StatusPattern analysis[] = {kAnalysisPattern};
  const struct Case {
    const char* what;
    StatusPattern status;
    const char* for_batch;     // against the mesh and the analysis pattern
    const char* for_analysis;  // against the analysis pattern alone
  } cases[] = {
      {"fresh from the importer", {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ".roi .mesh .phan",
       ".roi .mesh .geom .prop .forc .cond .phan"},
      {"ready to be meshed", kMeshPattern, "", ".geom .prop .forc .cond"},
      {"ready to be analysed", kAnalysisPattern, "", ""},
      {"a model without loads", {1, 1, 1, 1, 1, 1, 2, 1, 0, 1, 0, 0, 1}, ".forc", ".forc"},
      // Both patterns could be reached: the nearer one is named.
      {"no phantom", {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, ".phan", ".geom .prop .forc .cond .phan"},
      {"with results", {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 0, 1}, "", ""},
      {"a mesh only", {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1}, "", ""},
      {"all absent", {}, ".sys .set .pai .ctm .roi .mesh .phan",
       ".sys .set .pai .ctm .roi .mesh .geom .prop .forc .cond .phan"},
  };
  for (const Case& c : cases) {
    const SysData sys = header(c.status);
    EXPECT_EQ(missing_components_of(sys, batch), c.for_batch) << c.what;
    EXPECT_EQ(missing_components_of(sys, analysis), c.for_analysis) << c.what;
  }
}

TEST(StatusPatterns, TheRefusalNamesTheMissingFilesInTheFormsLanguage) {
  constexpr std::string_view kRefused = "■■　追加できないプロジェクトです　■■";
  Localize japanese;
  Localize english;
  english.AddMessage(kRefused, "-- refused --");
  add_refusal_messages(english);
  EXPECT_EQ(refusal_text(kRefused, ".prop", japanese), std::string(kRefused) + "\n不足しているプロジェクトファイル : .prop");
  EXPECT_EQ(refusal_text(kRefused, ".prop", english), "-- refused --\nMissing project files : .prop");
  EXPECT_EQ(refusal_text(kRefused, "", english), "-- refused --");
}

}  // namespace
}  // namespace qv
