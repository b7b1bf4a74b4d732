/*
 * Reads and writes the client's settings file and checks the host and port typed into the form.
 * Reading works on a copy and commits it only when the whole file was read without error, so a
 * failing read leaves the caller's settings untouched. The port edit's text and keys are filtered
 * here as well.
 */
#include "relayjob/client_settings.h"

#include <charconv>
#include <cstdio>

#include "platform/files/atomic_file.h"
#include "platform/files/line_reader.h"
#include "relayjob/client_messages.h"
#include "relayjob/wire_lines.h"

namespace qv::relayjob {
namespace {

// Longest line the reader takes.
constexpr std::size_t kMaxSettingsLine = 499;

}  // namespace

int read_client_settings(const std::string& path, ClientSettings& settings) {
  LineReader in(path);
  if (!in.is_open()) return 0;
  // Read into a copy: a file that breaks off in a read error changes nothing.
  ClientSettings read_settings = settings;
  std::string line;
  for (LineRead read; (read = in.next(line, kMaxSettingsLine)) != LineRead::End;) {
    // A cut line could yield a cut host name: such lines are passed over whole.
    if (read == LineRead::Overlong || line.size() < 4 || line[0] == '#') continue;
    FieldScanner fields(line);
    std::string first;
    if (!fields.word(first, kMaxSettingsLine)) continue;
    if (begins_with(first, "HOSTNAME")) {
      std::string host;
      // The match is on the prefix only, so a first word such as "HOSTNAMEX" also sets the host.
      if (fields.word(host, kMaxSettingsLine)) read_settings.host = host;
    } else if (begins_with(first, "PORTNO")) {
      int32_t port = 0;
      if (fields.integer(port)) read_settings.port = port;
    }
  }
  // A read error after some lines were taken discards them all.
  if (in.failed()) return 0;
  settings = std::move(read_settings);
  return 1;
}

bool write_client_settings(const std::string& path, const ClientSettings& settings) {
  return replace_file(path, [&](std::FILE* file) {
    return std::fprintf(file, "#\n# Remote-Host setting\n#\nHOSTNAME  %s\nPORTNO    %d\n", settings.host.c_str(),
                        static_cast<int>(settings.port)) > 0;
  });
}

std::string_view server_refusal(const ClientSettings& settings) {
  if (settings.host.size() > kMaxServerHostChars) return msg::kHostTooLong;
  if (settings.port < 1 || settings.port > 65535) return msg::kPortOutOfRange;
  return {};
}

int32_t port_from_text(std::string_view text, int32_t current) {
  if (text.empty()) return current;
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text with a trailing character, a leading '+' or a value that overflows int32 stores 1: "80x"
  // gives 1, "-5" gives 0.
  if (error != std::errc() || end != text.data() + text.size()) return 1;
  return value < 0 ? 0 : value;
}

int32_t filter_port_key(char32_t key) {
  // 13 is the code the form sends for Return and Enter.
  if (key == 13) return 1;
  if (key == 8 || key == '%' || key == '&' || key == '\'' || key == '(' || (key >= '0' && key <= '9')) return 0;
  return -1;
}

}  // namespace qv::relayjob
