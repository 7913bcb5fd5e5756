#pragma once
// Qt's own texts (the standard dialogs, the names of keys in menus) in Japanese, like the rest
// of the program, whatever the user's locale: Debian's Qt translations (qt6-translations-l10n).
#include <QString>

class QTranslator;

namespace qm {

// Loads Qt's Japanese translation into `translator` and installs it in the application; false
// (and nothing installed) when the translation is not there. `folder` empty: Qt's own folder
// of translations.
bool installQtJapanese(QTranslator& translator, const QString& folder = {});

} // namespace qm
