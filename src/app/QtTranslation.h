#pragma once
// Qt's own texts (the standard dialogs, the names of keys in menus) in Japanese, like the rest
// of the program, whatever the user's locale: Debian's Qt translations (qt6-translations-l10n).
#include <QString>
#include <QTranslator>

namespace qm {

// Loads Qt's Japanese translation into `translator` and installs it in the application; false
// (and nothing installed) when the translation is not there. `folder` empty: Qt's own folder
// of translations.
bool installQtJapanese(QTranslator& translator, const QString& folder = {});

// Key names in menus as Japanese Windows writes them where Qt's catalogue keeps another
// (the Enter key is "Enter", not "Return"). Installed after Qt's catalogue, it is asked first.
class WindowsKeyNames final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace qm
