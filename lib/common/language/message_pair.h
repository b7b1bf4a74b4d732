// A Japanese text, the key of its translation, and its English twin: the
// rows of every program's message table.
#pragma once

#include <string_view>

namespace qv {

struct MessagePair {
  std::string_view japanese;
  std::string_view english;
};

}  // namespace qv
