// tidewire-standin's automatic browsing: the walk through presets under "hTDWAutoBrowse",
// moved on by each close notice, with the activation for each next library.
#include "support/Printers.h"
#include "support/StandinProcess.h"

#include "platform/NamedMutex.h"

#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

const QString BrowseMutex = QStringLiteral("hTDWAutoBrowse");

const QByteArray Manifest = "[context]\n"
                            "kind=4\n"
                            "forum=FSAMPLE\n"
                            "library=9\n"
                            "log=/a/LIB09.LOG\n"
                            "[context FSAMPLE,1]\n"
                            "kind=4\n"
                            "forum=FSAMPLE\n"
                            "library=1\n"
                            "log=/a/LIB01.LOG\n"
                            "[context FSAMPLE,2]\n"
                            "kind=4\n"
                            "forum=FSAMPLE\n"
                            "library=2\n"
                            "log=/a/LIB02.LOG\n"
                            "closeNotice=0\n";

// Quillmap's window as the stand-in sees it: counts the activations it is sent.
struct QuillmapWindow {
    WindowEndpoint endpoint{comms::QuillmapWindowClass};
    int activations = 0;
    QuillmapWindow()
    {
        endpoint.setHandler([this](const BusMessage& m) {
            if (m.number == comms::ActivateMessage)
                ++activations;
            return BusAnswer{1, {}};
        });
        EXPECT_TRUE(endpoint.listen());
    }
};

// Quillmap's notice that the user is done with the library shown.
void closeNotice(Standin& s)
{
    BusMessage m;
    m.number = comms::CloseNotice;
    m.lParam = 77;
    ASSERT_TRUE(WindowBus::post(s.window(), m));
}

} // namespace

TEST(StandinBrowse, EachCloseNoticeMovesToTheNextLibraryAndTheLastEndsTheWalk)
{
    Standin s;
    ASSERT_TRUE(s.startWith(Manifest));
    QuillmapWindow quillmap;
    ASSERT_FALSE(NamedMutex::exists(BrowseMutex));

    ASSERT_TRUE(s.control(QStringLiteral("browse=FSAMPLE,1|FSAMPLE,2|FSAMPLE,1")));
    EXPECT_TRUE(NamedMutex::exists(BrowseMutex));
    ASSERT_TRUE(waitFor([&] { return quillmap.activations == 1; }, 5000));
    EXPECT_EQ(s.text(comms::LibraryNumber), QByteArray("1"));
    EXPECT_EQ(s.send(comms::CloseNoticeWanted)->result, 1) << "a walk asks for the notice";

    struct Step {
        const char* library; // shown after the notice; empty: the walk is over
        int activations;
    };
    const Step steps[] = {{"2", 2}, {"1", 3}, {"", 3}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.activations);
        closeNotice(s);
        if (*step.library == 0) {
            ASSERT_TRUE(waitFor([] { return !NamedMutex::exists(BrowseMutex); }, 5000)) << "the mutex stays held";
            break;
        }
        ASSERT_TRUE(waitFor([&] { return quillmap.activations == step.activations; }, 5000));
        EXPECT_TRUE(NamedMutex::exists(BrowseMutex));
        EXPECT_EQ(s.text(comms::LibraryNumber), QByteArray(step.library));
        // Even a preset that asks for none: browsing goes on only through the notice.
        EXPECT_EQ(s.send(comms::CloseNoticeWanted)->result, 1);
    }
    // A notice after the walk changes nothing.
    closeNotice(s);
    QTest::qWait(200);
    EXPECT_EQ(quillmap.activations, 3);
    EXPECT_EQ(s.received().count(comms::CloseNotice), 4);
}

TEST(StandinBrowse, AWalkIsRefusedWhenItCannotRunAndStopsOnRequest)
{
    Standin s;
    ASSERT_TRUE(s.startWith(Manifest));
    QString reply;
    EXPECT_FALSE(s.control(QStringLiteral("browse=FSAMPLE,1|FSAMPLE,7"), &reply));
    EXPECT_TRUE(reply.contains(QStringLiteral("FSAMPLE,7"))) << reply.toStdString();
    EXPECT_FALSE(NamedMutex::exists(BrowseMutex)) << "a refused walk holds nothing";
    EXPECT_EQ(s.text(comms::LibraryNumber), QByteArray("9")) << "a refused walk changes nothing";

    {
        NamedMutex other;
        ASSERT_TRUE(other.create(BrowseMutex));
        EXPECT_FALSE(s.control(QStringLiteral("browse=FSAMPLE,1"), &reply));
        EXPECT_TRUE(reply.contains(BrowseMutex)) << reply.toStdString();
    }

    // No Quillmap yet: the walk only sets the context, which Quillmap takes when it starts.
    ASSERT_TRUE(s.control(QStringLiteral("browse=FSAMPLE,2")));
    EXPECT_EQ(s.text(comms::LibraryNumber), QByteArray("2"));
    EXPECT_FALSE(s.control(QStringLiteral("browse=FSAMPLE,1"), &reply)) << "one walk at a time";
    EXPECT_TRUE(NamedMutex::exists(BrowseMutex));
    EXPECT_TRUE(s.control(QStringLiteral("browse.stop")));
    EXPECT_FALSE(NamedMutex::exists(BrowseMutex));
}

TEST(StandinBrowse, AWalkGivenAtStartRunsFromTheFirstLibrary)
{
    const QString manifest = writeSandboxFile(QStringLiteral("walk.ini"), Manifest);
    Standin s;
    ASSERT_TRUE(s.start(manifest, {QStringLiteral("--browse"), QStringLiteral("FSAMPLE,2|FSAMPLE,1")}));
    EXPECT_TRUE(NamedMutex::exists(BrowseMutex));
    EXPECT_EQ(s.text(comms::LibraryNumber), QByteArray("2"));
    EXPECT_EQ(s.stop(), 0);
    EXPECT_FALSE(NamedMutex::exists(BrowseMutex)) << "the mutex goes with the stand-in";

    // A walk that cannot start stops the stand-in with the usage code.
    QByteArray err;
    EXPECT_EQ(runProgram(QStringLiteral("tidewire-standin"),
                         {QStringLiteral("--manifest"), manifest, QStringLiteral("--browse"), QStringLiteral("NOPE")},
                         nullptr, &err),
              2);
    EXPECT_TRUE(err.contains("NOPE")) << err.toStdString();
}
