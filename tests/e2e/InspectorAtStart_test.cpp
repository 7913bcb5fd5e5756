// quillmap started beside tidewire-standin on the sample archive with the inspector stored
// open: the window reads Tidewire's tree at its first show, loads the current forum's
// libraries, and opens with the pane beside the stored width.
#include "platform/Registry.h"
#include "support/StandinProcess.h"

#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr int StartTimeoutMs = 60000; // sanitizer builds start slowly

TEST(InspectorAtStart, TheWindowOpensWithTheTreeReadAndThePaneBesideTheStoredWidth)
{
    const QString archive = test::sandboxDir() + QStringLiteral("/archive");
    ASSERT_EQ(test::runProgram(QStringLiteral("quillmap-sample-archive"), {QStringLiteral("--out"), archive}), 0);
    test::Standin standin;
    ASSERT_TRUE(standin.start(archive + QStringLiteral("/manifest.ini")));
    {
        Registry own(QStringLiteral("Quillmap"));
        own.writeBool(QStringLiteral("Env"), QStringLiteral("InspectorDisp"), true);
        own.writeInteger(QStringLiteral("Env"), QStringLiteral("InspectorWidth"), 200);
    }

    // The screenshot is taken once the first show has settled; the window then closes.
    const QString shot = test::sandboxDir() + QStringLiteral("/shot.png");
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(test::programPath(QStringLiteral("quillmap")), {QStringLiteral("--screenshot"), shot});
    ASSERT_TRUE(program.waitForFinished(StartTimeoutMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 500 + 200);

    const QList<quint32> received = standin.received();
    const qsizetype treeKey = received.indexOf(comms::TreeKey);
    ASSERT_GE(treeKey, 0) << "the tree was never asked for";
    EXPECT_EQ(received.value(treeKey + 1), comms::TreeReadNotice);
    // The tree is read before the context is fetched; once the context names FSAMPLE library 1,
    // that forum's libraries are asked for (the other forums wait for their expansion).
    EXPECT_LT(treeKey, received.indexOf(comms::ContextKind));
    const QStringList queries = standin.queries();
    ASSERT_FALSE(queries.isEmpty());
    for (const QString& query : queries)
        EXPECT_TRUE(query.startsWith(QStringLiteral("FSAMPLE,"))) << query.toStdString();
    EXPECT_TRUE(queries.contains(QStringLiteral("FSAMPLE,1")));
    EXPECT_EQ(received.count(comms::TreeKey), 1);
}

} // namespace
} // namespace qm
