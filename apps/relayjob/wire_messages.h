// The texts the connection shows, as Japanese keys, and their English twins
// for the form to register when the language is English. An error number is
// appended after translation where a text says so.
#pragma once

#include <string_view>

#include "common/language/message_pair.h"

namespace qv::relayjob {

namespace msg {
// The pair table below names these same constants, so changing a key's text keeps it paired with
// its English twin.
inline constexpr std::string_view kConnectFailed = "サーバー接続に失敗しました";  // + "(socket=%d)"
inline constexpr std::string_view kConnectLookup = "サーバー接続に失敗しました(ホスト名取得)";
inline constexpr std::string_view kConnectConnect = "サーバー接続に失敗しました(connect)";
// This key and its English twin both leave the parenthesis open; the appended "=%d)" closes it.
inline constexpr std::string_view kConnectOwnAddress = "サーバー接続に失敗しました(自ホスト名取得";  // + "=%d)"
inline constexpr std::string_view kListReceiveFailed = "Error! : 情報受信に失敗しました";
inline constexpr std::string_view kNoSchedule = "現在、解析スケジュールはありません";
inline constexpr std::string_view kState = "状態";
// Its text begins with kState's text in both languages.
inline constexpr std::string_view kStateRunning = "状態 : 解析処理中";
inline constexpr std::string_view kNoFinished = "現在、解析済みプロジェクトはありません";
// Each file that is sent has a read text and a send text, and the restart file's version texts
// stand between the EXEC.BINP pair.
inline constexpr std::string_view kReadBinp = "送信ファイル(EXEC.BINP)の読み込みに失敗しました";
inline constexpr std::string_view kRestartVersionUnknown = "リスタートファイルのバージョンを取得できません";
inline constexpr std::string_view kRestartVersionMismatch = "リスタートファイルのバージョンが一致しません";
inline constexpr std::string_view kSendBinp = "送信ファイル(EXEC.BINP)のデータ送信に失敗しました";
inline constexpr std::string_view kReadRst = "送信ファイル(.RST)の読み込みに失敗しました";
inline constexpr std::string_view kSendRst = "送信ファイル(.RST)のデータ送信に失敗しました";
inline constexpr std::string_view kReadSol = "送信ファイル(.SOL)の読み込みに失敗しました";
inline constexpr std::string_view kSendSol = "送信ファイル(.SOL)のデータ送信に失敗しました";
inline constexpr std::string_view kReadShl = "送信ファイル(.SHL)の読み込みに失敗しました";
inline constexpr std::string_view kSendShl = "送信ファイル(.SHL)のデータ送信に失敗しました";
// One receive text for each file kind a fetch brings, named by its extension.
inline constexpr std::string_view kReceiveBdsp = "情報受信に失敗しました(BDSP)";
inline constexpr std::string_view kReceiveBstr = "情報受信に失敗しました(BSTR)";
inline constexpr std::string_view kReceiveRst = "情報受信に失敗しました(RST)";
inline constexpr std::string_view kReceiveSol = "情報受信に失敗しました(SOL)";
inline constexpr std::string_view kReceiveShl = "情報受信に失敗しました(SHL)";
inline constexpr std::string_view kReceiveLog = "情報受信に失敗しました(LOG)";
// A fetch that did not ask the server for the results.
inline constexpr std::string_view kResultsStayOnServer = "解析結果はサーバーに残り、後で受け取ります";
}  // namespace msg

// Every text above with its English twin.
inline constexpr MessagePair kWireMessagePairs[] = {
    {msg::kConnectFailed, "Failed to connect server"},
    {msg::kConnectLookup, "Failed to connect server(getting host name)"},
    {msg::kConnectConnect, "Failed to connect server(connect)"},
    {msg::kConnectOwnAddress, "Failed to connect server(getting own host name"},
    {msg::kListReceiveFailed, "Error! : Failed to receive data."},
    {msg::kNoSchedule, "There are currently no analysis schedule."},
    {msg::kState, "Status"},
    {msg::kStateRunning, "Status : Analysis running"},
    {msg::kNoFinished, "There are currently no analyzed project."},
    {msg::kReadBinp, "Failed to read file to be sent(EXEC.BINP)."},
    {msg::kRestartVersionUnknown, "Failed to get version of restart file."},
    {msg::kRestartVersionMismatch, "Restart file version does not match."},
    {msg::kSendBinp, "Failed to transmit data of file (EXEC.BINP)."},
    {msg::kReadRst, "Failed to read file to be sent(.RST)."},
    {msg::kSendRst, "Failed to transmit data of file (.RST)."},
    {msg::kReadSol, "Failed to read file to be sent(.SOL)."},
    {msg::kSendSol, "Failed to transmit data of file (.SOL)."},
    {msg::kReadShl, "Failed to read file to be sent(.SHL)."},
    {msg::kSendShl, "Failed to transmit data of file (.SHL)."},
    {msg::kReceiveBdsp, "Failed to receive data(BDSP)"},
    {msg::kReceiveBstr, "Failed to receive data(BSTR)"},
    {msg::kReceiveRst, "Failed to receive data(RST)"},
    {msg::kReceiveSol, "Failed to receive data(SOL)"},
    {msg::kReceiveShl, "Failed to receive data(SHL)"},
    {msg::kReceiveLog, "Failed to receive data(LOG)"},
    {msg::kResultsStayOnServer, "The results stay on the server and are fetched later."},
};

}  // namespace qv::relayjob
