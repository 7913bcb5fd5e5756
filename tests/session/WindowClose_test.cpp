// The window's close rule without a window: the listing's part first, then granted, hidden for
// Tidewire's automatic browsing (told to Tidewire when it asked), or refused.
#include "ListingFiles.h"
#include "SessionUnderTest.h"

#include "comms/CommsMessages.h"
#include "platform/NamedMutex.h"
#include "session/ListingRescue.h"
#include "session/WindowClose.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

// Checks the close rule at two levels. decideWindowClose is run over a table of plain facts;
// queryWindowClose is run on a real listing session, where the facts come from writing the listing
// back, the user's answer, a requested termination, the notify byte and the named browsing mutex.
// The session must be open and its context set before the query, since the query itself releases
// the table unless the user stays.
TEST(WindowClose, TheRuleOverEveryCombinationOfFacts)
{
    struct Case {
        const char* name;
        // In order: the user lets the listing go, a termination is under way, browsing is running,
        // and the notify byte. A false first fact outranks the others, a termination outranks
        // browsing, and the byte counts only when the window is hidden: with no browsing, a byte
        // of 1 still tells nothing.
        WindowCloseFacts facts;
        WindowCloseAction action;
        bool tellTidewire;
    };
    using A = WindowCloseAction;
    const Case cases[] = {
        {"the user stays", {false, false, false, 1}, A::Stay, false},
        {"the user stays while browsing", {false, false, true, 1}, A::Stay, false},
        {"the user stays during a termination", {false, true, true, 1}, A::Stay, false},
        {"no browsing", {true, false, false, 1}, A::Close, false},
        {"browsing, no notice wanted", {true, false, true, 0}, A::HideForBrowsing, false},
        {"browsing, notice wanted", {true, false, true, 1}, A::HideForBrowsing, true},
        {"browsing, any non-zero answer", {true, false, true, 0x80}, A::HideForBrowsing, true},
        {"a termination while browsing", {true, true, true, 1}, A::Close, false},
        {"a termination", {true, true, false, 0}, A::Close, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowCloseDecision d = decideWindowClose(c.facts);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.tellTidewire, c.tellTidewire);
    }
}

TEST(WindowClose, TheQueryWritesTheListingBackAndAsksTheBrowsingMutexAfterwards)
{
    struct Case {
        const char* name;
        bool browsing;
        bool terminating;
        quint8 notify;
        WindowCloseAction action;
        bool tellTidewire;
    };
    using A = WindowCloseAction;
    const Case cases[] = {
        {"no browsing", false, false, 1, A::Close, false},
        {"browsing", true, false, 1, A::HideForBrowsing, true},
        {"browsing, no notice wanted", true, false, 0, A::HideForBrowsing, false},
        {"a termination while browsing", true, true, 1, A::Close, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own mutex object. Rows without browsing leave it uncreated, which is
        // how the query learns that no browsing runs.
        NamedMutex browsing;
        if (c.browsing) {
            ASSERT_TRUE(browsing.create(comms::AutoBrowseMutex));
        }
        const QString path = writeListing(QStringLiteral("close/query.log"), {listingLine(1, "ONE.LZH"), ""});
        SessionUnderTest s;
        int flushes = 0;
        // Installed before the listing is opened, so the single flush expected below covers the
        // opening as well as the query.
        s.session.setReservationFlush([&] { ++flushes; });
        // open() contains an ASSERT, which on failure returns from the helper only; this wrapper
        // ends the test too.
        ASSERT_NO_FATAL_FAILURE(s.open(path));
        s.session.context().NotifyCommsOnClose = c.notify;
        if (c.terminating)
            s.session.requestTermination();

        const WindowCloseDecision d = queryWindowClose(s.session);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.tellTidewire, c.tellTidewire);
        // Hidden or closed, the listing has gone back to its file and the table is released.
        EXPECT_EQ(flushes, 1);
        EXPECT_FALSE(s.session.listingOpen());
        EXPECT_EQ(readAll(path), listingLine(1, "ONE.LZH") + "\r\n");
    }
}

TEST(WindowClose, AUserWhoKeepsAnUnwrittenListingStaysAlsoWhileBrowsing)
{
    // Held for the whole test, so that without the user's choice the outcome would be hiding, not
    // closing.
    NamedMutex browsing;
    ASSERT_TRUE(browsing.create(comms::AutoBrowseMutex));
    const QString path = writeListing(QStringLiteral("close-gone/stay.log"), {listingLine(1, "ONE.LZH")});
    SessionUnderTest s;
    ASSERT_NO_FATAL_FAILURE(s.open(path));
    // With browsing running and a non-zero byte, hiding would tell Tidewire, so the false expected
    // below comes from the stay alone.
    s.session.context().NotifyCommsOnClose = 1;
    // The whole folder goes, not just the file, so the write-back has no place to create the file
    // anew and the user has to be asked.
    ASSERT_TRUE(QDir(QFileInfo(path).path()).removeRecursively());

    // Queued ahead, since the prompt is answered inside the query call.
    s.prompt.queueChoice(StayButton);
    const WindowCloseDecision d = queryWindowClose(s.session);
    EXPECT_EQ(d.action, WindowCloseAction::Stay);
    EXPECT_FALSE(d.tellTidewire);
    EXPECT_TRUE(s.session.listingOpen());
    EXPECT_EQ(s.prompt.count(RecordingPrompt::EventKind::Choice), 1);
}
