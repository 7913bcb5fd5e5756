// When the explanation organizer refuses to run: the rule over its facts, and the facts as a
// listing session has them.
#include "ListingFiles.h"
#include "SessionUnderTest.h"

#include "session/OrganizerCheck.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// One row of the table: the facts given and the single reason that has to come out, even if
// several apply.
struct RefusalCase {
    const char* what;
    OrganizeFacts facts;
    OrganizeRefusal expected;
};

// The path is filled in for all rows, also where there is no file. What tells a missing file is a
// size of std::nullopt, and a read size of std::nullopt means that the file was not read to its
// end.
OrganizeFacts facts(bool loaded, bool reading, std::optional<qint64> size, std::optional<qint64> read)
{
    return {.listingLoaded = loaded,
            .readerRunning = reading,
            .explanationPath = QStringLiteral("/logs/a.lfd"),
            .explanationSize = size,
            .sizeRead = read};
}

} // namespace

TEST(OrganizerCheck, TheFirstReasonThatAppliesRefuses)
{
    using R = OrganizeRefusal;
    // The rows fix the order of the reasons: no listing, reader running, no file, changed. Rows
    // with several reasons at once show which one wins. The sizes only have to be equal: 120
    // against 120 passes, while 180 and 60 are both refused, so a shorter file counts as changed
    // too.
    const RefusalCase cases[] = {
        {"read to the end, unchanged", facts(true, false, 120, 120), R::None},
        {"an empty file read to the end", facts(true, false, 0, 0), R::None},
        {"no listing loaded", facts(false, false, 120, 120), R::NoListing},
        {"no listing comes before everything else", facts(false, true, std::nullopt, std::nullopt), R::NoListing},
        {"the reader runs", facts(true, true, 120, 120), R::ReaderRunning},
        {"the reader runs, before a missing file", facts(true, true, std::nullopt, std::nullopt), R::ReaderRunning},
        {"no explanation file", facts(true, false, std::nullopt, std::nullopt), R::NoExplanationFile},
        {"read only in part", facts(true, false, 120, std::nullopt), R::ChangedSinceRead},
        {"grown since it was read", facts(true, false, 180, 120), R::ChangedSinceRead},
        {"shrunk since it was read", facts(true, false, 60, 120), R::ChangedSinceRead},
    };
    for (const RefusalCase& c : cases)
        EXPECT_EQ(organizeRefusal(c.facts), c.expected) << c.what;
}

TEST(OrganizerCheck, TheFactsOfASessionWithoutAListing)
{
    SessionUnderTest s;
    EXPECT_EQ(organizeRefusal(organizeFacts(s.session)), OrganizeRefusal::NoListing);
    // A name alone, not opened.
    s.session.context().CurrentLogFile =
        writeListing(QStringLiteral("organizer-unopened.log"), {listingLine(1, "A.LZH")});
    // The context now names an existing log, but openListing() was not called. The rule must
    // follow the loaded table and not the name.
    EXPECT_EQ(organizeRefusal(organizeFacts(s.session)), OrganizeRefusal::NoListing);
}

TEST(OrganizerCheck, TheFactsOfAListingWithoutExplanations)
{
    SessionUnderTest s;
    ASSERT_NO_FATAL_FAILURE(s.open(writeListing(QStringLiteral("organizer-none.log"), {listingLine(1, "A.LZH")})));
    const OrganizeFacts f = organizeFacts(s.session);
    EXPECT_TRUE(f.listingLoaded);
    // The optional itself has to be empty. A file of 0 bytes would hold the value 0 and is a
    // different case, which the table above lets through.
    EXPECT_FALSE(f.explanationSize);
    EXPECT_EQ(organizeRefusal(f), OrganizeRefusal::NoExplanationFile);
}

TEST(OrganizerCheck, TheFactsFollowTheReaderAndTheFileOnDisk)
{
    const QByteArray explanations = explanationBlock(QStringLiteral("A.LZH"), 1, 2);
    // Written before the listing is opened, since opening is what looks for it and starts the
    // reader. Its ending is in capitals while the log's is not.
    const QString lfd = writeSandboxFile(QStringLiteral("organizer-read.LFD"), explanations);
    SessionUnderTest s;
    s.session.context().CurrentLogFile = writeListing(QStringLiteral("organizer-read.log"), {listingLine(1, "A.LZH")});
    s.session.openListing();
    // The reader hands its blocks over through the event loop, which has not run yet.
    ASSERT_TRUE(s.session.readerRunning());
    EXPECT_EQ(organizeRefusal(organizeFacts(s.session)), OrganizeRefusal::ReaderRunning);

    // Waiting runs the event loop, so the blocks are handed over and the size read becomes known.
    // Facts taken before this point cannot give None.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.session.readerRunning(); }, 20000));
    const OrganizeFacts f = organizeFacts(s.session);
    EXPECT_EQ(f.explanationPath, lfd); // found in the case it has on disk
    // The size is that of the file on disk in bytes. As the refusal is None, the size the reader
    // noted must be the same.
    EXPECT_EQ(f.explanationSize, explanations.size());
    EXPECT_EQ(organizeRefusal(f), OrganizeRefusal::None);

    // Adds a block without opening the listing again. The size on disk is taken anew with each
    // call of organizeFacts(), while the size read stays that of the first reading, so the two no
    // longer agree.
    writeSandboxFile(QStringLiteral("organizer-read.LFD"),
                     explanations + explanationBlock(QStringLiteral("B.LZH"), 2, 1));
    EXPECT_EQ(organizeRefusal(organizeFacts(s.session)), OrganizeRefusal::ChangedSinceRead);
}
