// Feeds every proper prefix of a good file to a reader: each must be
// refused, never crash, and (under the sanitizer build) never leak.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/temp_folder.h"

namespace qv::test {

// `read` gets the path of a file holding a prefix and returns the reader's
// result; every prefix from 0 to size-1 bytes must give `refused`.
inline void expect_every_prefix_refused(const std::string& bytes,
                                        const std::function<int(const std::string&)>& read,
                                        int refused = -1) {
  TempFolder dir;
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::string path = dir.write("prefix.bin", bytes.substr(0, n));
    ASSERT_EQ(read(path), refused) << "prefix of " << n << " of " << bytes.size() << " bytes";
  }
}

}  // namespace qv::test
