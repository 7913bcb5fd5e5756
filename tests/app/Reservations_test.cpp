// Reservation commands, their marks on the data list, the flush to the auto-pilot script and
// the script editor, run through the window's commands.
#include "AppTestSupport.h"

#include "pad/ReservationCommands.h"
#include "pad/ui/TFileInputForm.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Tidewire's folders in the sandbox, without Tidewire running: the script is its "PAD".
struct ScriptFolders {
    // The folders end in a slash because the script's name is appended directly. The order of the
    // members matters too: script is built from upload, so upload has to be initialized before it.
    QString upload = sandboxDir() + QStringLiteral("/upload/");
    QString download = sandboxDir() + QStringLiteral("/download/");
    QString script = upload + QStringLiteral("QMAP.PAD");

    // Creates both folders and points the settings at them. The tests build this before their
    // TestWindow, so the window finds the settings in place from its start.
    ScriptFolders()
    {
        QDir().mkpath(upload);
        QDir().mkpath(download);
        Registry tidewire(QStringLiteral("Tidewire"));
        tidewire.writeString(QStringLiteral("Env"), QStringLiteral("UploadFolder"), upload);
        tidewire.writeString(QStringLiteral("Env"), QStringLiteral("DownloadFolder"), download);
        tidewire.writeString(QStringLiteral("Env"), QStringLiteral("PAD"), QStringLiteral("QMAP.PAD"));
    }
};

// A forum listing (numbers descending) opened in the window: rows 0, 1, 2 are slots 3, 2, 1.
void openForumListing(TestWindow& w)
{
    // The numbers in the lines turn up again in the script: 3072 bytes become "3K" in the entry's
    // heading, and slot 3 becomes "*EXPL 3".
    const QString path = writeListing(QStringLiteral("logs/pad.log"),
                                      {listingLine(3, "THREE.LZH third", 3072), listingLine(2, "TWO.LZH second", 2048),
                                       listingLine(1, "ONE.LZH first", 1024)});
    ListingContext& context = w.session().context();
    // The context is filled before openListing(). The forum name and the library number come back
    // in the flushed entries as "*GO FSAMPLE" and "*LIB 4".
    context.CurrentLogFile = path;
    context.CurrentForumName = "FSAMPLE";
    context.CurrentLibraryNo = 4;
    w.session().openListing();
    // A failing ASSERT here returns from this helper alone, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_EQ(w.tray().rowCount(), 3);
}

// Clears the earlier selection first, so a command that follows works on exactly these rows. The
// rows are tray positions, not slot numbers.
void selectOnly(FileTray& tray, std::initializer_list<int> rows)
{
    tray.deselectAll();
    for (const int row : rows)
        tray.selectRow(row);
}

int overlay(TestWindow& w, int row) { return w.tray().trayModel().rowAt(row).overlay; }

} // namespace

TEST(Reservations, CommandsMarkTheRowsAndTheFlushWritesTheirEntries)
{
    const ScriptFolders folders;
    TestWindow w;
    ASSERT_NO_FATAL_FAILURE(openForumListing(w));
    FileTray& tray = w.tray();

    selectOnly(tray, {0});
    w.command(Command::ReserveExplanation)->trigger();
    EXPECT_EQ(overlay(w, 0), ExplanationMark);
    selectOnly(tray, {2});
    w.command(Command::ReserveDownload, CommandPlace::Toolbar)->trigger();
    EXPECT_EQ(overlay(w, 2), DownloadMark);
    EXPECT_TRUE(w.prompt.events().empty());
    // Reserving marks the record and writes nothing; the script appears with the flush.
    EXPECT_FALSE(QFileInfo::exists(folders.script));

    w.command(Command::FlushReservations)->trigger();
    // The entries come in slot order, not in the order of reserving: THREE (row 0, slot 3) was
    // reserved first but follows ONE (row 2, slot 1). Lines end in CR LF. A download puts the slot
    // and the file name on lines of their own and closes with an empty line, while an explanation
    // has its slot behind "*EXPL". The blank after "ONE.LZH" is part of the expected name.
    EXPECT_EQ(readAll(folders.script),
              QByteArray("/===    1K ONE.LZH first                            ===\r\n"
                         "*GO FSAMPLE\r\n*LIB 4\r\n*DOWN PROT:BPL\r\n1\r\nONE.LZH \r\n\r\n"
                         "/===    3K THREE.LZH third                          ===\r\n"
                         "*GO FSAMPLE\r\n*LIB 4\r\n*EXPL 3\r\n"));
    EXPECT_EQ(overlay(w, 0), NoMark);
    EXPECT_EQ(overlay(w, 2), NoMark);
    // The flush drops the reservations themselves and not just their marks, so a further flush has
    // nothing left to write for these rows.
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(tray.trayModel().recordAt(row)->reservation);
    EXPECT_TRUE(w.prompt.events().empty());
}

