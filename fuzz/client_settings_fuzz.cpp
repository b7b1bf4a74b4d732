// Any bytes as "relayjob.ini": an open file always reads (1), the host is
// one word, and settings the client would keep (a host it connects to)
// written again read back as they were.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "relayjob/client_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".ini");
  qv::relayjob::ClientSettings settings;
  if (qv::relayjob::read_client_settings(path, settings) != 1) std::abort();
  if (settings.host.find_first_of(" \t\n\v\f\r") != std::string::npos) std::abort();
  if (settings.host.size() > qv::relayjob::kMaxServerHostChars) return 0;

  const std::string again = path + ".again";
  if (!qv::relayjob::write_client_settings(again, settings)) std::abort();
  qv::relayjob::ClientSettings back;
  if (qv::relayjob::read_client_settings(again, back) != 1 || back.host != settings.host ||
      back.port != settings.port)
    std::abort();
  std::remove(again.c_str());
  return 0;
}
