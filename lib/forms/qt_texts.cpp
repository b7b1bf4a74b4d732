#include "forms/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstring>

#include "common/language/localize.h"

namespace qv {
namespace {

// Qt's Japanese translations as the system ships them, with the file kinds
// that the file choosers show in their Type column, which they lack (short
// enough for the column).
class JapaneseQtTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;

  QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
    if (context && std::strcmp(context, "QAbstractFileIconProvider") == 0) {
      static const struct {
        const char* english;
        const char16_t* japanese;
      } kinds[] = {{"Folder", u"フォルダ"}, {"File", u"ファイル"}, {"Drive", u"ドライブ"}, {"%1 File", u"%1 ファイル"}};
      for (const auto& kind : kinds)
        if (std::strcmp(source, kind.english) == 0) return QString::fromUtf16(kind.japanese);
    }
    return QTranslator::translate(context, source, disambiguation, n);
  }
};

}  // namespace

bool use_qt_texts_of(const Localize& localize) {
  static QTranslator* japanese = nullptr;
  if (localize.GetLanguage() != Localize::kJapanese) {
    if (japanese) QCoreApplication::removeTranslator(japanese);
    return true;
  }
  if (!japanese) {
    auto* loaded = new JapaneseQtTexts(QCoreApplication::instance());
    if (!loaded->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      delete loaded;
      return false;
    }
    japanese = loaded;
  }
  return QCoreApplication::installTranslator(japanese);
}

}  // namespace qv
