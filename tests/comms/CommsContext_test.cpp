/*
 * Runs the code that takes over Tidewire's current listing context, from a single fetch up to the
 * first show and the activate message, against a peer on the window bus. A case starts a Standin
 * or a FakeTidewire, picks a preset through control(), calls the function, then compares the
 * context's fields, the calls or boxes recorded by the host or prompt, and the message numbers the
 * peer received. The received list grows as long as the peer lives, so a case that asks twice
 * either slices it or expects the sum. Cases for an absent Tidewire start no peer at all.
 */
#include "TidewireFixture.h"
#include "comms/CommsContext.h"
#include "comms/CommsLink.h"
#include "support/Cp932Text.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using comms::Message;
using test::RecordingHost;
using test::sj;
using test::Standin;

// A context preset per case; the stand-in serves "[context]" until told otherwise.
const QByteArray ContextManifest = R"([tidewire]
treeKey = Tree
[context]
kind = 4
forumTitle = ＦＧＡＬ：ギャラリー
forum = FGAL
log = /logs/FGAL/FGAL12.LOG
libraryTitle = ライブラリ１２
library = 12
closeNotice = 257
[context filefind]
kind = 19
forumTitle = 検索結果
forum = FIND
log = /logs/find.log
libraryTitle = 全体
library = 0
closeNotice = 0
[context five]
kind = 5
forumTitle = x
library = 1
[context empty]
kind =
forumTitle = x
library = 1
[context lib]
kind = 4
forumTitle = 新フォーラム
libraryTitle = 新ライブラリ
library = LIB
forum = NEWGO
log = /logs/new.log
closeNotice = 1
)";

// A context that differs from every value the stand-in serves.
ListingContext previousContext()
{
    // A field that the tested code leaves alone keeps one of these values, which is how the cases
    // tell a stored answer from a skipped one.
    ListingContext c;
    c.IsFileFindContext = true;
    c.CurrentForumTitle = "old forum";
    c.CurrentLibraryTitle = "old library";
    c.CurrentLibraryNo = 77;
    c.CurrentForumName = "OLDGO";
    c.CurrentLogFile = QStringLiteral("/old.log");
    c.NotifyCommsOnClose = 9;
    return c;
}

// CommsWindow is left out on purpose: a fetch that returns false may still change it, as when
// Tidewire is absent and a stale handle becomes 0 while the values here stay. EXPECT rather than
// ASSERT lets one run report every field that differs.
void expectSameValues(const ListingContext& a, const ListingContext& b)
{
    EXPECT_EQ(a.IsFileFindContext, b.IsFileFindContext);
    EXPECT_EQ(a.CurrentForumTitle, b.CurrentForumTitle);
    EXPECT_EQ(a.CurrentLibraryTitle, b.CurrentLibraryTitle);
    EXPECT_EQ(a.CurrentLibraryNo, b.CurrentLibraryNo);
    EXPECT_EQ(a.CurrentForumName, b.CurrentForumName);
    EXPECT_EQ(a.CurrentLogFile, b.CurrentLogFile);
    EXPECT_EQ(a.NotifyCommsOnClose, b.NotifyCommsOnClose);
}

// The order matters as well as the content. Cases that fail midway compare with a prefix: mid(0,
// 4) runs from the kind up to the library number, so a reordered fetch breaks them too.
const QList<quint32> FullFetch{Message::ContextKind,      Message::ForumTitle, Message::LibraryTitle,
                               Message::LibraryNumber,    Message::ForumGo,    Message::LogFilePath,
                               Message::CloseNoticeWanted};

TEST(FetchCommsContext, ForumLibraryContext)
{
    Standin standin(ContextManifest);
    ASSERT_TRUE(standin.start());
    ListingContext context = previousContext();
    RecordingPrompt prompt;
    ASSERT_TRUE(FetchCommsContext(context, prompt));
    EXPECT_NE(context.CommsWindow, 0u);
    // Kind 4 has to clear the flag that previousContext() set; kind 19 sets it in the file find
    // case.
    EXPECT_FALSE(context.IsFileFindContext);
    EXPECT_EQ(context.CurrentForumTitle, sj("ＦＧＡＬ：ギャラリー"));
    EXPECT_EQ(context.CurrentLibraryTitle, sj("ライブラリ１２"));
    EXPECT_EQ(context.CurrentLibraryNo, 12);
    EXPECT_EQ(context.CurrentForumName, QByteArray("FGAL"));
    EXPECT_EQ(context.CurrentLogFile, QStringLiteral("/logs/FGAL/FGAL12.LOG"));
    EXPECT_EQ(context.NotifyCommsOnClose, 1); // the low byte of 257
    EXPECT_TRUE(prompt.events().empty());
    // Asked in this order, and no process check.
    EXPECT_EQ(standin.received(), FullFetch);
}

