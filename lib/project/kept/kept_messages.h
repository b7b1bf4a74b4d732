// The texts of results handed over that could not be put into their
// project and were kept beside it (kept_results.h), with their English
// twins for the message tables of the programs that keep results.
#pragma once

#include <string_view>

#include "common/language/message_pair.h"

namespace qv {

// Results handed over that could not be put into their project, kept
// beside it (kept_results.h): kept, where and why, and when they are put in
// place: once the project is free (another program writes it), or at the
// program's next look (the system refused a step); not even kept; put in
// place later; left, the project holding newer results; not put in place.
inline constexpr std::string_view kResultsKeptText =
    "解析結果をプロジェクトに置けなかったため、次のフォルダに保管しました";
inline constexpr std::string_view kKeptPlacedLaterText = "プロジェクトが空き次第、保管した結果をプロジェクトに置きます";
inline constexpr std::string_view kKeptPlacedAtNextLookText =
    "保管した結果は、プログラムが次に確かめるとき(実行中の定期の確認、または次の起動時)にプロジェクトに置きます";
inline constexpr std::string_view kResultsNotKeptText = "解析結果をプロジェクトに置けず、保管もできませんでした";
inline constexpr std::string_view kKeptResultsPlacedText = "保管していた解析結果をプロジェクトに置きました";
inline constexpr std::string_view kKeptResultsOlderText =
    "プロジェクトにより新しい結果があるため、保管した解析結果はそのまま残しました";
inline constexpr std::string_view kKeptResultsNotPlacedText = "保管した解析結果をプロジェクトに置けませんでした";
// Results whose project became another model after the job began (after
// a submission, after the start of a run): kept at once.
inline constexpr std::string_view kChangedAfterSubmissionText =
    "解析の依頼後にプロジェクトが変更されたため、解析結果を次のフォルダに保管しました";
inline constexpr std::string_view kChangedAfterAnalysisText =
    "解析の開始後にプロジェクトが変更されたため、解析結果を次のフォルダに保管しました";
// Kept results left by a look: the project is another model than the one
// they were computed from, or whether it is cannot be told.
inline constexpr std::string_view kKeptModelChangedText =
    "プロジェクトが解析したときのモデルから変更されているため、保管した解析結果はそのまま残しました";
inline constexpr std::string_view kKeptModelUnknownText =
    "プロジェクトが解析したときのモデルと同じであることを確かめられないため、保管した解析結果はそのまま残しました";
// What the user does with a folder of results left to them.
inline constexpr std::string_view kKeptFolderIsYoursText =
    "このフォルダは以前の解析の結果です。不要なら削除し、必要ならプロジェクトに手で写してください";
// Results that came whole but could not be kept: left in a folder as they are.
inline constexpr std::string_view kResultsLeftInText = "受け取った解析結果を次のフォルダにそのまま残しました";
// A kept file that is there but not as it was kept.
inline constexpr std::string_view kKeptFileChangedText = "保管したときとファイルが異なります";
// A download of results that broke off, or whose maker was stopped, before
// its last byte: what came is left to the user, for it cannot go in.
inline constexpr std::string_view kDownloadCutShortText = "このプロジェクトの解析結果の受信が途中で切れました";
inline constexpr std::string_view kResultsIncompleteText =
    "このフォルダの結果は途中までのため、プロジェクトには置けません。不要になったら削除してください";

// The texts above with their English twins, for the message tables of the
// programs that keep results.
inline constexpr MessagePair kKeptResultsMessages[] = {
    {kResultsKeptText, "The results could not be put into the project and were kept in this folder:"},
    {kKeptPlacedLaterText, "They are put into the project as soon as it is free."},
    {kKeptPlacedAtNextLookText,
     "They are put into the project the next time the program looks at it (its regular look while it runs, or its "
     "next start)."},
    {kResultsNotKeptText, "The results could not be put into the project, nor kept beside it."},
    {kKeptResultsPlacedText, "The kept results were put into the project."},
    {kKeptResultsOlderText, "The project holds newer results: the kept results were left where they are."},
    {kKeptResultsNotPlacedText, "The kept results could not be put into the project."},
    {kChangedAfterSubmissionText, "The project changed after it was submitted: the results were kept in this folder:"},
    {kChangedAfterAnalysisText, "The project changed after its analysis began: the results were kept in this folder:"},
    {kKeptModelChangedText,
     "The project is no longer the model these results were computed from: the kept results were left where they "
     "are."},
    {kKeptModelUnknownText,
     "The project cannot be confirmed to be the model these results were computed from: the kept results were "
     "left where they are."},
    {kKeptFolderIsYoursText,
     "This folder holds the results of an earlier analysis and is left to you: delete it, or copy the results "
     "into the project by hand."},
    {kResultsLeftInText, "The results received were left as they are in this folder:"},
    {kKeptFileChangedText, "The file is not as it was kept."},
    {kDownloadCutShortText, "The download of this project's results was cut short:"},
    {kResultsIncompleteText,
     "The results in this folder are incomplete and cannot go into the project: delete the folder once you no "
     "longer need it."},
};

}  // namespace qv
