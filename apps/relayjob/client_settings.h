// The client's settings file "temp/relayjob.ini" below the installation root:
// the server host and port the user chose to keep, and the checks a host and
// port must pass before the client connects.
//
// File: text, five lines, each ended by a line feed:
//   "#", "# Remote-Host setting", "#", "HOSTNAME  <host>", "PORTNO    <port>"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "relayjob/relay_connection.h"

namespace qv::relayjob {

inline constexpr char kSettingsFolder[] = "temp";
inline constexpr char kSettingsFileName[] = "relayjob.ini";

// Longest host name the client keeps and connects to.
inline constexpr std::size_t kMaxServerHostChars = 127;

struct ClientSettings {
  std::string host;
  int32_t port = kDefaultServerPort;
};

// Reads the settings file into `settings`, which keeps its values for what
// the file does not say. Lines beginning with "#", shorter than 4 characters
// or longer than 499 are passed over; a first word beginning "HOSTNAME" sets
// the host to the second word (unchanged when there is none), one beginning
// "PORTNO" the port to the second word as a decimal number (unchanged when it
// is none). The last of several such lines wins.
// Result: 0 the file cannot be opened or read (not a regular file, a read
// error: nothing changed), else 1.
int read_client_settings(const std::string& path, ClientSettings& settings);

// Writes the five lines, replacing any old file at once. False when the file
// cannot be written (the old one then stays as it was).
bool write_client_settings(const std::string& path, const ClientSettings& settings);

// The refusal text (a message key) for a host or port the client will not
// connect to: a host longer than kMaxServerHostChars, a port outside
// 1-65535. Empty when both are usable (an empty host fails at the look-up).
std::string_view server_refusal(const ClientSettings& settings);

// The port edit's text as the stored port: a decimal number, 1 when the text
// is not one, 0 when it is negative. `current` when the text is empty.
int32_t port_from_text(std::string_view text, int32_t current);

// The port edit's key filter: 1 Enter (the edit is rewritten from the stored
// port), 0 a key the edit takes (Backspace, '%', '&', '\'', '(', digits), -1
// a key that is swallowed.
int32_t filter_port_key(char32_t key);

}  // namespace qv::relayjob