TEST(FetchCommsContext, FileFindContext)
{
    Standin standin(ContextManifest);
    ASSERT_TRUE(standin.start());
    ASSERT_TRUE(standin.control(QStringLiteral("context=filefind")));
    ListingContext context = previousContext();
    // previousContext() starts with true, which is also what this preset yields, so the flag is
    // turned off first to prove that the fetch writes it.
    context.IsFileFindContext = false;
    RecordingPrompt prompt;
    ASSERT_TRUE(FetchCommsContext(context, prompt));
    EXPECT_TRUE(context.IsFileFindContext);
    EXPECT_EQ(context.CurrentForumTitle, sj("検索結果"));
    EXPECT_EQ(context.CurrentLibraryNo, 0);
    EXPECT_EQ(context.NotifyCommsOnClose, 0);
}

TEST(FetchCommsContext, OtherKindsLeaveTheContextAlone)
{
    Standin standin(ContextManifest);
    ASSERT_TRUE(standin.start());
    for (const char* preset : {"five", "empty"}) {
        SCOPED_TRACE(preset);
        ASSERT_TRUE(standin.control(QStringLiteral("context=") + QLatin1String(preset)));
        const qsizetype before = standin.received().size();
        ListingContext context = previousContext();
        RecordingPrompt prompt;
        EXPECT_FALSE(FetchCommsContext(context, prompt));
        expectSameValues(context, previousContext());
        // A kind that is not accepted is a quiet refusal, unlike a broken talk, which shows a box
        // and beeps. It also ends the talk after the first question, before anything is stored.
        EXPECT_TRUE(prompt.events().empty());
        EXPECT_EQ(standin.received().mid(before), QList<quint32>{Message::ContextKind});
    }
}

