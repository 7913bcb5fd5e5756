// Qt's own texts in Japanese: the standard dialogs' and the key names in menus.
#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QTranslator>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Removes the translation again: the rest of the test binary runs with Qt's English texts.
struct InstalledTranslation {
    QTranslator translator;
    bool installed = false;
    // The body runs before the translator member is destroyed, so Qt is handed a live object. The
    // flag keeps a failed installation from being removed.
    ~InstalledTranslation()
    {
        if (installed)
            QCoreApplication::removeTranslator(&translator);
    }
};

} // namespace

TEST(QtTranslation, StandardDialogsAndKeyNamesReadJapanese)
{
    struct Case {
        const char* context;
        const char* english;
    };
    const Case cases[] = {
        {"QColorDialog", "Select Color"},
        {"QColorDialog", "&Basic colors"},
        {"QFontDialog", "Font st&yle"},
        {"QFileDialog", "Look in:"},
        {"QFileDialog", "&Choose"},
        {"QShortcut", "Delete"},
        {"QShortcut", "Back"},
    };
    InstalledTranslation t;
    // The result is stored before it is asserted: a failing ASSERT returns from the test, and the
    // destructor then still knows whether to clean up.
    t.installed = installQtJapanese(t.translator);
    ASSERT_TRUE(t.installed) << "qt6-translations-l10n is installed by scripts/packages.sh";
    for (const Case& c : cases) {
        const QString text = QCoreApplication::translate(c.context, c.english);
        // translate() hands back the source text when it finds no translation, so a differing text
        // proves a hit.
        EXPECT_NE(text, QString::fromLatin1(c.english)) << c.context << " " << c.english;
        // One character from U+3000 up, where kana and kanji lie, is enough, because a translated
        // text may keep Latin parts such as an access key.
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() >= 0x3000; }))
            << c.english << " -> " << text.toStdString();
    }
    // A key name as a menu shows it.
    const QString back = QKeySequence(Qt::Key_Back).toString(QKeySequence::NativeText);
    EXPECT_EQ(back, QCoreApplication::translate("QShortcut", "Back"));
    // Rules out that both sides of the comparison above fell back to English.
    EXPECT_NE(back, QStringLiteral("Back"));
}

TEST(QtTranslation, AMissingTranslationInstallsNothing)
{
    InstalledTranslation t;
    t.installed = installQtJapanese(t.translator, QStringLiteral("/nonexistent/translations"));
    EXPECT_FALSE(t.installed);
    EXPECT_TRUE(t.translator.isEmpty());
    EXPECT_EQ(QCoreApplication::translate("QColorDialog", "Select Color"), QStringLiteral("Select Color"));
}

TEST(QtTranslation, TheEnterKeyIsNamedAsJapaneseWindowsNamesItOtherKeysStayQts)
{
    InstalledTranslation qt;
    qt.installed = installQtJapanese(qt.translator);
    WindowsKeyNames keyNames;
    // Qt asks the translator installed last first, so keyNames must go in after Qt's Japanese to
    // win for Return. Delete and Escape still read as Qt's own texts.
    ASSERT_TRUE(QCoreApplication::installTranslator(&keyNames));
    const auto shown = [](QKeyCombination key) { return QKeySequence(key).toString(QKeySequence::NativeText); };
    EXPECT_EQ(shown(Qt::Key_Return), QStringLiteral("Enter"));
    EXPECT_EQ(shown(Qt::ControlModifier | Qt::Key_Return), QStringLiteral("Ctrl+Enter"));
    EXPECT_EQ(shown(Qt::Key_Delete), QCoreApplication::translate("QShortcut", "Del"));
    EXPECT_EQ(shown(Qt::Key_Escape), QCoreApplication::translate("QShortcut", "Esc"));
    QCoreApplication::removeTranslator(&keyNames);
    EXPECT_EQ(shown(Qt::Key_Return), QCoreApplication::translate("QShortcut", "Return"));
}
