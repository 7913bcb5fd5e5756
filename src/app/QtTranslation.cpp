#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qm {

bool installQtJapanese(QTranslator& translator, const QString& folder)
{
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // qtbase holds the widgets' dialogs and the key names; the other modules' texts are unused.
    if (!translator.load(QStringLiteral("qtbase_ja"), from))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

QString WindowsKeyNames::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (qstrcmp(context, "QShortcut") == 0 && qstrcmp(sourceText, "Return") == 0)
        return QStringLiteral("Enter");
    return {};
}

} // namespace qm
