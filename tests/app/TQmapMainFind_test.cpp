// The Find command beside tidewire-standin serving the sample archive: the criteria dialog,
// created once and kept, a whole-tree search from it, and its hits against quillmap-find's
// for the same criteria.
#include "AppTestSupport.h"

#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "search/ui/TSearchControl.h"
#include "settings/ui/HelpWindow.h"
#include "support/Printers.h"
#include "support/StandinProcess.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

class MainFind : public testing::Test {
protected:
    void SetUp() override
    {
        freshOwnSettings();
        archive = makeSampleArchive();
        // makeSampleArchive returns a path, so a failure inside it has to be picked up here. A
        // fatal failure in SetUp keeps the test body from running on half an archive.
        ASSERT_FALSE(HasFailure());
    }
    void TearDown() override
    {
        w.reset();
        freshOwnSettings();
    }

    void startStandin()
    {
        standin = std::make_unique<Standin>(readWholeFile(archive + QStringLiteral("/manifest.ini")));
        ASSERT_TRUE(standin->start());
    }
    void openWindow()
    {
        w = std::make_unique<TestWindow>();
        ASSERT_TRUE(w->showAndSettle());
        // The start listing is read in the background; a search begun before that has ended could
        // meet records that are still being marked.
        ASSERT_TRUE(waitFor([&] { return !w->session().readerRunning(); }, 20000));
    }
    // Runs `inDialog` once the criteria dialog shows modally (Tidewire's answers are awaited
    // with the event loop running, so the dialog comes some events later).
    void whenShown(const std::function<void(TSearchControl&)>& inDialog)
    {
        // The modal dialog holds the caller in a nested event loop, so the timer is what gets
        // control while it is open. It is a child of the window and goes with it if no dialog
        // comes.
        auto* poll = new QTimer(w->window.get());
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, inDialog] {
            // The cast gives null for no modal widget and for other kinds, such as a message box.
            // The timer then goes on and looks again.
            auto* dialog = qobject_cast<TSearchControl*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before inDialog runs, since events handled in there could otherwise start it
            // a second time. deleteLater is used because this is the timer's own slot.
            poll->stop();
            poll->deleteLater();
            inDialog(*dialog);
            // A function that leaves the dialog open, or returns early on a failed assertion,
            // would keep the modal loop running and the test would hang.
            if (dialog->isVisible())
                dialog->reject();
        });
        poll->start(10);
    }
    // Runs the Find command; `inDialog` runs inside the modal dialog.
    void find(const std::function<void(TSearchControl&)>& inDialog)
    {
        bool ran = false;
        whenShown([&](TSearchControl& d) {
            ran = true;
            inDialog(d);
        });
        // Returns when the modal dialog has closed, so ran and whatever inDialog captured by
        // reference are still alive while it works.
        w->command(Command::Find)->trigger();
        EXPECT_TRUE(ran);
    }
    static void click(TSearchControl& d, const char* button)
    {
        // The buttons are found by object name: Button1 is OK, Button2 closes without a search and
        // Button3 asks for help.
        d.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    // The listing logs Tidewire names that exist, as "GO,number".
    QMap<QString, QString> existingLogs() const
    {
        // Keyed by text such as "FKANJI,1", so the values come out in the order of the keys.
        // Callers sort them before they compare paths.
        QMap<QString, QString> logs;
        bool inLibraries = false;
        for (const QByteArray& raw : readWholeFile(archive + QStringLiteral("/manifest.ini")).split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            // Any section header sets the flag anew, so the entries count from [libraries] up to
            // the next header.
            if (line.startsWith(u'['))
                inLibraries = line == QStringLiteral("[libraries]");
            const qsizetype eq = line.indexOf(u'=');
            // eq > 0 asks for a key in front of the sign, which also passes over blank lines and
            // plain headers, where eq is -1. Logs the manifest names but that are not on disk are
            // left out.
            if (inLibraries && eq > 0 && QFileInfo(line.mid(eq + 1).trimmed()).isFile())
                logs[line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
        }
        return logs;
    }

    QString archive;
    std::unique_ptr<Standin> standin;
    // The window under test, null until openWindow. TheOptionsAreWrittenWhenTheWindowGoes destroys
    // it early, and TearDown's reset then has nothing to do.
    std::unique_ptr<TestWindow> w;
};

TEST_F(MainFind, WithoutTidewireTheCommandSaysSoAndShowsNoDialog)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    // Drops what the start may have reported, so the box and beep below are those of the command.
    w->prompt.clearEvents();
    // Triggered directly and not through find, which would fail because no dialog comes.
    w->command(Command::Find)->trigger();
    EXPECT_EQ(w->prompt.boxTexts(), QStringList{"Tidewireが起動していません"});
    EXPECT_EQ(w->prompt.beeps(), std::vector<BeepKind>{BeepKind::Information});
    // The dialog is not even created, so the check for Tidewire comes before its construction.
    EXPECT_EQ((*w)->findChild<TSearchControl*>(), nullptr);
    EXPECT_FALSE(w->searchPresenter().searchRunning());
}

