// Where the help is read from and which page holds a topic.
#include "settings/HelpLocation.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// A prefix of its own in the sandbox: <prefix>/bin, and the help when `withHelp`.
QString makePrefix(const QString& name, bool withHelp)
{
    const QString prefix = test::sandboxDir() + QStringLiteral("/") + name;
    // EXPECT and not ASSERT here: ASSERT returns without a value, which a function returning
    // QString does not allow.
    EXPECT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    if (withHelp) {
        EXPECT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/quillmap/help")));
        QFile contents(prefix + QStringLiteral("/share/quillmap/help/index.html"));
        // Opening for writing creates an empty page, which is enough because the lookup is tested
        // on the page's presence, not its text.
        EXPECT_TRUE(contents.open(QIODevice::WriteOnly));
    }
    return prefix;
}

} // namespace

TEST(HelpLocation, TheInstalledHelpBesideTheProgramComesFirstElseTheCompiledInCopy)
{
    const QString installed = makePrefix(QStringLiteral("installed"), true);
    // Has the same bin folder as the installed prefix, so the missing help is the only difference
    // between the two.
    const QString bare = makePrefix(QStringLiteral("bare"), false);
    struct Case {
        const char* name;
        QString programDir;
        QString folder; // expected installed folder; empty: none
        QUrl base;
    };
    // Compared as an exact string, so the lookup must give the plain path for both "bin" and
    // "bin/"; a result still holding "/bin/../share" would not match.
    const QString helpFolder = installed + QStringLiteral("/share/quillmap/help");
    // The base URLs end in a slash because resolving a page name replaces what follows the last
    // slash: without it, "settings.html" would land in share/quillmap and not in help.
    const Case cases[] = {
        {"installed", installed + QStringLiteral("/bin"), helpFolder,
         QUrl::fromLocalFile(helpFolder + QStringLiteral("/"))},
        {"a program folder written with a trailing separator", installed + QStringLiteral("/bin/"), helpFolder,
         QUrl::fromLocalFile(helpFolder + QStringLiteral("/"))},
        {"run where no help was installed", bare + QStringLiteral("/bin"), QString(),
         QUrl(QStringLiteral("qrc:/help/"))},
        {"no program folder", QString(), QString(), QUrl(QStringLiteral("qrc:/help/"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(installedHelpFolder(c.programDir), c.folder);
        EXPECT_EQ(helpBaseUrl(c.programDir), c.base);
    }
    // A help folder without its contents page does not count.
    ASSERT_TRUE(QFile::remove(helpFolder + QStringLiteral("/index.html")));
    // The folder itself still exists here. This step has to follow the loop, whose first two rows
    // need the page.
    EXPECT_EQ(installedHelpFolder(installed + QStringLiteral("/bin")), QString());
}

TEST(HelpLocation, TopicsOpenTheirPageAtTheirAnchor)
{
    struct Case {
        const char* topic;
        const char* url;
    };
    // A known topic gives its page plus the topic itself as the anchor; an empty or unknown one
    // gives the contents page with no anchor.
    const Case cases[] = {
        {"", "qrc:/help/index.html"},
        {"SetEnv", "qrc:/help/settings.html#SetEnv"},
        {"SearchDialog", "qrc:/help/search.html#SearchDialog"},
        {"setenv", "qrc:/help/index.html"}, // topics are names: letter case counts
        {"NoSuchTopic", "qrc:/help/index.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        EXPECT_EQ(helpTopicUrl(QUrl(QStringLiteral("qrc:/help/")), QString::fromLatin1(c.topic)).toString(),
                  QString::fromLatin1(c.url));
    }
    // The same topic on a file base: only the part before the page name changes. The test does not
    // create this folder, so the result rests on the URL alone.
    const QUrl installed = QUrl::fromLocalFile(QStringLiteral("/usr/share/quillmap/help/"));
    EXPECT_EQ(helpTopicUrl(installed, QStringLiteral("SetEnv")).toString(),
              "file:///usr/share/quillmap/help/settings.html#SetEnv");
}