TEST(Reservations, ATakenNameIsReplacedThroughTheFileNameDialog)
{
    const ScriptFolders folders;
    // The name on disk ends in a blank, like the name in the script's download entry. Without that
    // blank the file would not count as taken.
    writeSandboxFile(QStringLiteral("download/ONE.LZH "), "taken");
    TestWindow w;
    ASSERT_NO_FATAL_FAILURE(openForumListing(w));
    selectOnly(w.tray(), {2});
    // No keeps the existing file and leads on to the dialog for another name.
    w.prompt.queueAnswer(BoxAnswer::No);
    QString warning;
    // trigger() below does not return while the modal dialog is open, so the answer has to be
    // scheduled beforehand. The timer fires inside the dialog's own event loop, where the form is
    // the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TFileInputForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        warning = form->warningLabel()->text();
        form->fileName()->setText(QStringLiteral("ONE-2.LZH"));
        form->accept();
    });
    w.command(Command::ReserveDownload)->trigger();
    EXPECT_EQ(w.prompt.boxTexts(), QStringList{QStringLiteral("ONE.LZH  が存在します。削除しますか？")});
    EXPECT_EQ(warning, QStringLiteral("ONE.LZH の代わりのファイル名"));
    const DataRecord* one = w.tray().trayModel().recordAt(2);
    ASSERT_TRUE(one->reservation);
    // Field 5 of the reservation holds the name typed in the dialog, not the one from the listing.
    EXPECT_EQ(one->reservation->value(5), QByteArray("ONE-2.LZH"));
    // The file that held the name is left as it was.
    EXPECT_EQ(readAll(folders.download + QStringLiteral("ONE.LZH ")), QByteArray("taken"));
}

TEST(Reservations, DeletingTheTakenFileTakesItOffTheDownloadTray)
{
    const ScriptFolders folders;
    const QString taken = writeSandboxFile(QStringLiteral("download/ONE.LZH "), "taken");
    TestWindow w;
    ASSERT_NO_FATAL_FAILURE(openForumListing(w));
    ArchTray& archTray = w.part<ArchTray>("ArchTray");
    selectOnly(w.tray(), {2});
    w.tray().focusRow(2);
    // The tray fills some time after row 2 gets the focus, hence the wait. The file has to be on
    // the tray before the command runs, or the count of 0 further down would prove nothing.
    ASSERT_TRUE(waitFor([&] { return archTray.count() == 1; }, 5000)) << "the tray never showed the file";
    ASSERT_EQ(archTray.shownPath(), taken);

    // Yes deletes the file that has the name. The reservation then keeps the listing's name, and
    // no file name dialog is answered here.
    w.prompt.queueAnswer(BoxAnswer::Yes);
    w.command(Command::ReserveDownload)->trigger();
    EXPECT_FALSE(QFileInfo::exists(taken));
    ASSERT_TRUE(w.tray().trayModel().recordAt(2)->reservation);
    // Checked without waiting: the tray has to be empty and hidden by the time the command
    // returns.
    EXPECT_EQ(archTray.count(), 0);
    EXPECT_TRUE(archTray.isHidden());
    // The reservation stays marked on its row.
    EXPECT_EQ(overlay(w, 2), DownloadMark);
}

