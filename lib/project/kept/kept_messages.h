// The texts of results handed over that could not be put into their
// project and were kept beside it (kept_results.h), with their English
// twins for the message tables of the programs that keep results.
#pragma once

#include <string_view>

#include "common/language/message_pair.h"

namespace qv {

// Results handed over that could not be put into their project, kept
// beside it (kept_results.h): kept, where and why, and that they are put in
// place once the project is free; not even kept; put in place later; left,
// the project holding newer results; not put in place.
inline constexpr std::string_view kResultsKeptText =
    "解析結果をプロジェクトに置けなかったため、次のフォルダに保管しました";
inline constexpr std::string_view kKeptPlacedLaterText = "プロジェクトが空き次第、保管した結果をプロジェクトに置きます";
inline constexpr std::string_view kResultsNotKeptText = "解析結果をプロジェクトに置けず、保管もできませんでした";
inline constexpr std::string_view kKeptResultsPlacedText = "保管していた解析結果をプロジェクトに置きました";
inline constexpr std::string_view kKeptResultsOlderText =
    "プロジェクトにより新しい結果があるため、保管した解析結果はそのまま残しました";
inline constexpr std::string_view kKeptResultsNotPlacedText = "保管した解析結果をプロジェクトに置けませんでした";

// The texts above with their English twins, for the message tables of the
// programs that keep results.
inline constexpr MessagePair kKeptResultsMessages[] = {
    {kResultsKeptText, "The results could not be put into the project and were kept in this folder:"},
    {kKeptPlacedLaterText, "They are put into the project as soon as it is free."},
    {kResultsNotKeptText, "The results could not be put into the project, nor kept beside it."},
    {kKeptResultsPlacedText, "The kept results were put into the project."},
    {kKeptResultsOlderText, "The project holds newer results: the kept results were left where they are."},
    {kKeptResultsNotPlacedText, "The kept results could not be put into the project."},
};

}  // namespace qv