// The preset answers "LIB" as the library number. Kind, forum title and library title are already
// in the context by then, so a fetch that returns false can leave it half replaced. The number
// stays 77, and the three questions after it are never sent.
TEST(FetchCommsContext, LibraryNumberThatIsNotANumber)
{
    Standin standin(ContextManifest);
    ASSERT_TRUE(standin.start());
    ASSERT_TRUE(standin.control(QStringLiteral("context=lib")));
    ListingContext context = previousContext();
    RecordingPrompt prompt;
    EXPECT_FALSE(FetchCommsContext(context, prompt));

    // What was stored before the failure keeps its new value; the rest stays.
    EXPECT_FALSE(context.IsFileFindContext);
    EXPECT_EQ(context.CurrentForumTitle, sj("新フォーラム"));
    EXPECT_EQ(context.CurrentLibraryTitle, sj("新ライブラリ"));
    EXPECT_EQ(context.CurrentLibraryNo, 77);
    EXPECT_EQ(context.CurrentForumName, QByteArray("OLDGO"));
    EXPECT_EQ(context.CurrentLogFile, QStringLiteral("/old.log"));
    EXPECT_EQ(context.NotifyCommsOnClose, 9);

    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].box, BoxKind::Error);
    EXPECT_EQ(prompt.boxes()[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Tidewireとの通信に失敗しました"));
    EXPECT_EQ(prompt.beeps(), std::vector<BeepKind>{BeepKind::Error});
    EXPECT_EQ(standin.received(), FullFetch.mid(0, 4));
}

TEST(FetchCommsContext, TidewireAbsentIsSilent)
{
    ListingContext context = previousContext();
    // A stale handle, to show that a failed search resets it to 0 instead of leaving a window that
    // is gone.
    context.CommsWindow = 42;
    RecordingPrompt prompt;
    EXPECT_FALSE(FetchCommsContext(context, prompt));
    EXPECT_EQ(context.CommsWindow, 0u);
    expectSameValues(context, previousContext());
    EXPECT_TRUE(prompt.events().empty());
}

TEST(FetchCommsContext, TidewireThatStopsAnsweringMidwayIsAnError)
{
    test::FakeTidewire tidewire;
    tidewire.setText(Message::ContextKind, "4");
    tidewire.setText(Message::ForumTitle, "new title");
    tidewire.setText(Message::LibraryTitle, "new library");
    // A valid number, so the error can only come from the closed window and not from an answer
    // that does not parse.
    tidewire.setText(Message::LibraryNumber, "3");
    // The window closes while the library title message is being handled. Whether that answer
    // still arrives is left open, so the case checks only the forum title, stored before it, and
    // the log path, which would come after it.
    tidewire.onMessage = [&](const BusMessage& m) {
        if (m.number == Message::LibraryTitle)
            tidewire.close();
    };
    ASSERT_TRUE(tidewire.listen());
    ListingContext context = previousContext();
    RecordingPrompt prompt;
    EXPECT_FALSE(FetchCommsContext(context, prompt));
    EXPECT_EQ(context.CurrentForumTitle, QByteArray("new title"));
    EXPECT_EQ(context.CurrentLogFile, QStringLiteral("/old.log"));
    EXPECT_EQ(prompt.boxTexts(), QStringList{QStringLiteral("Tidewireとの通信に失敗しました")});
}

TEST(LocateCommsWindow, OnlyATidewireThatNamesThisProcess)
{
    EXPECT_EQ(LocateCommsWindow(), 0u);
    Standin standin(ContextManifest);
    ASSERT_TRUE(standin.start());
    const WindowHandle found = LocateCommsWindow();
    EXPECT_NE(found, 0u);
    EXPECT_EQ(found, WindowBus::findWindow(comms::TidewireWindowClass)->handle);
    ASSERT_TRUE(standin.control(QStringLiteral("processCheck=other")));
    EXPECT_EQ(LocateCommsWindow(), 0u);
    ASSERT_TRUE(standin.control(QStringLiteral("processCheck=%1").arg(QCoreApplication::applicationPid())));
    EXPECT_EQ(LocateCommsWindow(), found);
    EXPECT_EQ(standin.received(),
              (QList<quint32>{Message::ProcessCheck, Message::ProcessCheck, Message::ProcessCheck}));
}

TEST(CommsLink, AnswersAndTheirAbsence)
{
    test::FakeTidewire tidewire;
    tidewire.setText(Message::ForumTitle, "title");
    // Wider than a byte, to show that askNumber hands the number back without cutting it to its
    // low byte.
    tidewire.setNumber(Message::CloseNoticeWanted, 0x1234);
    tidewire.setText(Message::LibraryNumber, "x1");
    tidewire.setLibrary("GO,1", QStringLiteral("/a.log"));
    ASSERT_TRUE(tidewire.listen());
    const auto link = CommsLink::find();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->askText(Message::ForumTitle), QByteArray("title"));
    EXPECT_EQ(link->askText(Message::ForumGo), QByteArray()); // answer 0
    EXPECT_EQ(link->askNumber(Message::CloseNoticeWanted), 0x1234);
    EXPECT_THROW(link->askInteger(Message::LibraryNumber), CommsError);
    EXPECT_THROW(link->askInteger(Message::ForumGo), CommsError); // empty is no number
    EXPECT_EQ(link->libraryLogPath("GO,1"), std::optional<QString>(QStringLiteral("/a.log")));
    // A library that Tidewire does not know is an ordinary answer without a value. CommsError is
    // kept for a window that no longer answers or a text that is no number, so callers can skip
    // one library and still stop on a lost Tidewire.
    EXPECT_EQ(link->libraryLogPath("GO,2"), std::nullopt);
    EXPECT_EQ(tidewire.queries(), (QList<QByteArray>{"GO,1", "GO,2"}));

    // The link outlives the window. A new search then finds nothing, while the old link throws on
    // its next question rather than returning an empty answer that could pass for "no value".
    tidewire.close();
    EXPECT_FALSE(CommsLink::find());
    EXPECT_THROW(link->askText(Message::ForumTitle), CommsError);
    EXPECT_THROW(link->libraryLogPath("GO,1"), CommsError);
}

// --- first show ---