TEST(Reservations, ABatchAsksOnceAndClearingRemovesTheMarks)
{
    const ScriptFolders folders;
    TestWindow w;
    ASSERT_NO_FATAL_FAILURE(openForumListing(w));
    selectOnly(w.tray(), {0, 1, 2});
    // One answer is queued for three rows, so the question has to cover the whole batch. Its text
    // carries the number of selected rows, here 3.
    w.prompt.queueAnswer(BoxAnswer::Ok);
    w.command(Command::ReserveDownload, CommandPlace::FileTrayPopup)->trigger();
    EXPECT_EQ(w.prompt.boxTexts(), QStringList{QStringLiteral("これら 3 個のファイルをダウンロード予約しますか")});
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(overlay(w, row), DownloadMark);

    selectOnly(w.tray(), {1});
    w.command(Command::ClearReservations)->trigger();
    EXPECT_EQ(overlay(w, 1), NoMark);
    // Clearing takes the reservation off the record along with the mark on the row.
    EXPECT_FALSE(w.tray().trayModel().recordAt(1)->reservation);
    // Still the one box from the batch: clearing a reservation asks nothing.
    EXPECT_EQ(w.prompt.boxes().size(), 1u);
}

TEST(Reservations, ANewListingFlushesTheOldOnesReservationsFirst)
{
    const ScriptFolders folders;
    TestWindow w;
    ASSERT_NO_FATAL_FAILURE(openForumListing(w));
    selectOnly(w.tray(), {1});
    w.command(Command::ReserveExplanation, CommandPlace::FileTrayPopup)->trigger();
    // No flush command is given here. closeListing() itself writes what is pending, while the
    // listing's forum and library are still known for the entry.
    w.session().closeListing();
    EXPECT_EQ(readAll(folders.script),
              QByteArray("/===    2K TWO.LZH second                           ===\r\n"
                         "*GO FSAMPLE\r\n*LIB 4\r\n*EXPL 2\r\n"));
}

TEST(Reservations, AScriptThatCannotBeWrittenIsNamedAndTheReservationsStay)
{
    const ScriptFolders folders;
    const QString missing = sandboxDir() + QStringLiteral("/nowhere/");
    // Replaces the upload folder that ScriptFolders has just set, so it has to come after that
    // object and before the window. The folder is not created, which makes writing the script
    // fail.
    Registry(QStringLiteral("Tidewire")).writeString(QStringLiteral("Env"), QStringLiteral("UploadFolder"), missing);
    TestWindow w;
    ASSERT_NO_FATAL_FAILURE(openForumListing(w));
    selectOnly(w.tray(), {0});
    w.command(Command::ReserveExplanation, CommandPlace::Toolbar)->trigger();
    w.command(Command::FlushReservations, CommandPlace::Toolbar)->trigger();
    ASSERT_EQ(w.prompt.boxes().size(), 1u);
    EXPECT_EQ(w.prompt.boxes()[0].box, BoxKind::Warning);
    // The warning names the full path, put together from the upload folder and the script's name.
    EXPECT_TRUE(w.prompt.boxes()[0].text.contains(missing + QStringLiteral("QMAP.PAD")));
    // The reservation is dropped after a successful write only, so the user can put the folder
    // right and flush again.
    EXPECT_TRUE(w.tray().trayModel().recordAt(0)->reservation);
    EXPECT_EQ(overlay(w, 0), ExplanationMark);

    // Opening another listing stops at the flush: the listing and its reservation stay.
    w.prompt.clearEvents();
    // The flush command reported the failure in a box; closeListing() throws instead, which leaves
    // its caller to stop and report.
    EXPECT_THROW(w.session().closeListing(), CommandError);
    EXPECT_TRUE(w.session().listingOpen());
    EXPECT_TRUE(w.tray().trayModel().recordAt(0)->reservation);
}

