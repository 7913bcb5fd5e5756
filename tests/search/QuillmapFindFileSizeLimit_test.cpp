// quillmap-find writing its hits to a file past the user's file-size limit (ulimit -f).
#include "support/ListingLines.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(QuillmapFindFileSizeLimit, HitsPastTheLimitEndWithAnErrorNotASignal)
{
    // Enough hits to pass a limit of one block (512 bytes) early. Not zero: the ThreadSanitizer
    // runtime writes a few bytes of its own before main() runs.
    QList<QByteArray> lines;
    for (int n = 300; n >= 1; --n)
        lines << test::listingLine(n, "ABC00001", "97/01/23", 1000, 1, "DATA" + QByteArray::number(n) + ".LZH");
    const QString logPath = test::writeListing(QStringLiteral("limit/LIB01.LOG"), lines);
    const QString out = test::sandboxDir() + QStringLiteral("/limit/hits.txt");

    QProcess find;
    find.setStandardOutputFile(out);
    find.start(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"), QStringLiteral("ulimit -f 1 && exec \"$0\" \"$@\""),
                test::programPath(QStringLiteral("quillmap-find")), QStringLiteral("--name"), QStringLiteral("LZH"),
                QStringLiteral("--log"), logPath + QStringLiteral(":FSAMPLE:1")});
    ASSERT_TRUE(find.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(find.readAllStandardError());
    EXPECT_EQ(find.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << errors.toStdString();
    EXPECT_EQ(find.exitCode(), 3) << errors.toStdString(); // the hits could not be written
    EXPECT_TRUE(errors.contains(QStringLiteral("cannot write the hits"))) << errors.toStdString();
}

} // namespace
} // namespace qm
