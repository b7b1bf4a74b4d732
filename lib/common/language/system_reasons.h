// The system's reason for a failure, in the user's language: a message that
// names a file or connection the system failed on ends with it. The error
// numbers that file and socket work can meet have a Japanese text (the key)
// and its English twin; any other number keeps the system's English text.
#pragma once

#include <span>
#include <string>

#include "common/language/message_pair.h"

namespace qv {

class Localize;

// One error number (errno) with its text in both languages.
struct SystemReason {
  int error_number;
  MessagePair text;
};

// Every error number that has texts of its own.
std::span<const SystemReason> system_reasons();

// The reason for `error_number` as `localize` shows it: the Japanese text
// through Translate (the English twin once registered), the system's own
// text for a number without texts, "" for 0 (the system gave no reason).
std::string system_reason(int error_number, const Localize& localize);

// `where` (a file, folder or connection), followed by ": " and the system's
// reason for `error_number` when there is one.
std::string with_system_reason(const std::string& where, int error_number, const Localize& localize);

// Registers the English twin of every reason (for an English form).
void add_system_reason_messages(Localize& localize);

}  // namespace qv