TEST_F(MainFind, AWholeTreeSearchFindsWhatTheCommandLineToolFinds)
{
    ASSERT_NO_FATAL_FAILURE(startStandin());
    ASSERT_NO_FATAL_FAILURE(openWindow());
    TSearchControl* created = nullptr;
    QStringList defaultRange;
    find([&](TSearchControl& d) {
        // The address is kept after the dialog closes. This holds because the window keeps the
        // dialog hidden instead of deleting it.
        created = &d;
        // The open listing's library is offered first.
        const QListWidget* list = d.findChild<QListWidget*>(QStringLiteral("ListView"));
        for (int i = 0; i < list->count(); ++i)
            defaultRange << list->item(i)->text();
        d.findChild<QLineEdit*>(QStringLiteral("SearchSubEdit"))->setText(QStringLiteral("lzh"));
        // Replaces the default range, already copied above, by the whole tree. The list then shows
        // the single entry NIFTY-Serve.
        click(d, "AllNodeButton");
        click(d, "Button1");
    });
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(defaultRange, QStringList{"LIB(1)ソフトウェア登録"});
    // OK closes the dialog and the search runs on after it, so the hits are complete only when it
    // has ended.
    ASSERT_TRUE(waitFor([&] { return !w->searchPresenter().searchRunning(); }, 30000));

    // The whole tree: every listing log Tidewire names, the forum under an entry the tree does
    // not show included.
    const QMap<QString, QString> logs = existingLogs();
    QStringList rangeLogs, expectedLogs = logs.values();
    QByteArray rangeFile;
    // range() gives the separate logs behind that single entry. Each becomes a line of GO word,
    // library number and path with tabs between, so the tool searches just what the dialog did.
    for (const RangeEntry& e : created->range()) {
        rangeLogs << e.logPath;
        rangeFile += e.goWord + '\t' + QByteArray::number(e.libraryNo) + '\t' + e.logPath.toUtf8() + '\n';
    }
    rangeLogs.sort();
    expectedLogs.sort();
    EXPECT_EQ(rangeLogs, expectedLogs);
    ASSERT_TRUE(rangeLogs.contains(logs.value(QStringLiteral("FKANJI,1"))));

    QByteArray out;
    const QString rangePath = writeSandboxFile(QStringLiteral("range.tsv"), rangeFile);
    ASSERT_EQ(runProgram(QStringLiteral("quillmap-find"),
                         {QStringLiteral("--count"), QStringLiteral("--name"), QStringLiteral("lzh"),
                          QStringLiteral("--range-file"), rangePath},
                         &out),
              0);
    const int expected = out.trimmed().toInt();
    // Without this, a search and a tool that both found nothing would pass as equal.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(w->session().hitList().HitCount(), expected);

    // On the result tab the next Find offers to narrow the hits shown.
    bool offered = false;
    find([&](TSearchControl& d) {
        auto* narrow = d.findChild<QCheckBox*>(QStringLiteral("SiboriCheck"));
        offered = !narrow->isHidden();
        // Narrowing keeps the hits shown as the field to search. The name lzh is still in the
        // dialog and a size of 100 is added.
        narrow->click();
        d.findChild<QLineEdit*>(QStringLiteral("FileSizeEdit"))->setText(QStringLiteral("100"));
        click(d, "Button1");
    });
    EXPECT_TRUE(offered);
    ASSERT_TRUE(waitFor([&] { return !w->searchPresenter().searchRunning(); }, 30000));
    out.clear();
    // The tool has no earlier hits to narrow, so it is given both criteria over the same range. A
    // correct narrowing must come to the same number.
    ASSERT_EQ(
        runProgram(QStringLiteral("quillmap-find"),
                   {QStringLiteral("--count"), QStringLiteral("--name"), QStringLiteral("lzh"),
                    QStringLiteral("--size-kb"), QStringLiteral("100"), QStringLiteral("--range-file"), rangePath},
                   &out),
        0);
    const int narrowed = out.trimmed().toInt();
    EXPECT_GT(narrowed, 0);
    // Fewer than before but not none, so the size really sorted hits out and the equal counts mean
    // something.
    EXPECT_LT(narrowed, expected);
    EXPECT_EQ(w->session().hitList().HitCount(), narrowed);

    // The dialog is kept: the next Find shows the same one, with the range as it was left.
    QStringList kept;
    find([&](TSearchControl& d) {
        // The same address as at the first Find: a dialog made anew would have lost the range and
        // the text checked here.
        EXPECT_EQ(&d, created);
        const QListWidget* list = d.findChild<QListWidget*>(QStringLiteral("ListView"));
        for (int i = 0; i < list->count(); ++i)
            kept << list->item(i)->text();
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("SearchSubEdit"))->text(), QStringLiteral("lzh"));
        click(d, "Button2");
    });
    EXPECT_EQ(kept, QStringList{"NIFTY-Serve"});
    // Three runs of the command have left one dialog under the window.
    EXPECT_EQ((*w)->findChildren<TSearchControl*>().size(), 1);
}

