// quillmap beside tidewire-standin with the inspector stored open: at its first show the window
// expands the current forum, asking Tidewire for each library's log, and Tidewire sends the
// activation (1124) while it answers. The activation is answered at once and runs once, after
// the expansion, switching to the library Tidewire has moved to.
#include "platform/Registry.h"
#include "support/StandinProcess.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr int StartTimeoutMs = 60000; // sanitizer builds start slowly

using test::waitFor;

QByteArray readAll(const QString& path) { return test::readWholeFile(path); }

// The numbers and query texts of the messages the stand-in received, control messages left out.
struct Conversation {
    QList<quint32> numbers;
    QStringList queries; // one per 1045, in order
    explicit Conversation(const test::Standin& standin)
    {
        for (const QByteArray& line : standin.recordLines()) {
            const QList<QByteArray> cols = line.split('\t');
            const quint32 n = cols.value(0).toUInt();
            if (n == comms::StandinControl)
                continue;
            numbers << n;
            if (n == comms::LibraryLogPath)
                queries << QString::fromUtf8(cols.value(4));
        }
    }
};

TEST(ActivationDuringExpansion, RunsOnceAfterTheExpansionHasEnded)
{
    const QString archive = test::sandboxDir() + QStringLiteral("/archive");
    ASSERT_EQ(test::runProgram(QStringLiteral("quillmap-sample-archive"), {QStringLiteral("--out"), archive}), 0);
    // A trailing blank line, which the program does not write back, shows each write-back.
    const QString first = archive + QStringLiteral("/log/FSAMPLE/LIB01.LOG");
    const QString second = archive + QStringLiteral("/log/FSAMPLE/LIB02.LOG");
    for (const QString& path : {first, second}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\r\n");
    }
    // The first library has no explanation file: an activation is ignored while the reader of
    // the open listing runs, and under load that reader was still running when the expansion
    // ended and the activation came to run.
    QDir folder(archive + QStringLiteral("/log/FSAMPLE"));
    for (const QString& name : folder.entryList({QStringLiteral("LIB01.lfd")}, QDir::Files)) // any case
        ASSERT_TRUE(folder.remove(name));
    ASSERT_TRUE(folder.entryList({QStringLiteral("LIB01.lfd")}, QDir::Files).isEmpty());
    test::Standin standin;
    ASSERT_TRUE(standin.start(archive + QStringLiteral("/manifest.ini")));
    Registry(QStringLiteral("Quillmap")).writeBool(QStringLiteral("Env"), QStringLiteral("InspectorDisp"), true);
    // At the first library query Tidewire moves to library 2; at the next two it sends the
    // activation, each time before it answers.
    ASSERT_TRUE(standin.control(QStringLiteral("on.1045=context=FSAMPLE,2")));
    ASSERT_TRUE(standin.control(QStringLiteral("on.1045=send=TQmapMain,1124")));
    ASSERT_TRUE(standin.control(QStringLiteral("on.1045=send=TQmapMain,1124")));

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(test::programPath(QStringLiteral("quillmap")), {});
    const auto fetches = [&] { return Conversation(standin).numbers.count(comms::ContextKind); };
    ASSERT_TRUE(waitFor([&] { return fetches() >= 2; }, StartTimeoutMs)) << "the activation never ran";
    EXPECT_TRUE(waitFor([&] { return !readAll(first).endsWith("\r\n\r\n"); }, 10000))
        << "the activation never wrote the first listing back";
    QTest::qWait(1000); // time for a second run, were there one

    const Conversation talk(standin);
    EXPECT_EQ(talk.numbers.count(comms::ContextKind), 2) << "the first show's fetch and one activation";
    ASSERT_GE(talk.queries.size(), 3);
    for (const QString& query : talk.queries)
        EXPECT_TRUE(query.startsWith(QStringLiteral("FSAMPLE,"))) << query.toStdString();
    // The activation's fetch comes after the last query of the expansion.
    EXPECT_GT(talk.numbers.lastIndexOf(comms::ContextKind), talk.numbers.lastIndexOf(comms::LibraryLogPath));

    // The listing open at the end is library 2's: the close writes that one back.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(StartTimeoutMs));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(readAll(second).endsWith("\r\n\r\n"));
}

} // namespace
} // namespace qm
