// Shows the batch runner's messages: the translation of a Japanese key in a
// plain message box.
#pragma once

#include <string>
#include <string_view>

#include "common/language/dialogs.h"
#include "common/language/localize.h"

namespace jobdeck {

struct Notifier {
  qv::Dialogs& dialogs;
  const qv::Localize& localize;

  void show(std::string_view key) const { dialogs.message_box(localize.Translate(key)); }
  // The translated key followed by `detail` (already in the form's language).
  void show(std::string_view key, const std::string& detail) const {
    dialogs.message_box(localize.Translate(key) + detail);
  }
};

}  // namespace jobdeck