TEST_F(MainFind, AnExplanationTextFindsItsHitsAndTheViewerMarksItInTheCaptureThatMatched)
{
    ASSERT_NO_FATAL_FAILURE(startStandin());
    ASSERT_NO_FATAL_FAILURE(openWindow());
    (*w)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window.get()));
    TSearchControl* dialog = nullptr;
    // whenShown is used instead of find because the command comes from the keyboard here. It has
    // to be set up before the key, which does not return until the dialog is closed.
    whenShown([&](TSearchControl& d) {
        dialog = &d;
        auto* text = d.findChild<QLineEdit*>(QStringLiteral("SearchExplEdit"));
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(text->toolTip().isEmpty());
        text->setText(QStringLiteral("lha"));
        click(d, "AllNodeButton");
        // Enter: the dialog's default button, OK.
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("Button1"));
        ASSERT_TRUE(ok->isDefault());
        ok->click();
        EXPECT_FALSE(d.isVisible());
    });
    // Sent to whichever widget has the focus, so the short-cut goes the way it does for a user.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return !w->searchPresenter().searchRunning(); }, 30000));

    QByteArray rangeFile;
    // The dialog is hidden but still alive, so its range can be read for the tool after the
    // search.
    for (const RangeEntry& e : dialog->range())
        rangeFile += e.goWord + '\t' + QByteArray::number(e.libraryNo) + '\t' + e.logPath.toUtf8() + '\n';
    QByteArray out;
    ASSERT_EQ(runProgram(QStringLiteral("quillmap-find"),
                         {QStringLiteral("--count"), QStringLiteral("-x"), QStringLiteral("lha"),
                          QStringLiteral("--range-file"), writeSandboxFile(QStringLiteral("range.tsv"), rangeFile)},
                         &out),
              0);
    const int expected = out.trimmed().toInt();
    ASSERT_GT(expected, 0);
    EXPECT_EQ(w->session().hitList().HitCount(), expected);

    // Enter on a hit opens the capture that matched, every occurrence marked, the first in view.
    FileTray& tray = w->tray();
    ASSERT_GT(tray.rowCount(), 0);
    // Enter is a short-cut of the list's, which works only while the window is the active
    // one; after the dialogs that went, which window the keys go back to is a matter of timing.
    ASSERT_TRUE(w->takeKeys());
    tray.setFocus();
    tray.selectRow(0);
    tray.focusRow(0);
    QTest::keyClick(&tray, Qt::Key_Return);
    ExplanationViewer& viewer = w->explEdit();
    // The viewer opens and is marked some events after Enter, so both are waited for before the
    // text is read.
    ASSERT_TRUE(waitFor([&] { return viewer.isVisible() && !viewer.extraSelections().isEmpty(); }, 5000));
    const QString shown = viewer.toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("データ名："))) << shown.toStdString();
    const QList<QTextEdit::ExtraSelection> marks = viewer.extraSelections();
    // The search text was lha, yet the marks are LHA: case is not distinguished. count does
    // distinguish it, so this asks for a mark on each upper-case occurrence and for no others.
    EXPECT_EQ(marks.size(), shown.count(QStringLiteral("LHA")));
    for (const QTextEdit::ExtraSelection& m : marks)
        EXPECT_EQ(m.cursor.selectedText(), QStringLiteral("LHA"));
    // The first mark must lie in the visible part. It is enough that the two rectangles overlap.
    EXPECT_TRUE(viewer.viewport()->rect().intersects(viewer.cursorRect(marks.first().cursor)));
}

