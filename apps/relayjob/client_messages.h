// The texts of the remote client's form, submission and poll, as Japanese
// keys, with their English twins. The connection's own texts are in
// wire_messages.h and the outcome texts in common/end_codes.h;
// add_client_messages registers all of them for an English form.
#pragma once

#include <string_view>

#include "relayjob/wire_messages.h"

namespace qv {
class Localize;
}

namespace qv::relayjob {

namespace msg {
// Close.
inline constexpr std::string_view kDiscardScheduleQuestion =
    "現在の解析スケジュールが破棄されます。強制終了しますか？";
inline constexpr std::string_view kFinishQuestion = "終了しますか？";
inline constexpr std::string_view kClosing = "終了処理中　！！";
// Failed commands.
inline constexpr std::string_view kSendInfscheFailed = "コマンド送信に失敗しました(command_send_infsche)";
inline constexpr std::string_view kSendInfstkFailed = "コマンド送信に失敗しました(command_send_infstk)";
inline constexpr std::string_view kSendDelscheFailed = "コマンド送信に失敗しました(command_send_delsche)";
inline constexpr std::string_view kSendDelprojFailed = "コマンド送信に失敗しました(command_send_delproj)";
inline constexpr std::string_view kSendAddscheFailed = "コマンド送信に失敗しました(command_send_addsche)";
inline constexpr std::string_view kSendNowscheFailed = "コマンド送信に失敗しました(command_send_nowsche)";
// Project choice and queue.
inline constexpr std::string_view kInputName = "入力プロジェクト名 : ";
inline constexpr std::string_view kNoSysFile = "プロジェクトファイル(.sys)が存在しません";
inline constexpr std::string_view kCannotAdd = "追加できないプロジェクトです";
inline constexpr std::string_view kSysReadFailed = "プロジェクトファイル(.sys)読み込みに失敗しました";
inline constexpr std::string_view kSysOldVersion =
    "プロジェクトファイル(.sys)が最新バージョンではありません。読み込みに失敗しました";
inline constexpr std::string_view kAlreadyQueued = "同じプロジェクトが既に存在します";
inline constexpr std::string_view kProjectLoadFailed = "プロジェクトファイルを読込めませんでした";
inline constexpr std::string_view kOtherClientJob = "他クライアントのプロジェクトは中止できません";
inline constexpr std::string_view kConnected = "状態 : 接続済み";
inline constexpr std::string_view kNotConnected = "状態 : 未接続";
inline constexpr std::string_view kCanAddLine = "☆☆　プロジェクトリストに追加できます　☆☆";
inline constexpr std::string_view kCannotAddLine = "■■　追加できないプロジェクトです　■■";
// Submission and poll.
inline constexpr std::string_view kSolverInputFailed = "ソルバー入力ファイル生成に失敗しました";
inline constexpr std::string_view kProjectNameHead = "■プロジェクト名■";
inline constexpr std::string_view kProjectNotChanged = "[プロジェクト変更無し]";
inline constexpr std::string_view kProjectChanged = "[プロジェクト変更されました]";
// Followed by the folder the results that could not be put in place were
// kept in.
inline constexpr std::string_view kResultsKeptNote = "[プロジェクト変更無し・解析結果の保管先]";
// Refusals of input the client cannot use safely.
inline constexpr std::string_view kHostTooLong = "サーバーホスト名が長すぎます";
inline constexpr std::string_view kPortOutOfRange = "ポート番号は1から65535の範囲で指定してください";
inline constexpr std::string_view kResultPathRefused = "返送先のプロジェクトパスが不正なため結果を受け取りません";
inline constexpr std::string_view kPathTooLong = "パスが長すぎます";
}  // namespace msg

// Every text above with its English twin.
inline constexpr MessagePair kClientMessagePairs[] = {
    {msg::kDiscardScheduleQuestion, "Current analysis schedule is discarded. Do you kill it?"},
    {msg::kFinishQuestion, "Do you finish this program?"},
    {msg::kClosing, "Termination process in progress"},
    {msg::kSendInfscheFailed, "Command transmission failed(command_send_infsche)"},
    {msg::kSendInfstkFailed, "Command transmission failed(command_send_infstk)"},
    {msg::kSendDelscheFailed, "Command transmission failed(command_send_delsche)"},
    {msg::kSendDelprojFailed, "Command transmission failed(command_send_delproj)"},
    {msg::kSendAddscheFailed, "Command transmission failed(command_send_addsche)"},
    {msg::kSendNowscheFailed, "Command transmission failed(command_send_nowsche)"},
    {msg::kInputName, "Input project name : "},
    {msg::kNoSysFile, "The project file(.sys) is not exist."},
    {msg::kCannotAdd, "This project can not be added."},
    {msg::kSysReadFailed, "Failed to read project file(.sys)."},
    {msg::kSysOldVersion, "This project file(.sys) is not latest version. Failed to read."},
    {msg::kAlreadyQueued, "The same project already exists."},
    {msg::kProjectLoadFailed, "Failed to read project file."},
    {msg::kOtherClientJob, "Projects of other clients can not be canceled."},
    {msg::kConnected, "Status : Connected"},
    {msg::kNotConnected, "Status : Not connected"},
    {msg::kCanAddLine, "++ You can add this project to list ++"},
    {msg::kCannotAddLine, "-- This project can not be added --"},
    {msg::kSolverInputFailed, "Failed to generate solver input file."},
    {msg::kProjectNameHead, "* Project name *"},
    {msg::kProjectNotChanged, "[Project not changed]"},
    {msg::kProjectChanged, "[Project changed]"},
    {msg::kResultsKeptNote, "[Project not changed; results kept in]"},
    {msg::kHostTooLong, "The server host name is too long."},
    {msg::kPortOutOfRange, "Specify a port number from 1 to 65535."},
    {msg::kResultPathRefused, "Results are not received: the project path is not acceptable."},
    {msg::kPathTooLong, "The path is too long."},
};

// Registers the English twins of the client's texts, the connection's texts,
// the remote outcome texts, the refusal's second line, the texts of a
// project's settle and of kept results, and the system's reasons.
void add_client_messages(Localize& localize);

}  // namespace qv::relayjob
