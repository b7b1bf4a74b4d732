#include "forms/typing_limit.h"

#include <QLineEdit>
#include <QVariant>

#include <algorithm>

namespace qv {
namespace {

constexpr const char* kLimitProperty = "qvTypingLimit";

// The edit's typing limit, 0 when it has none.
int typing_limit(const QLineEdit* edit) { return edit->property(kLimitProperty).toInt(); }

// The edit's maximum length for a text of `length` characters: the limit,
// or the text's own length when the program set a longer one.
void fit_max_length(QLineEdit* edit, qsizetype length) {
  int limit = typing_limit(edit);
  if (limit <= 0) return;
  int wanted = std::max(limit, static_cast<int>(length));
  if (edit->maxLength() == wanted) return;
  // Changing the maximum re-sets the text and moves the cursor to its end.
  int cursor = edit->cursorPosition();
  edit->setMaxLength(wanted);
  edit->setCursorPosition(cursor);
}

}  // namespace

void limit_typing(QLineEdit* edit, int limit) {
  edit->setProperty(kLimitProperty, limit);
  fit_max_length(edit, edit->text().size());
  // Once the user has shortened a long program text, the room it left is
  // not offered again.
  QObject::connect(edit, &QLineEdit::textEdited, edit,
                   [edit](const QString& text) { fit_max_length(edit, text.size()); });
}

void set_program_text(QLineEdit* edit, const QString& text) {
  fit_max_length(edit, text.size());
  edit->setText(text);
}

}  // namespace qv