TEST_F(MainFind, CtrlFWithTheInspectorFocusedMakesItsSelectionTheRange)
{
    // Stored before the window is built, so that the inspector is open from the start.
    Registry(QStringLiteral("Quillmap")).writeBool(QStringLiteral("Env"), QStringLiteral("InspectorDisp"), true);
    ASSERT_NO_FATAL_FAILURE(startStandin());
    ASSERT_NO_FATAL_FAILURE(openWindow());
    (*w)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window.get()));
    NIFTYInspector& view = w->inspector();
    QTreeWidgetItem* second = nullptr;
    // Stops at the first match, since the loop ends as soon as second is set.
    for (QTreeWidgetItemIterator it(&view); *it && !second; ++it)
        if ((*it)->text(0).startsWith(QStringLiteral("LIB(2)")))
            second = *it;
    ASSERT_NE(second, nullptr);
    view.setCurrentItem(second); // opens that listing and gives the tree the focus
    ASSERT_TRUE(waitFor([&] { return !w->session().readerRunning(); }, 20000));
    // The focus comes to the tree later than the listing does. Ctrl+F takes the tree's selection
    // as its range only when the tree has it.
    ASSERT_TRUE(waitFor([&] { return view.hasFocus(); }, 2000));
    // A forum selected in the tree, not the open listing's library, is what the range gets.
    QTreeWidgetItem* forum = nullptr;
    for (QTreeWidgetItemIterator it(&view); *it && !forum; ++it)
        if ((*it)->text(0) == QStringLiteral("ソフトウェア工房フォーラム"))
            forum = *it;
    ASSERT_NE(forum, nullptr);
    view.selectQuietly(forum);

    QStringList range;
    bool shown = false;
    // Leaves the dialog open after copying the range; whenShown then rejects it, which is why no
    // search is running at the end.
    whenShown([&](TSearchControl& d) {
        shown = true;
        const QListWidget* list = d.findChild<QListWidget*>(QStringLiteral("ListView"));
        for (int i = 0; i < list->count(); ++i)
            range << list->item(i)->text();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(shown);
    // One entry with the forum's own text. The library opened above, LIB(2), would appear here if
    // the open listing had been taken.
    EXPECT_EQ(range, QStringList{forum->text(0)});
    EXPECT_FALSE(w->searchPresenter().searchRunning());
}

TEST_F(MainFind, TheDialogsHelpButtonOpensItsTopic)
{
    ASSERT_NO_FATAL_FAILURE(startStandin());
    ASSERT_NO_FATAL_FAILURE(openWindow());
    QUrl page;
    bool visible = false;
    find([&](TSearchControl& d) {
        click(d, "Button3");
        // Help asked for from a modal dialog is a window of that dialog.
        if (auto* help = d.findChild<HelpWindow*>(QStringLiteral("HelpWindow"))) {
            // Copied while the help window exists. The checks come after the dialog has closed and
            // do not touch that window again.
            page = help->currentPage();
            visible = help->isVisible();
        }
        click(d, "Button2");
    });
    EXPECT_TRUE(visible);
    // The fragment names the topic within the help page, so the button leads to the dialog's own
    // section.
    EXPECT_EQ(page.fragment(), QStringLiteral("SearchDialog"));
}

TEST_F(MainFind, TheOptionsAreWrittenWhenTheWindowGoes)
{
    ASSERT_NO_FATAL_FAILURE(startStandin());
    ASSERT_NO_FATAL_FAILURE(openWindow());
    find([&](TSearchControl& d) {
        d.findChild<QCheckBox*>(QStringLiteral("SubDistinguishCaseCheck"))->click();
        // Closes without a search. The changed option must be kept all the same, which shows that
        // it does not depend on OK.
        click(d, "Button2");
    });
    Registry own(QStringLiteral("Quillmap"));
    // Read after the dialog has closed: the store still has the old value, so the dialog itself
    // wrote nothing.
    EXPECT_FALSE(own.readBool(QStringLiteral("Env"), QStringLiteral("UpperDistinguish"), false));
    // Destroying the window is what writes the option. The same Registry object then reads the new
    // value.
    w.reset();
    EXPECT_TRUE(own.readBool(QStringLiteral("Env"), QStringLiteral("UpperDistinguish"), false));
}

TEST_F(MainFind, AWholeTreeSearchOverTheLogFolderAsItIsFindsWhatItFindsOverTheManifest)
{
    // The same search, once beside the sample's manifest and once beside the folder served as
    // it is: the same listings searched, the same hits found.
    const auto search = [&](bool asFolder, QStringList* rangeLogs, QStringList* hits) {
        standin = std::make_unique<Standin>(readWholeFile(archive + QStringLiteral("/manifest.ini")));
        // Both runs start from the same archive. What differs is whether the libraries come from
        // the manifest or from the folder of logs.
        ASSERT_TRUE(asFolder ? standin->startOnFolder(archive + QStringLiteral("/log")) : standin->start());
        ASSERT_NO_FATAL_FAILURE(openWindow());
        TSearchControl* dialog = nullptr;
        find([&](TSearchControl& d) {
            dialog = &d;
            d.findChild<QLineEdit*>(QStringLiteral("SearchSubEdit"))->setText(QStringLiteral("lzh"));
            click(d, "AllNodeButton");
            click(d, "Button1");
        });
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitFor([&] { return !w->searchPresenter().searchRunning(); }, 30000));
        for (const RangeEntry& e : dialog->range())
            *rangeLogs << e.logPath;
        const HitList& found = w->session().hitList();
        // Hits are numbered from 1, so the count itself is a valid position. Each is written as
        // forum, library, number and name, because the records go with the window.
        for (int i = 1; i <= found.HitCount(); ++i) {
            const DataRecord* r = found.at(i);
            *hits << QStringLiteral("%1,%2 %3 %4")
                         .arg(cp932::toUnicode(r->ForumName.view()))
                         .arg(r->LibraryNo)
                         .arg(r->Number)
                         .arg(cp932::toUnicode(r->Name.view()));
        }
        // The two ways of serving may list the libraries in different orders, so both results are
        // sorted before they are compared.
        rangeLogs->sort();
        hits->sort();
        w.reset();
        EXPECT_EQ(standin->stop(), 0);
        standin.reset();
        freshOwnSettings();
    };
    QStringList manifestLogs, manifestHits, folderLogs, folderHits;
    // A failed ASSERT inside the lambda leaves only the lambda. This wrapper makes it end the
    // test, so empty lists are not compared as equal.
    ASSERT_NO_FATAL_FAILURE(search(false, &manifestLogs, &manifestHits));
    ASSERT_NO_FATAL_FAILURE(search(true, &folderLogs, &folderHits));
    QStringList expectedLogs = existingLogs().values();
    expectedLogs.sort();
    EXPECT_EQ(manifestLogs, expectedLogs);
    EXPECT_EQ(folderLogs, manifestLogs);
    // Guards the comparison below: two searches that both found next to nothing would agree as
    // well.
    EXPECT_GT(manifestHits.size(), 20);
    EXPECT_EQ(folderHits, manifestHits);
}

} // namespace
