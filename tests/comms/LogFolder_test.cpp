// What counts as a log folder's contents, and the hint for a folder one level too high.
#include "comms/LogFolder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(LogFolder, HoldsForumsOrTheFileFindFolderAndNamesTheFolderBelowThatHoldsForums)
{
    struct Case {
        const char* label;
        QStringList files; // below the case's folder; a name ending in "/" is a folder
        bool holds;
        QString below; // relative to the case's folder
    } const cases[] = {
        {"empty", {}, false, {}},
        {"a forum with its library list", {"FSAMPLE/FSAMPLE#"}, true, {}},
        {"a forum folder without its list", {"FSAMPLE/LIB01.LOG"}, false, {}},
        {"a list named after another folder", {"FSAMPLE/FOTHER#"}, false, {}},
        {"the file-find folder, any case", {"filefind/"}, true, {}},
        {"the folder above the log folder", {"download/", "log/FSAMPLE/FSAMPLE#"}, false, "log"},
        {"two levels above", {"nifty/log/FSAMPLE/FSAMPLE#"}, false, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString dir = test::sandboxDir() + QStringLiteral("/case%1").arg(++n);
        ASSERT_TRUE(QDir().mkpath(dir));
        for (const QString& f : c.files) {
            if (f.endsWith(u'/'))
                ASSERT_TRUE(QDir().mkpath(dir + u'/' + f));
            else
                test::writeSandboxFile(QStringLiteral("case%1/").arg(n) + f, "x");
        }
        EXPECT_EQ(holdsLogFolderContents(dir), c.holds);
        EXPECT_EQ(logFolderBelow(dir), c.below.isEmpty() ? QString() : dir + u'/' + c.below);
    }
}

} // namespace
} // namespace qm
