// The main window beside a Tidewire window: the announcement at creation, Tidewire's folders,
// and the first show taking Tidewire's context instead of the command line.
#include "AppTestSupport.h"

#include "comms/TidewireFixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

TEST(TQmapMainTidewire, CreationAnnouncesTheWindowAndReadsTidewiresFolders)
{
    {
        Registry tidewire(QStringLiteral("Tidewire"));
        tidewire.writeString(QStringLiteral("Env"), QStringLiteral("LogFolder"), QStringLiteral("/data/log/"));
        tidewire.writeString(QStringLiteral("Env"), QStringLiteral("UploadFolder"), QStringLiteral("/data/up/"));
        tidewire.writeString(QStringLiteral("Env"), QStringLiteral("DownloadFolder"), QStringLiteral("/data/down/"));
    }
    FakeTidewire tidewire;
    ASSERT_TRUE(tidewire.listen());
    TestWindow w;
    EXPECT_EQ(w.session().folders().LogFolder, "/data/log/");
    EXPECT_EQ(w.session().folders().UploadFolder, "/data/up/");
    EXPECT_EQ(w.session().folders().DownloadFolder, "/data/down/");
    ASSERT_EQ(tidewire.numbers(), QList<quint32>({comms::Announce}));
    const auto self = WindowBus::findWindow(comms::QuillmapWindowClass);
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(tidewire.received()[0].wParam, 0u);
    EXPECT_EQ(tidewire.received()[0].lParam, self->handle);
    // Tidewire's other values are kept; the program's own two are added.
    const Registry key(QStringLiteral("Tidewire"));
    EXPECT_EQ(key.readString(QStringLiteral("Env"), QStringLiteral("LogFolder")), "/data/log/");
    EXPECT_EQ(key.readString(QStringLiteral("Env"), QStringLiteral("QmapUse")), "1");
}

TEST(TQmapMainTidewire, FirstShowOpensTidewiresListingRatherThanTheArgument)
{
    // One record here against two in the argument's listing, so the row count alone tells which
    // file was opened.
    const QString tidewiresLog = writeListing(QStringLiteral("logs/tidewire.log"), {listingLine(7, "SEVEN.LZH")});
    freshOwnSettings();
    const QString argument =
        writeListing(QStringLiteral("logs/argument.log"), {listingLine(2, "TWO.LZH"), listingLine(1, "ONE.LZH")});
    FakeTidewire tidewire;
    // The peer reports this process's own id, since the fake runs inside the test program.
    tidewire.setNumber(comms::ProcessCheck, QCoreApplication::applicationPid());
    tidewire.setText(comms::ContextKind, "4");
    // Titles and the log path travel as CP932 bytes, so non-ASCII text is encoded before it is
    // handed to the peer.
    tidewire.setText(comms::ForumTitle, cp932::fromUnicode(u"ゲームフォーラム"));
    tidewire.setText(comms::LibraryTitle, cp932::fromUnicode(u"パズル"));
    tidewire.setText(comms::LibraryNumber, "12");
    tidewire.setText(comms::ForumGo, "FGAME");
    tidewire.setText(comms::LogFilePath, cp932::fromUnicode(tidewiresLog));
    ASSERT_TRUE(tidewire.listen());

    TestWindow w({argument});
    ASSERT_TRUE(w.showAndSettle());
    EXPECT_EQ(w.session().context().CurrentLogFile, tidewiresLog);
    ASSERT_EQ(w.tray().rowCount(), 1);
    EXPECT_EQ(w.tray().trayModel().text(0, FileTrayModel::NameColumn), "SEVEN.LZH");
    // The record itself carries no forum or library here; both columns are filled from the peer's
    // ForumGo and LibraryNumber.
    EXPECT_EQ(w.tray().trayModel().text(0, FileTrayModel::ForumColumn), "FGAME");
    EXPECT_EQ(w.tray().trayModel().text(0, FileTrayModel::LibraryColumn), "12");
    // Built from three answers: the forum title, then LIB with the number 12, then the library
    // title.
    EXPECT_EQ(w.statusText(0), "ゲームフォーラム LIB 12 パズル");
    EXPECT_TRUE(w.prompt.events().empty());
}

TEST(TQmapMainTidewire, AnActivationWithoutTidewireEmptiesTheListAndItsStatusTexts)
{
    const QString path =
        writeListing(QStringLiteral("logs/left.log"),
                     {listingLine(3, "THREE.LZH"), listingLine(2, "TWO.LZH"), listingLine(1, "ONE.LZH")});
    freshOwnSettings();
    // No peer is listening, so the first show falls back to the argument and loads its three
    // records.
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    ASSERT_EQ(w.tray().rowCount(), 3);
    ASSERT_EQ(w.statusText(1), QStringLiteral("ﾌｧｲﾙの数 3個"));
    ASSERT_FALSE(w.statusText(0).isEmpty());
    // Fills the third panel by hand, so that finding it empty later proves it was cleared.
    w.setStatusText(2, QStringLiteral("THREE.LZH")); // as the selected record's download name

    // Calls the session's activation handler directly, without a real window activation; with no
    // peer to supply a context, the loaded listing is dropped.
    w.session().ActivateMessage();
    EXPECT_EQ(w.tray().rowCount(), 0);
    // The table behind the list must be emptied too, not just the visible rows.
    EXPECT_EQ(w.session().table().MaxDataNo(), 0);
    for (int panel = 0; panel < 3; ++panel)
        EXPECT_EQ(w.statusText(panel), QString()) << "panel " << panel;
    EXPECT_TRUE(w.prompt.events().empty());
}