TEST(FirstShowContext, TidewireAbsentOpensTheArgument)
{
    RecordingHost host;
    EXPECT_TRUE(FirstShowContext(host, {QStringLiteral("/arg.log")}));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("open /arg.log")});
    EXPECT_EQ(host.context.CommsWindow, 0u);

    // With no argument there is nothing to open, yet the result is still true: having no Tidewire
    // is no reason to cut the first show short.
    RecordingHost bare;
    EXPECT_TRUE(FirstShowContext(bare, {}));
    EXPECT_TRUE(bare.calls.isEmpty());
}

TEST(FirstShowContext, TidewireNamingAnotherProcessCountsAsAbsent)
{
    Standin standin(ContextManifest);
    ASSERT_TRUE(standin.start());
    ASSERT_TRUE(standin.control(QStringLiteral("processCheck=other")));
    RecordingHost host;
    EXPECT_TRUE(FirstShowContext(host, {QStringLiteral("/arg.log")}));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("open /arg.log")});
    EXPECT_EQ(host.context.CommsWindow, 0u);
    // Only the process check was asked; the context was never fetched.
    EXPECT_EQ(standin.received(), QList<quint32>{Message::ProcessCheck});
}

// The listing named by Tidewire is opened and the argument is dropped, not opened after it. The
// first show sends a process check before the fetch, which FetchCommsContext alone does not do.
TEST(FirstShowContext, TidewireContextWinsOverTheArgument)
{
    Standin standin(ContextManifest);
    ASSERT_TRUE(standin.start());
    RecordingHost host;
    EXPECT_TRUE(FirstShowContext(host, {QStringLiteral("/arg.log")}));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("open /logs/FGAL/FGAL12.LOG")});
    EXPECT_NE(host.context.CommsWindow, 0u);
    EXPECT_EQ(standin.received(), QList<quint32>{Message::ProcessCheck} + FullFetch);
}

TEST(FirstShowContext, RefusedContext)
{
    Standin standin(ContextManifest);
    ASSERT_TRUE(standin.start());
    ASSERT_TRUE(standin.control(QStringLiteral("context=five")));

    RecordingHost bare;
    EXPECT_FALSE(FirstShowContext(bare, {})); // the rest of the first show is skipped
    EXPECT_TRUE(bare.calls.isEmpty());

    // An argument rescues a refused context: it is opened and the show goes on. Of several
    // arguments only the first is used.
    RecordingHost withArgument;
    EXPECT_TRUE(FirstShowContext(withArgument, {QStringLiteral("/arg.log"), QStringLiteral("/second.log")}));
    EXPECT_EQ(withArgument.calls, QStringList{QStringLiteral("open /arg.log")});
}

// Asked while the show is under way, taken by its last part without asking again.
TEST(FirstShowContext, AskedAheadIsTakenAsAsked)
{
    Standin standin(ContextManifest);
    ASSERT_TRUE(standin.start());
    const QStringList arguments{QStringLiteral("/arg.log")};
    RecordingHost host;
    // The host starts with the old values, so a write by the early question would show in the
    // comparison below.
    host.context = previousContext();
    const auto asked = AskFirstContext(host.context, arguments);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->taken);
    EXPECT_TRUE(asked->openListing);
    EXPECT_EQ(asked->context.CurrentLogFile, QStringLiteral("/logs/FGAL/FGAL12.LOG"));
    expectSameValues(host.context, previousContext()); // the host's own is left for the show
    EXPECT_TRUE(host.calls.isEmpty());

    // Asking again would now yield library 0 and /logs/find.log, so library 12 and FGAL12.LOG
    // below prove that the stored answer was used.
    ASSERT_TRUE(standin.control(QStringLiteral("context=filefind"))); // too late for this show
    EXPECT_TRUE(FirstShowContext(host, arguments, asked));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("open /logs/FGAL/FGAL12.LOG")});
    EXPECT_NE(host.context.CommsWindow, 0u);
    EXPECT_EQ(host.context.CurrentLibraryNo, 12);
    EXPECT_EQ(standin.received(), QList<quint32>{Message::ProcessCheck} + FullFetch);

    const qsizetype before = standin.received().size();
    ASSERT_TRUE(standin.control(QStringLiteral("context=five")));
    // A refusal is itself an answer: the optional holds a value with taken false, and the show
    // uses it without asking again. Only a talk that failed gives an empty optional.
    const auto refused = AskFirstContext(ListingContext{}, {});
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->taken);
    EXPECT_FALSE(refused->openListing);
    RecordingHost bare;
    EXPECT_FALSE(FirstShowContext(bare, {}, refused));
    EXPECT_TRUE(bare.calls.isEmpty());
    EXPECT_EQ(standin.received().mid(before), (QList<quint32>{Message::ProcessCheck, Message::ContextKind}));
}

