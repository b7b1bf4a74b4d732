// Line edits whose typing is limited to a number of characters while text
// that the program sets is shown whole. QLineEdit's own maximum length
// would cut the program's text too, and a validator would hold back
// editingFinished, which the forms' "edit left" handlers rely on.
#pragma once

class QLineEdit;
class QString;

namespace qv {

// Lets the user type at most `limit` characters into `edit`; a longer text
// set by set_program_text stays whole, and the user may shorten it but not
// make it longer.
void limit_typing(QLineEdit* edit, int limit);

// Shows `text` in `edit` whole, whatever its typing limit.
void set_program_text(QLineEdit* edit, const QString& text);

}  // namespace qv