TEST(Reservations, TheEditorIsStartedOnTheScript)
{
    const ScriptFolders folders;
    Registry tidewire(QStringLiteral("Tidewire"));
    tidewire.writeString(QStringLiteral("Env"), QStringLiteral("Editor"), QStringLiteral("/usr/bin/editor"));
    // The quotes keep "a b" together. The editor receives three arguments: -w, then a b without
    // its quotes, then the script's path at the end.
    tidewire.writeString(QStringLiteral("Env"), QStringLiteral("EditorOpt"), QStringLiteral("-w \"a b\""));
    TestWindow w;
    w.command(Command::EditScript, CommandPlace::Toolbar)->trigger();
    w.command(Command::EditScript)->trigger();
    // Two calls are expected, one for the toolbar button and one for the menu item, and both must
    // start the editor in the same way.
    const auto started = w.shell.calls(RecordingShell::CallKind::StartProgram);
    ASSERT_EQ(started.size(), 2u);
    for (const auto& call : started) {
        EXPECT_EQ(call.path, QStringLiteral("/usr/bin/editor"));
        EXPECT_EQ(call.arguments, (QStringList{QStringLiteral("-w"), QStringLiteral("a b"), folders.script}));
    }
    EXPECT_TRUE(w.prompt.events().empty());

    // An editor that does not start is named in a warning, not passed over in silence.
    w.shell.setResult(false);
    w.command(Command::EditScript)->trigger();
    ASSERT_FALSE(w.prompt.events().empty());
    // The prompt had no events before the failing start, so the last event belongs to it.
    const RecordingPrompt::Event& box = w.prompt.events().back();
    EXPECT_EQ(box.kind, RecordingPrompt::EventKind::Box);
    EXPECT_EQ(box.box, BoxKind::Warning);
    EXPECT_EQ(box.text,
              QStringLiteral("ｴﾃﾞｨﾀ「/usr/bin/editor」を起動できません。Tidewireの設定のｴﾃﾞｨﾀを確かめてください"));
}

TEST(Reservations, ForumDownloadIsOfferedForASingleExplainedFileFindItem)
{
    // No script folders are set up, because this test looks at the state of the actions and
    // reserves nothing.
    TestWindow w;
    QAction* button = w.command(Command::ReserveForumDownload, CommandPlace::Toolbar);
    const QList<QAction*> items{w.command(Command::ReserveForumDownload),
                                w.command(Command::ReserveForumDownload, CommandPlace::FileTrayPopup),
                                w.command(Command::ReserveForumDownload, CommandPlace::ViewerPopup)};
    // At start: the button is off, the menu items are there.
    EXPECT_FALSE(button->isEnabled());
    for (QAction* item : items) {
        EXPECT_TRUE(item->isVisible()) << item->objectName().toStdString();
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    }

    const QString path =
        writeListing(QStringLiteral("logs/find.log"), {listingLine(1, "ONE.LZH"), listingLine(2, "TWO.LZH")});
    // Set before the listing is opened, so that its rows are taken as file find items.
    w.session().context().IsFileFindContext = true;
    w.session().context().CurrentLogFile = path;
    w.session().openListing();
    FileTray& tray = w.tray();
    // A start position in ExplStart makes row 0 count as explained, and 0 is a valid one. Row 1 is
    // left as the listing gave it and counts as not explained.
    tray.trayModel().recordAt(0)->ExplStart = 0;

    struct Step {
        std::initializer_list<int> rows;
        bool offered;
    };
    // The order inside a step matters. Rows are selected one at a time, the first one alone
    // decides, and adding a second changes nothing. So {0, 1} stays offered from row 0 and {1, 0}
    // stays withheld from row 1, although the same two rows end up selected.
    const Step steps[] = {
        {{0}, true},     // explained
        {{0, 1}, true},  // several: unchanged
        {{1}, false},    // not explained
        {{1, 0}, false}, // several: unchanged
        {{0}, true},
    };
    for (const Step& step : steps) {
        // No refresh follows the deselection, so the state of the previous step stands until the
        // first row of this one is handled.
        tray.deselectAll();
        for (const int row : step.rows) {
            tray.selectRow(row);
            // Each selection counts as a change, also of the row handled last.
            w.dataList().refreshSelection();
        }
        EXPECT_EQ(button->isEnabled(), step.offered) << step.rows.size();
        // The button has a tooltip just while it is offered.
        EXPECT_EQ(button->toolTip().isEmpty(), !step.offered);
        // Menu items are hidden when the command is not offered, whereas the toolbar button stays
        // in place and is disabled.
        for (QAction* item : items)
            EXPECT_EQ(item->isVisible(), step.offered) << item->objectName().toStdString();
    }
}