// A talk that fails ahead says nothing then; the first show asks again and shows the box.
TEST(FirstShowContext, FailedAheadIsAskedAgainAtTheShow)
{
    Standin standin(ContextManifest);
    ASSERT_TRUE(standin.start());
    ASSERT_TRUE(standin.control(QStringLiteral("context=lib")));
    const QStringList arguments{QStringLiteral("/arg.log")};
    RecordingHost host;
    const auto asked = AskFirstContext(host.context, arguments);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(host.prompts.events().empty());

    // The empty result makes the show start over with its own talk. That one fails as well, and
    // this time the box appears, after which the argument is still opened.
    EXPECT_TRUE(FirstShowContext(host, arguments, asked));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("open /arg.log")});
    EXPECT_EQ(host.prompts.boxTexts(), QStringList{QStringLiteral("Tidewireとの通信に失敗しました")});
    // One attempt is the process check plus the four questions up to the bad library number; the
    // received list holds two such attempts in a row.
    const QList<quint32> failing = QList<quint32>{Message::ProcessCheck} + FullFetch.mid(0, 4);
    EXPECT_EQ(standin.received(), failing + failing);
}

// --- ActivateMessage ---

TEST(ActivateMessageHandler, TakesTidewiresNewContext)
{
    Standin standin(ContextManifest);
    ASSERT_TRUE(standin.start());
    RecordingHost host;
    host.open = true;
    ActivateMessageHandler(host);
    // The old listing and its viewer are closed before the new log is opened, and the window is
    // repainted and shown last.
    EXPECT_EQ(host.calls,
              (QStringList{QStringLiteral("close"), QStringLiteral("closeViewer"),
                           QStringLiteral("open /logs/FGAL/FGAL12.LOG"), QStringLiteral("repaint"),
                           QStringLiteral("show+activate")}));

    // Tidewire moves on while Quillmap runs: the next activation takes the new context.
    ASSERT_TRUE(standin.control(QStringLiteral("context=filefind")));
    host.calls.clear();
    ActivateMessageHandler(host);
    EXPECT_TRUE(host.context.IsFileFindContext);
    // Index 2 because the listing from the first activation is closed first, together with its
    // viewer. value() gives an empty string when the list is shorter, so a missing call fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(host.calls.value(2), QStringLiteral("open /logs/find.log"));
    // Two plain fetches: an activation sends no process check, unlike the first show.
    EXPECT_EQ(standin.received(), FullFetch + FullFetch);
}

TEST(ActivateMessageHandler, TidewireAbsentClosesTheListingOnly)
{
    RecordingHost host;
    host.open = true;
    host.context = previousContext();
    // A leftover handle that must end as 0, although the other context values survive the closed
    // listing.
    host.context.CommsWindow = 5;
    ActivateMessageHandler(host);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("close")});
    EXPECT_FALSE(host.open);
    EXPECT_EQ(host.context.CommsWindow, 0u);
    expectSameValues(host.context, previousContext());
    EXPECT_TRUE(host.prompts.events().empty());
}

TEST(ActivateMessageHandler, NoListingOpenNothingToClose)
{
    Standin standin(ContextManifest);
    ASSERT_TRUE(standin.start());
    // The peer is present but its kind is refused, so nothing is opened, repainted or shown
    // either.
    ASSERT_TRUE(standin.control(QStringLiteral("context=five")));
    RecordingHost host;
    ActivateMessageHandler(host);
    EXPECT_TRUE(host.calls.isEmpty()); // refused context: the window keeps its state
}

TEST(ActivateMessageHandler, IgnoredWhileTheReaderRuns)
{
    Standin standin(ContextManifest);
    ASSERT_TRUE(standin.start());
    RecordingHost host;
    host.open = true;
    // With the reader running, the handler returns before it touches the listing, the context or
    // the bus.
    host.reader = true;
    host.context = previousContext();
    ActivateMessageHandler(host);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(host.open);
    expectSameValues(host.context, previousContext());
    EXPECT_TRUE(standin.received().isEmpty()); // not even asked
}

} // namespace
} // namespace qm
