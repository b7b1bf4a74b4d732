// Qt's own texts (the file choosers, the standard buttons, the edit menus)
// in the language of the programs' language file.
#pragma once

namespace qv {

class Localize;

// In Japanese, installs Qt's Japanese translations (those of the system's
// Qt); in any other language Qt keeps its English texts. False when the
// Japanese translations could not be loaded.
bool use_qt_texts_of(const Localize& localize);

}  // namespace qv