TEST(Reservations, AHitReservedOnTheResultTabIsFlushedAfterTheListingInItsForumForm)
{
    const ScriptFolders folders;
    TestWindow w;
    ASSERT_NO_FATAL_FAILURE(openForumListing(w));
    selectOnly(w.tray(), {1});
    w.command(Command::ReserveDownload, CommandPlace::Toolbar)->trigger();

    const QString hitLog =
        writeListing(QStringLiteral("logs/FOTHER/lib7.log"), {listingLine(5, "HIT.LZH found", 1024)});
    // The empty criteria let the log's one line through. The forum name and the number 7 given
    // with the log are what the hit's entry later uses, in place of the open listing's FSAMPLE and
    // 4.
    w.searchPresenter().startSearch({}, {{hitLog, "FOTHER", 7}});
    ASSERT_TRUE(waitFor([&] { return !w.searchPresenter().searchRunning(); }, 20000));
    ASSERT_EQ(w.tray().rowCount(), 1);
    // The tray now shows the hits, so row 0 is HIT.LZH. The reserved TWO.LZH is no longer on
    // display but still pending.
    selectOnly(w.tray(), {0});
    w.command(Command::ReserveDownload)->trigger();
    EXPECT_EQ(overlay(w, 0), DownloadMark);

    w.command(Command::FlushReservations)->trigger();
    // One flush covers both sources, the listing first and then the hits, and each entry goes to
    // its own forum and library.
    EXPECT_EQ(readAll(folders.script),
              QByteArray("/===    2K TWO.LZH second                           ===\r\n"
                         "*GO FSAMPLE\r\n*LIB 4\r\n*DOWN PROT:BPL\r\n2\r\nTWO.LZH \r\n\r\n"
                         "/===    1K HIT.LZH found                            ===\r\n"
                         "*GO FOTHER\r\n*LIB 7\r\n*DOWN PROT:BPL\r\n5\r\nHIT.LZH \r\n\r\n"));
    EXPECT_EQ(overlay(w, 0), NoMark);
    // The hit list counts from 1, so at(1) is the hit in tray row 0.
    EXPECT_FALSE(w.session().hitList().at(1)->reservation);
    EXPECT_TRUE(w.prompt.events().empty());
}

