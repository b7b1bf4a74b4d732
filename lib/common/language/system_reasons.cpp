/*
 * Maps errno values to a Japanese key and an English twin, and turns an error number into text in
 * the user's language. The text can be appended to the name of a file or connection. The Japanese
 * text is also the lookup key, so English appears only after add_system_reason_messages has
 * registered the twins in the Localize.
 */
#include "common/language/system_reasons.h"

#include <cerrno>
#include <cstring>

#include "common/language/localize.h"

namespace qv {
namespace {

// What creating, writing, renaming and deleting files and folders, and
// connecting, sending and receiving over TCP can give; the English twins
// are the system's own texts.
constexpr SystemReason kReasons[] = {
    // Room and size.
    {ENOSPC, {"ディスクの空き容量が不足しています", "No space left on device"}},
    {EDQUOT, {"ディスク使用量の上限を超えました", "Disk quota exceeded"}},
    {EFBIG, {"ファイルサイズが大きすぎます", "File too large"}},
    // Rights.
    {EPERM, {"操作が許可されていません", "Operation not permitted"}},
    {EACCES, {"アクセスが拒否されました", "Permission denied"}},
    {EROFS, {"読み取り専用のファイルシステムです", "Read-only file system"}},
    // Names and folders.
    {ENOENT, {"ファイルまたはフォルダが存在しません", "No such file or directory"}},
    {EEXIST, {"ファイルが既に存在します", "File exists"}},
    {EISDIR, {"ファイルではなくフォルダです", "Is a directory"}},
    {ENOTDIR, {"フォルダではありません", "Not a directory"}},
    {ENOTEMPTY, {"フォルダが空ではありません", "Directory not empty"}},
    {ENAMETOOLONG, {"ファイル名が長すぎます", "File name too long"}},
    {ELOOP, {"シンボリックリンクの階層が深すぎます", "Too many levels of symbolic links"}},
    {EXDEV, {"異なるデバイスの間では移動できません", "Invalid cross-device link"}},
    {ETXTBSY, {"ファイルが実行中のため書き込めません", "Text file busy"}},
    {EBUSY, {"デバイスまたはリソースが使用中です", "Device or resource busy"}},
    {ESTALE, {"ファイルハンドルが無効になりました", "Stale file handle"}},
    // The device and the system's resources.
    {EIO, {"入出力エラーが発生しました", "Input/output error"}},
    {EMFILE, {"開いているファイルが多すぎます", "Too many open files"}},
    {ENFILE, {"システム全体で開いているファイルが多すぎます", "Too many open files in system"}},
    {ENOMEM, {"メモリを確保できません", "Cannot allocate memory"}},
    {ENOBUFS, {"バッファ領域が不足しています", "No buffer space available"}},
    {EAGAIN, {"リソースが一時的に使用できません", "Resource temporarily unavailable"}},
    {EINVAL, {"引数が無効です", "Invalid argument"}},
    // Connections.
    {ECONNREFUSED, {"接続が拒否されました", "Connection refused"}},
    {ETIMEDOUT, {"接続がタイムアウトしました", "Connection timed out"}},
    {ECONNRESET, {"接続が相手側からリセットされました", "Connection reset by peer"}},
    {ECONNABORTED, {"接続が中断されました", "Software caused connection abort"}},
    {EPIPE, {"接続が切断されました", "Broken pipe"}},
    {ENOTCONN, {"接続されていません", "Transport endpoint is not connected"}},
    {EHOSTUNREACH, {"ホストに到達できません", "No route to host"}},
    {EHOSTDOWN, {"ホストが停止しています", "Host is down"}},
    {ENETUNREACH, {"ネットワークに到達できません", "Network is unreachable"}},
    {ENETDOWN, {"ネットワークが停止しています", "Network is down"}},
    {EADDRNOTAVAIL, {"要求されたアドレスを割り当てられません", "Cannot assign requested address"}},
};

}  // namespace

// Exposes the same table that the lookups below search, so a caller listing or registering reasons
// sees exactly these numbers.
std::span<const SystemReason> system_reasons() { return kReasons; }

std::string system_reason(int error_number, const Localize& localize) {
  // The empty result makes with_system_reason leave `where` alone.
  if (error_number == 0) return {};
  // A linear search in table order; the first entry with the number gives the text.
  for (const SystemReason& reason : kReasons)
    if (reason.error_number == error_number) return localize.Translate(reason.text.japanese);
  // Numbers without an entry fall back to the C library's strerror text, shown untranslated in
  // either language.
  return std::strerror(error_number);
}

std::string with_system_reason(const std::string& where, int error_number, const Localize& localize) {
  const std::string reason = system_reason(error_number, localize);
  // For "/data/p.sys" with ENOSPC this gives "/data/p.sys: ディスクの空き容量が不足しています", or "/data/p.sys: No
  // space left on device" once the twins are registered.
  return reason.empty() ? where : where + ": " + reason;
}

void add_system_reason_messages(Localize& localize) {
  // Registering goes through AddMessage, so calling this twice only reassigns the same twins.
  for (const SystemReason& reason : kReasons) localize.AddMessage(reason.text.japanese, reason.text.english);
}

}  // namespace qv
