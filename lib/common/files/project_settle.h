// A project's files settled before a program looks at them or writes them:
// a write of the project's file group (platform/files/file_group.h) that a
// kill or a crash cut short is finished or undone first, and one that
// another program is making now is waited for. When that cannot be done,
// the user is told why and what to do.
#pragma once

#include <string>
#include <string_view>

#include "common/language/message_pair.h"
#include "platform/files/file_group.h"

namespace qv {

class Localize;

inline constexpr std::string_view kProjectBeingWrittenText =
    "他のプログラムがこのプロジェクトを書き込んでいます。しばらくしてからもう一度行ってください";
// The same notice for a step the program tries again by itself.
inline constexpr std::string_view kProjectWrittenNowText = "他のプログラムがこのプロジェクトを書き込んでいます";
inline constexpr std::string_view kProjectWriteUnsettledText =
    "このプロジェクトへの以前の書き込みが中断され、整理できませんでした";
// What the user can do: when the system gave a reason (the folder could not
// be written), and when the journal itself cannot be read.
inline constexpr std::string_view kUnsettledRetryText =
    "プロジェクトのフォルダに書き込めることを確かめてから、もう一度行ってください";
inline constexpr std::string_view kUnsettledJournalText =
    "この記録ファイルは読めません。プロジェクトのファイルを確認し(以前のファイルが隠しファイルとして"
    "残っていることがあります)、記録ファイルを削除してください";

// The texts above with their English twins, for every program's message
// table.
inline constexpr MessagePair kProjectSettleMessages[] = {
    {kProjectBeingWrittenText, "Another program is writing this project now. Try again in a while."},
    {kProjectWrittenNowText, "Another program is writing this project now."},
    {kProjectWriteUnsettledText, "An earlier write of this project was interrupted and could not be settled."},
    {kUnsettledRetryText, "Make sure the project's folder can be written, then try again."},
    {kUnsettledJournalText,
     "This journal cannot be read. Check the project's files (earlier ones may be left beside them under "
     "hidden names), then delete the journal."},
};

// Settles the file group of the project whose ".sys" path is `sys_path`,
// waiting for another program's write of it as `wait` says. True when
// settled, also when nothing was left over. Otherwise false with `problem`
// the text to show, translated by `localize`: another program was writing
// the project all the time it waited (project_being_written_text with the
// notice `being_written`), or an interrupted write could not be settled
// (its journal named on a second line with the system's reason, when it
// gave one, and what the user can do on a third).
bool settle_project_files(const std::string& sys_path, const Localize& localize, std::string& problem,
                          const GroupWait& wait = {}, std::string_view being_written = kProjectBeingWrittenText);

// The text of an interrupted write of a project that could not be settled:
// its journal with the system's reason for `error_number` (0: the journal
// cannot be read), and what the user can do.
std::string project_unsettled_text(const std::string& journal, int error_number, const Localize& localize);

// The text shown when another program writes the project whose ".sys" path
// is `sys_path` for longer than a step waits: the notice `being_written`,
// and the project on a second line.
std::string project_being_written_text(const std::string& sys_path, const Localize& localize,
                                       std::string_view being_written = kProjectBeingWrittenText);

}  // namespace qv