TEST(Reservations, AScriptThatCannotBeWrittenAtTheCloseAsksBeforeTheReservationsGo)
{
    const ScriptFolders folders;
    struct Case {
        const char* name;
        int choice; // 0 (the first and escape button) stays, 1 discards them and closes
        bool closes;
    };
    const Case cases[] = {{"stay", 0, false}, {"discard them and close", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script's name is taken by a folder: it cannot be replaced.
        QDir(folders.script).removeRecursively();
        // Both removals are needed, since the round before can leave either kind behind: after
        // "stay" the script is a written file, and mkpath() cannot make a folder where a file
        // stands.
        QFile::remove(folders.script);
        ASSERT_TRUE(QDir().mkpath(folders.script));
        const QString path =
            writeListing(QStringLiteral("logs/close-pad.log"), {listingLine(1, "ONE.LZH first", 1024)});
        // The listing is opened by handing its path to the window. No forum or library is set,
        // which is why the script further down has an empty "*GO " and "*LIB 0".
        TestWindow w({path});
        ASSERT_TRUE(w.showAndSettle());
        ASSERT_EQ(w.tray().rowCount(), 1);
        selectOnly(w.tray(), {0});
        w.command(Command::ReserveExplanation)->trigger();
        ASSERT_TRUE(w.tray().trayModel().recordAt(0)->reservation);
        w.prompt.clearEvents();

        // The choice is the index of a button in the captions checked below. It is queued before
        // close(), which asks the question while it runs.
        w.prompt.queueChoice(c.choice);
        EXPECT_EQ(w->close(), c.closes);
        // The queued choice was used up, so the question really was asked.
        EXPECT_EQ(w.prompt.pendingAnswers(), 0);
        ASSERT_EQ(w.prompt.count(RecordingPrompt::EventKind::Choice), 1);
        EXPECT_EQ(w.prompt.count(RecordingPrompt::EventKind::Box), 0) << "one question, no second box";
        const auto& question = w.prompt.events().back();
        EXPECT_EQ(question.box, BoxKind::Error);
        EXPECT_EQ(question.captions, (QStringList{"予約を残す(&K)", "予約を捨てて終了(&Q)"}));
        EXPECT_TRUE(question.text.startsWith("PAD予約を書き出せませんでした。\n")) << question.text.toStdString();
        EXPECT_TRUE(question.text.contains(folders.script)) << question.text.toStdString();
        if (!c.closes) {
            // Nothing is lost: the listing and its reservation stay, and a close once the
            // script can be written writes it.
            EXPECT_TRUE(w.session().listingOpen());
            ASSERT_TRUE(w.tray().trayModel().recordAt(0)->reservation);
            EXPECT_EQ(overlay(w, 0), ExplanationMark);
            // Frees the script's name, so the second close can write and needs no answer.
            ASSERT_TRUE(QDir(folders.script).removeRecursively());
            EXPECT_TRUE(w->close());
            EXPECT_EQ(readAll(folders.script),
                      QByteArray("/===    1K ONE.LZH first                            ===\r\n"
                                 "*GO \r\n*LIB 0\r\n*EXPL 1\r\n"));
        } else {
            EXPECT_FALSE(w.session().listingOpen());
            // The folder still stands in the script's place: discarding did not write anything.
            EXPECT_TRUE(QFileInfo(folders.script).isDir());
        }
    }
    // The last round leaves the folder behind. It is removed so that it does not block the
    // script's name for later tests.
    QDir(folders.script).removeRecursively();
}

// A hit reserved on the result tab stays pending when the next search replaces the hits, or a
// narrowing search leaves it out: the flush still writes it.
TEST(Reservations, AReservedHitThatTheNextSearchReplacesIsStillFlushed)
{
    const ScriptFolders folders;
    TestWindow w;
    const QString firstLog = writeListing(QStringLiteral("logs/FONE/lib1.log"),
                                          {listingLine(6, "SIX.LZH six", 1024), listingLine(5, "FIVE.LZH five", 1024)});
    w.searchPresenter().startSearch({}, {{firstLog, "FONE", 1}});
    ASSERT_TRUE(waitFor([&] { return !w.searchPresenter().searchRunning(); }, 20000));
    ASSERT_EQ(w.tray().rowCount(), 2);
    // Row 1 is FIVE.LZH, the hit that the narrowing search for "SIX" will leave out.
    selectOnly(w.tray(), {1});
    w.command(Command::ReserveExplanation)->trigger();
    ASSERT_TRUE(w.tray().trayModel().recordAt(1)->reservation);

    // A narrowing search that keeps only SIX.LZH, then a search elsewhere.
    SearchCriteria narrow;
    narrow.Substring = "SIX";
    narrow.Narrow = true;
    // No logs are passed, because a narrowing search works on the hits already there.
    w.searchPresenter().startSearch(narrow, {});
    ASSERT_TRUE(waitFor([&] { return !w.searchPresenter().searchRunning(); }, 20000));
    ASSERT_EQ(w.tray().rowCount(), 1);
    // Row 0 is SIX.LZH now. It gets reserved as well, so one reservation is lost from view by
    // narrowing and the other by the new search.
    selectOnly(w.tray(), {0});
    w.command(Command::ReserveExplanation)->trigger();
    const QString otherLog =
        writeListing(QStringLiteral("logs/FTWO/lib2.log"), {listingLine(7, "SEVEN.LZH seven", 1024)});
    w.searchPresenter().startSearch({}, {{otherLog, "FTWO", 2}});
    ASSERT_TRUE(waitFor([&] { return !w.searchPresenter().searchRunning(); }, 20000));
    // The one row left is SEVEN.LZH, so neither reserved hit is in the tray when the flush runs.
    ASSERT_EQ(w.tray().rowCount(), 1);

    w.command(Command::FlushReservations)->trigger();
    EXPECT_TRUE(w.prompt.events().empty());
    // Builds an entry's heading line, with the text padded to 40 columns. The "1K" is fixed
    // because both hits are 1024 bytes long.
    const auto comment = [](const char* name) {
        return "/===    1K " + QByteArray(name).leftJustified(40, ' ') + " ===\r\n";
    };
    // FIVE comes before SIX, although SIX stood above it in the first result. Both keep the forum
    // and library of the search that found them, FONE and 1, not those of the last search.
    EXPECT_EQ(readAll(folders.script),
              comment("FIVE.LZH five") + "*GO FONE\r\n*LIB 1\r\n*EXPL 5\r\n" + comment("SIX.LZH six")
                  + "*GO FONE\r\n*LIB 1\r\n*EXPL 6\r\n");
    // Written once: a second flush adds nothing.
    w.command(Command::FlushReservations)->trigger();
    // The count stays at one "*EXPL" for each of the two hits, which shows that the first flush
    // let go of the reservations kept from replaced results.
    EXPECT_EQ(readAll(folders.script).count("*EXPL"), 2);
}
