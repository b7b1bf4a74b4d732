#include "platform/last_error.h"

#include <cerrno>
#include <cstring>

namespace qv {
namespace {
thread_local std::string g_last_error;
thread_local int g_error_number = 0;
}  // namespace

void set_last_error(std::string reason) { set_last_error(std::move(reason), 0); }

void set_last_error(std::string reason, int error_number) {
  g_last_error = std::move(reason);
  g_error_number = error_number;
}

void set_last_error_from_errno(const std::string& reason) {
  const int saved = errno;
  set_last_error(reason + ": " + std::strerror(saved), saved);
}

const std::string& last_error() { return g_last_error; }

int last_error_number() { return g_error_number; }

}  // namespace qv
