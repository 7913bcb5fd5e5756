#include "FindText.h"

#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#ifndef QM_TRANSLATIONS_RELATIVE_DIR
#error                                                                                                                 \
    "QM_TRANSLATIONS_RELATIVE_DIR (the translations' folder relative to the programs') comes from the CMakeLists.txt beside this file"
#endif

namespace qm::find {

void loadTranslation()
{
    // Qt's own texts first (the parser's "Missing value after ..."), when they are installed.
    static QTranslator qt;
    if (qt.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);
    static QTranslator translator;
    const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                           + QStringLiteral(QM_TRANSLATIONS_RELATIVE_DIR));
    // QLocale::system() reads the variables itself, so no generated locale is needed.
    if (translator.load(QLocale::system(), QStringLiteral("quillmap-find"), QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(&translator);
}

} // namespace qm::find
