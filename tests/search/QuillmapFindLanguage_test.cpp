// quillmap-find speaks the user's language (Japanese under a Japanese locale, English otherwise)
// in its messages and --help; the data it prints stays as it is.
#include "QuillmapFindRun.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using qm::test::FindRun;
using qm::test::languageEnv;
using qm::test::runFind;

namespace {

// Runs quillmap-find under different language settings and checks which of its texts change and
// which must not. Help, error messages and the manual page are compared with expected English and
// Japanese phrases, while the output of --json, --raw and --count must be the same byte for byte.
// The last test runs no program: it reads the translation source file and checks each entry, which
// catches gaps that the sampled phrases would miss.
TEST(QuillmapFindLanguage, HelpAndMessagesFollowLang)
{
    // Qt reads the language from LANG itself: no generated locale is needed for this.
    const struct {
        const char* lang;
        const char* usage;
        const char* backslash; // what --help says of the default output
        const char* badDate;
    } cases[] = {
        {"C", "Usage: quillmap-find [OPTION]...", "is one backslash", "--date wants a day of the calendar"},
        {"en_US.UTF-8", "Usage: quillmap-find [OPTION]...", "is one backslash", "--date wants a day of the calendar"},
        {"ja_JP.UTF-8", "使い方: quillmap-find [オプション]...", "1文字のバックスラッシュのまま",
         "--date には暦にある日を YYYY/MM/DD の形で指定してください"},
    };
    for (const auto& c : cases) {
        // Each language is set for the child process alone, so the cases do not affect one another
        // or the test itself.
        const FindRun help = runFind({QStringLiteral("--help")}, languageEnv(c.lang));
        EXPECT_EQ(help.exitCode, 0) << c.lang;
        const QString text = QString::fromUtf8(help.out);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.usage))) << c.lang << ": " << text.left(200).toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.backslash))) << c.lang;
        // Every option of the table is listed, in either language.
        for (const char* option : {"--log", "--forum", "--library", "--list-range", "--within", "--name", "--json",
                                   "--raw", "--completion", "--help"})
            EXPECT_TRUE(text.contains(QLatin1String(option))) << c.lang << " " << option;
        EXPECT_FALSE(text.contains(QLatin1String("--manual-page"))) << "made for the build only";

        // The log is a real one, so the date is what gets refused: it has a two-digit year, as the
        // listings do, where the option wants YYYY/MM/DD.
        const FindRun bad = runFind({QStringLiteral("--log"), qm::test::sampleLog() + QStringLiteral(":F:1"),
                                     QStringLiteral("-d"), QStringLiteral("95/01/01")},
                                    languageEnv(c.lang));
        EXPECT_EQ(bad.exitCode, 2) << c.lang;
        EXPECT_TRUE(bad.err.contains(QString::fromUtf8(c.badDate))) << c.lang << ": " << bad.err.toStdString();
    }
}

TEST(QuillmapFindLanguage, DataIsNotTranslated)
{
    const QString log = qm::test::sampleLog() + QStringLiteral(":FSAMPLE:7");
    for (const char* option : {"--json", "--raw", "--count"}) {
        const FindRun english = runFind({QStringLiteral("--log"), log, QLatin1String(option)}, languageEnv("C"));
        const FindRun japanese =
            runFind({QStringLiteral("--log"), log, QLatin1String(option)}, languageEnv("ja_JP.UTF-8"));
        EXPECT_EQ(english.exitCode, 0);
        // Without this, two runs that both printed nothing would pass as equal.
        EXPECT_FALSE(english.out.isEmpty());
        EXPECT_EQ(japanese.out, english.out) << option;
    }
}

TEST(QuillmapFindLanguage, TheManualPageComesInBothLanguages)
{
    const FindRun english = runFind({QStringLiteral("--manual-page")}, languageEnv("C"));
    const FindRun japanese = runFind({QStringLiteral("--manual-page")}, languageEnv("ja_JP.UTF-8"));
    for (const FindRun* page : {&english, &japanese}) {
        EXPECT_EQ(page->exitCode, 0);
        EXPECT_TRUE(page->out.startsWith(".TH QUILLMAP-FIND 1 ")) << page->out.left(100).toStdString();
        // In roff a hyphen that must stay a plain minus is written \-, and \fB, \fI and \fR switch
        // to bold, italic and roman. The same line is expected on both pages, so the option and
        // its FILE stay untranslated.
        EXPECT_TRUE(page->out.contains("\\fB\\-\\-within\\fR \\fIFILE\\fR\n"));
    }
    // The leading line end matters: roff takes .SH as a request only at the start of a line.
    EXPECT_TRUE(english.out.contains("\n.SH NAME\n"));
    EXPECT_TRUE(QString::fromUtf8(japanese.out).contains(QStringLiteral("\n.SH 名前\n")));
    EXPECT_TRUE(QString::fromUtf8(japanese.out).contains(QStringLiteral("絞り込み検索")));
}

// A text added without its translation would show in English to a Japanese user; one whose
// placeholders differ would print the wrong values.
TEST(QuillmapFindLanguage, EveryTextHasItsJapaneseTranslation)
{
    // The path leads from the fixtures to the translation source in the source tree, so what is
    // checked is the text as edited, not what was built into the program.
    QFile ts(QStringLiteral(QM_FIXTURE_DIR "/../../tools/quillmap-find/translations/quillmap-find_ja.ts"));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    const auto placeholders = [&](const QString& text) {
        QStringList found;
        for (auto m = placeholder.globalMatch(text); m.hasNext();)
            found << m.next().captured();
        // Japanese word order may move a placeholder, and a text may use one twice, so only the
        // set is compared: "%2 of %1" and "%1 %2 %1" both give %1, %2.
        found.sort();
        found.removeDuplicates();
        return found;
    };
    int messages = 0;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source")) {
            // In a .ts message the source comes before its translation, so this still holds the
            // matching text when the translation is reached.
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            ++messages;
            // Qt Linguist's "unfinished" mark can stand on an entry that already has text, so the
            // mark is checked as well as emptiness.
            const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            const QString translation = xml.readElementText();
            EXPECT_FALSE(unfinished || translation.isEmpty()) << "not translated: " << source.toStdString();
            EXPECT_EQ(placeholders(translation), placeholders(source)) << source.toStdString();
        }
    }
    // atEnd() is also true after a parse error, so a broken file would end the loop early with the
    // remaining entries unchecked.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Guards against passing on a file in which few or no translations were found.
    EXPECT_GT(messages, 50);
}

} // namespace
