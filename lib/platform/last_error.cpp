#include "platform/last_error.h"

#include <cerrno>
#include <cstring>

namespace qv {
namespace {
thread_local std::string g_last_error;
}

void set_last_error(std::string reason) { g_last_error = std::move(reason); }

void set_last_error_from_errno(const std::string& reason) {
  int saved = errno;
  g_last_error = reason + ": " + std::strerror(saved);
}

const std::string& last_error() { return g_last_error; }

}  // namespace qv
