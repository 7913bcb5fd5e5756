// quillmap-find --within against the window's narrowing search: the same hits, in the same order,
// step after step, over the whole tree of the sample archive that tidewire-standin serves.
#include "platform/Cp932.h"
#include "platform/WorkerPool.h"
#include "search/TidewireTree.h"
#include "session/SearchSession.h"
#include "support/StandinProcess.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// What tells two hits apart, and their order.
using Hit = std::tuple<QByteArray, int, int, QByteArray>; // GO word, library, number, name

// Runs the tool with the input on its standard input and returns its standard output. The checks
// are EXPECT because the ASSERT macros return without a value and cannot be used in a function
// that returns one; after a failure the run therefore goes on.
QByteArray find(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(test::programPath(QStringLiteral("quillmap-find")), args);
    EXPECT_TRUE(p.waitForStarted(60000));
    p.write(input);
    // Marks the end of the input. A tool that reads its standard input to the end would otherwise
    // wait until the limit of 60 seconds.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Reads one JSON object per line into the same tuples as hitsOf(), so that the two vectors compare
// directly, order included. The newline after the last object leaves an empty piece, which is
// skipped.
std::vector<Hit> hitsOfJson(const QByteArray& out)
{
    std::vector<Hit> hits;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const QString nameBytes = o[QStringLiteral("nameBytes")].toString();
        // Where the tool gives the name as hex bytes, these count; otherwise the readable name is
        // converted to CP932. For example 412E4C5A48 becomes A.LZH. Both ways end in the raw bytes
        // that a record holds.
        const QByteArray name = nameBytes.isEmpty() ? cp932::fromUnicode(o[QStringLiteral("name")].toString())
                                                    : QByteArray::fromHex(nameBytes.toLatin1());
        hits.emplace_back(cp932::fromUnicode(o[QStringLiteral("go")].toString()), o[QStringLiteral("library")].toInt(),
                          o[QStringLiteral("number")].toInt(), name);
    }
    return hits;
}

// The list is numbered from 1 to HitCount(), unlike the vector it is copied into.
std::vector<Hit> hitsOf(const HitList& list)
{
    std::vector<Hit> hits;
    for (int i = 1; i <= list.HitCount(); ++i) {
        const DataRecord& r = *list.at(i);
        hits.emplace_back(r.ForumName.toByteArray(), r.LibraryNo, r.Number, r.Name.toByteArray());
    }
    return hits;
}

TEST(NarrowingLikeQuillmapFind, WithinChainedTwiceKeepsWhatTheWindowsNarrowingKeeps)
{
    test::Standin standin;
    ASSERT_TRUE(standin.start(test::makeSampleArchive() + QStringLiteral("/manifest.ini")));
    TidewireTree tidewire;
    ASSERT_TRUE(tidewire.load());
    const SearchRange range = tidewire.wholeTree();
    ASSERT_FALSE(range.empty());

    // The window: a search, then two narrowing searches on the hits shown.
    WorkerPool workers;
    // One session serves all the steps, because narrowing works on the hits that the session
    // shows. With a new session per step there would be nothing to narrow.
    SearchSession window(workers);
    // The spy is set up before the start so that it cannot miss the signal. takeFinished() makes
    // the new hits the shown ones; without it hitsOf() would return the previous step's hits and
    // the next narrowing would start from them. The hits it hands back are released at once.
    const auto run = [&](const SearchCriteria& criteria) {
        QSignalSpy ended(&window, &SearchSession::finished);
        EXPECT_TRUE(window.start(criteria, range, nullptr));
        EXPECT_TRUE(ended.wait(30000));
        window.takeFinished();
        return hitsOf(window.hitList());
    };
    // Narrow keeps its default here, so this step searches the whole range and gives the other two
    // their starting point.
    SearchCriteria byName;
    byName.Substring = "LZH";
    SearchCriteria byDate;
    byDate.Narrow = true;
    byDate.Date = "1995/01/01";
    SearchCriteria byReferences;
    byReferences.Narrow = true;
    byReferences.RefCountLimit = 20;
    const std::vector<Hit> named = run(byName);
    const std::vector<Hit> dated = run(byDate);
    const std::vector<Hit> referenced = run(byReferences);
    // Each step has to drop something and the last has to keep something. Otherwise a tool that
    // ignored a criterion, or one that returned nothing, could agree with the window by accident.
    ASSERT_GT(named.size(), dated.size());
    ASSERT_GT(dated.size(), referenced.size());
    ASSERT_FALSE(referenced.empty());

    // The tool: the same steps through a pipe.
    const QByteArray first = find({QStringLiteral("-n"), QStringLiteral("LZH"), QStringLiteral("--json")});
    EXPECT_EQ(hitsOfJson(first), named);
    // The dash after --within stands for standard input, which gets the output of the step before.
    // The JSON lines must therefore carry whatever the next step needs.
    const QByteArray second = find({QStringLiteral("--within"), QStringLiteral("-"), QStringLiteral("-d"),
                                    QStringLiteral("1995/01/01"), QStringLiteral("--json")},
                                   first);
    EXPECT_EQ(hitsOfJson(second), dated);
    const QByteArray third = find({QStringLiteral("--within"), QStringLiteral("-"), QStringLiteral("-r"),
                                   QStringLiteral("20"), QStringLiteral("--json")},
                                  second);
    EXPECT_EQ(hitsOfJson(third), referenced);
    // Narrowing by explanation reads each hit's explanation file, found from its log.
    SearchCriteria byExplanation;
    byExplanation.Narrow = true;
    byExplanation.ExplanationText = "LHA";
    // The session still shows the hits of the last narrowing. Searching by name again brings back
    // the set that the tool gets as its input below; the result is already in named and is not
    // needed twice.
    run(byName);
    const std::vector<Hit> explained = run(byExplanation);
    ASSERT_FALSE(explained.empty());
    ASSERT_GT(named.size(), explained.size());
    EXPECT_EQ(hitsOfJson(find({QStringLiteral("--within"), QStringLiteral("-"), QStringLiteral("-x"),
                               QStringLiteral("LHA"), QStringLiteral("--json")},
                              first)),
              explained);
    // Each hit still names the log it was found in.
    for (const QByteArray& line : third.split('\n')) {
        // These lines have been through the tool's JSON three times. A hit that lost its log on
        // the way would give an empty path, which isFile() rejects.
        if (!line.isEmpty()) {
            EXPECT_TRUE(QFileInfo(QJsonDocument::fromJson(line).object()[QStringLiteral("log")].toString()).isFile())
                << line.toStdString();
        }
    }
}

} // namespace
