// The explanation viewer on its own: exact bytes shown, Space paging with the hand-over to the
// data list, lines past the end, typed characters, presses that close it, its pop-up.
#include "core/DataRecord.h"
#include "core/ui/ExplanationViewer.h"
#include "platform/Cp932.h"
#include "platform/RecordingPrompt.h"
#include "support/Cp932Text.h"
#include "support/Printers.h"
#include "support/TestEnv.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <set>

namespace qm {
namespace {

using test::sj;

// `count` CR LF lines "line 1", "line 2", …
QByteArray manyLines(int count)
{
    // The last line also ends in CR LF, so the shown document has one more, empty, block: 60 lines
    // make 61 blocks.
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "line " + QByteArray::number(i) + "\r\n";
    return bytes;
}

// A shown, active window holding only the viewer, so it can take the keyboard focus.
class ViewerWindow {
public:
    // The order matters: a widget takes the keyboard focus just in an active window, so the window
    // is shown and activated before setFocus. Zero margins make the viewer as large as the window,
    // which lets a test set the viewer's height by resizing the window.
    ViewerWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        viewer = new ExplanationViewer(&window);
        layout->addWidget(viewer);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        // An EXPECT, since GoogleTest's ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        viewer->setFocus();
        QApplication::processEvents();
    }
    QScrollBar& bar() const { return *viewer->verticalScrollBar(); }

    QWidget window;
    // Owned by the window as its child and deleted with it, so it must not be deleted here.
    ExplanationViewer* viewer = nullptr;
};

TEST(ExplanationViewer, IsTheReadOnlyUnwrappedExplEdit)
{
    ExplanationViewer viewer;
    EXPECT_EQ(viewer.objectName(), QStringLiteral("ExplEdit"));
    EXPECT_TRUE(viewer.isReadOnly());
    EXPECT_EQ(viewer.lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(viewer.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(ExplanationViewer, ShowsExactlyTheGivenBytes)
{
    // The shown text has a single \n for each CR LF, and U+FFFD where the bytes do not decode. The
    // invalid byte's literal is split because the letter b is a hex digit and would join the
    // escape.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString shown;
    };
    const QString header = QStringLiteral("データ名：ＱＭＡＰ．ＬＺＨ");
    const Case cases[] = {
        {"ascii lines", "abc\r\ndef\r\n", QStringLiteral("abc\ndef\n")},
        {"japanese", sj(header) + "\r\n" + sj(QStringLiteral("ｶﾀｶﾅ と 漢字")),
         header + QStringLiteral("\nｶﾀｶﾅ と 漢字")},
        {"invalid byte",
         QByteArray("a\xFF"
                    "b",
                    3),
         QStringLiteral("a\uFFFDb")},
        {"lead byte cut at the end", QByteArray("ab\x82", 3), QStringLiteral("ab\uFFFD")},
        {"nothing", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExplanationViewer viewer;
        // Leftover text makes the empty case meaningful: showing nothing has to clear the viewer.
        viewer.setPlainText(QStringLiteral("old text"));
        viewer.showExplanation(c.bytes);
        EXPECT_EQ(viewer.toPlainText(), c.shown);
    }
}

// The record gives a byte range in the .lfd file that lies beside the .log path passed in. The
// offsets count CP932 bytes, so they are taken from the encoded texts and not from their
// characters.
TEST(ExplanationViewer, LoadExplanationShowsTheRecordsRangeOfTheFile)
{
    const QString dir = test::sandboxDir() + QStringLiteral("/viewer");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QByteArray first = sj(QStringLiteral("データ名：ONE\r\n  1\r\n最初の説明\r\n"));
    const QByteArray second = sj(QStringLiteral("データ名：TWO\r\n  2\r\n二番目の説明\r\n"));
    const QByteArray answer = sj(QStringLiteral("：1\r\n"));
    QFile file(dir + QStringLiteral("/lib.lfd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(first + answer + second + answer);
    // Closed before loading, so that the written bytes are flushed and the viewer reads the whole
    // file.
    file.close();

    DataRecord record;
    // The range starts after the first text and its answer line and ends just before the second
    // answer line, so neither answer may show up.
    record.ExplStart = static_cast<qint32>(first.size() + answer.size());
    record.ExplEnd = static_cast<qint32>(record.ExplStart + second.size());
    RecordingPrompt prompt;
    ExplanationViewer viewer;
    viewer.LoadExplanation(dir + QStringLiteral("/lib.log"), record, prompt);
    EXPECT_EQ(viewer.toPlainText(), QStringLiteral("データ名：TWO\n  2\n二番目の説明\n"));
    EXPECT_TRUE(prompt.events().empty());
}

TEST(ExplanationViewer, LoadExplanationWithoutFileLeavesTheViewerAndUnopenableFileBeeps)
{
    const QString dir = test::sandboxDir() + QStringLiteral("/viewer-missing");
    ASSERT_TRUE(QDir().mkpath(dir));
    DataRecord record;
    record.ExplStart = 0;
    record.ExplEnd = 10;
    RecordingPrompt prompt;
    ExplanationViewer viewer;
    // Known text that both failed loads must leave in place, instead of clearing the viewer.
    viewer.setPlainText(QStringLiteral("as it was"));

    // A file that does not exist is passed over silently, with no beep and no box.
    viewer.LoadExplanation(dir + QStringLiteral("/none.log"), record, prompt);
    EXPECT_EQ(viewer.toPlainText(), QStringLiteral("as it was"));
    EXPECT_TRUE(prompt.events().empty());

    // A folder in the file's place exists but does not open as a file.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/folder.lfd")));
    viewer.LoadExplanation(dir + QStringLiteral("/folder.log"), record, prompt);
    EXPECT_EQ(viewer.toPlainText(), QStringLiteral("as it was"));
    // Exactly one beep over both loads, so it comes from the folder, which exists but cannot be
    // opened.
    EXPECT_EQ(prompt.beeps(), std::vector<BeepKind>{BeepKind::Default});
    EXPECT_EQ(prompt.count(RecordingPrompt::EventKind::Box), 0);
}

// Ranges are given in bytes but shown as characters, so double-byte text and two-byte line ends
// before a mark must both be counted right.
TEST(ExplanationViewer, MarksEveryRangeAndScrollsTheFirstIntoView)
{
    ViewerWindow w;
    // Double-byte text, every kind of line end, the first mark far down.
    QByteArray bytes = sj(u"データ名：A\r\n表示\r") + manyLines(150);
    const qsizetype first = bytes.size();
    bytes += sj(u"ソフト X68000\nと X68000\r\n");
    // The search starts one byte after the first X68000 begins and so finds the second one.
    const qsizetype second = bytes.indexOf("X68000", first + 8);
    // Ranges are half-open. The three double-byte characters and the blank take 7 bytes, so the
    // first X68000 is first+7 up to first+13, though on screen it is just 4 characters into its
    // line.
    w.viewer->showMarkedExplanation(bytes, {{first + 7, first + 13}, {second, second + 6}});
    QApplication::processEvents();
    const QList<QTextEdit::ExtraSelection> marks = w.viewer->extraSelections();
    ASSERT_EQ(marks.size(), 2);
    for (const QTextEdit::ExtraSelection& m : marks)
        EXPECT_EQ(m.cursor.selectedText(), QStringLiteral("X68000"));
    EXPECT_GT(w.bar().value(), 0);
    EXPECT_TRUE(w.viewer->viewport()->rect().intersects(w.viewer->cursorRect(marks.first().cursor)));
    w.viewer->showExplanation("plain\r\n");
    EXPECT_TRUE(w.viewer->extraSelections().isEmpty()) << "another text drops the marks";
}

TEST(ExplanationViewer, SpacePagesToTheEndThenAsksForTheNextRow)
{
    ViewerWindow w;
    w.viewer->showExplanation(manyLines(200));
    QApplication::processEvents();
    // Without more than one page of text the paging below would prove little.
    ASSERT_GT(w.viewer->textEndPosition(), w.bar().pageStep());
    QSignalSpy steps(w.viewer, &ExplanationViewer::rowStepRequested);

    int pages = 0;
    int last = w.bar().value();
    // Presses Space until one asks for the next row. That press is not counted as a page, so pages
    // holds just those that scrolled.
    while (steps.isEmpty()) {
        QTest::keyClick(w.viewer, Qt::Key_Space);
        if (!steps.isEmpty())
            break;
        ++pages;
        EXPECT_GT(w.bar().value(), last) << "page " << pages;
        last = w.bar().value();
        // Ends the test if the row request never comes, instead of looping forever.
        ASSERT_LT(pages, 100);
    }
    // Every page but the last moves a whole page; the last stops at the end of the text.
    const int expectedPages = (w.viewer->textEndPosition() + w.bar().pageStep() - 1) / w.bar().pageStep();
    EXPECT_EQ(pages, expectedPages);
    EXPECT_EQ(w.bar().value(), w.viewer->textEndPosition());
    ASSERT_EQ(steps.size(), 1);
    // The signal's argument is the direction, true for the next row and false for the previous
    // one.
    EXPECT_TRUE(steps.at(0).at(0).toBool());
    EXPECT_EQ(w.viewer->toPlainText().count(u'\n'), 200) << "nothing typed";

    // Shift+Space goes back page by page, then asks for the previous row.
    steps.clear();
    int backPages = 0;
    while (steps.isEmpty() && backPages < 100) {
        QTest::keyClick(w.viewer, Qt::Key_Space, Qt::ShiftModifier);
        if (steps.isEmpty())
            ++backPages;
    }
    EXPECT_EQ(backPages, expectedPages);
    EXPECT_EQ(w.bar().value(), 0);
    ASSERT_EQ(steps.size(), 1);
    EXPECT_FALSE(steps.at(0).at(0).toBool());
}

// The lines shown whole at the viewer's scroll position.
std::set<int> wholeLines(const ExplanationViewer& viewer)
{
    std::set<int> lines;
    // The scroll bar's value is used as a pixel offset into the document, so it can be compared
    // directly with the block rectangles from the layout.
    const int top = viewer.verticalScrollBar()->value();
    const int bottom = top + viewer.viewport()->height();
    QAbstractTextDocumentLayout* layout = viewer.document()->documentLayout();
    for (QTextBlock b = viewer.document()->begin(); b.isValid(); b = b.next()) {
        const QRectF r = layout->blockBoundingRect(b);
        if (r.top() >= top && r.bottom() <= bottom)
            lines.insert(b.blockNumber());
    }
    return lines;
}

// Reading with Space alone: a line cut by the lower edge of one page is not cut by the upper
// edge of the next, whatever the viewer's height, going down and coming back up.
TEST(ExplanationViewer, EveryLineIsSeenWholeOnSomePage)
{
    // Different heights leave a different part of a line at the lower edge. The smallest shows few
    // lines, so a step that is slightly too long would skip one.
    for (const int height : {200, 207, 213, 95}) {
        SCOPED_TRACE(height);
        ViewerWindow w;
        w.window.resize(300, height);
        w.viewer->showExplanation(manyLines(60));
        QApplication::processEvents();
        const int lines = w.viewer->document()->blockCount();
        // Down has to come first: the way up starts from the end that it reached. The seen set is
        // new for each direction, so neither can make up for lines the other missed.
        for (const bool down : {true, false}) {
            SCOPED_TRACE(down ? "down" : "up");
            std::set<int> seen = wholeLines(*w.viewer);
            // ScrollViewerPage returns false when there is nothing left to scroll, which ends the
            // loop. The lines visible before the first page were already put into seen.
            for (int pages = 0; w.viewer->ScrollViewerPage(down); ++pages) {
                ASSERT_LT(pages, 100);
                const std::set<int> shown = wholeLines(*w.viewer);
                ASSERT_FALSE(shown.empty());
                seen.insert(shown.begin(), shown.end());
            }
            EXPECT_EQ(w.bar().value(), down ? w.viewer->textEndPosition() : 0);
            for (int line = 0; line < lines; ++line)
                EXPECT_TRUE(seen.count(line)) << "line " << line << " is never shown whole";
        }
    }
}

TEST(ExplanationViewer, ShortTextOrHiddenViewerHasNoPageToScroll)
{
    ViewerWindow w;
    w.viewer->showExplanation("one line\r\n");
    QApplication::processEvents();
    QSignalSpy steps(w.viewer, &ExplanationViewer::rowStepRequested);
    EXPECT_FALSE(w.viewer->ScrollViewerPage(true));
    EXPECT_FALSE(w.viewer->ScrollViewerPage(false));
    // Space with no page to scroll goes straight to asking for the next row.
    QTest::keyClick(w.viewer, Qt::Key_Space);
    EXPECT_EQ(steps.size(), 1);

    // Long text rules out a short document as the reason, so the refusal below comes from the
    // viewer being hidden.
    w.viewer->showExplanation(manyLines(200));
    QApplication::processEvents();
    w.viewer->hide();
    EXPECT_FALSE(w.viewer->ScrollViewerPage(true));
    EXPECT_EQ(w.bar().value(), 0);
}

TEST(ExplanationViewer, DownScrollsAtMostTenLinesPastTheEndUntilAScrollAboveIt)
{
    ViewerWindow w;
    w.viewer->showExplanation(manyLines(100));
    QApplication::processEvents();
    const int end = w.viewer->textEndPosition();
    const int step = w.viewer->lineStep();
    ASSERT_GT(end, 0);
    ASSERT_TRUE(w.viewer->hasFocus());

    w.bar().setValue(end);
    // 15 presses are more than the allowance, so the last ones must neither move the bar nor raise
    // the count.
    for (int i = 0; i < 15; ++i)
        QTest::keyClick(w.viewer, Qt::Key_Down);
    EXPECT_EQ(w.viewer->endCount(), ExplanationViewer::EndAllowance);
    EXPECT_EQ(w.bar().value(), end + ExplanationViewer::EndAllowance * step);

    // Up scrolls a line back; Down there is still past the end and the allowance is used up.
    QTest::keyClick(w.viewer, Qt::Key_Up);
    // Going up does not give an allowance back while the view is still past the end, so the Down
    // that follows is refused and the bar stays where it was.
    EXPECT_EQ(w.bar().value(), end + (ExplanationViewer::EndAllowance - 1) * step);
    QTest::keyClick(w.viewer, Qt::Key_Down);
    EXPECT_EQ(w.bar().value(), end + (ExplanationViewer::EndAllowance - 1) * step);

    // Space does not page into the room below the end.
    EXPECT_FALSE(w.viewer->ScrollViewerPage(true));

    // A Down above the end renews the allowance and takes the room away again.
    w.bar().setValue(end - 3 * step);
    QTest::keyClick(w.viewer, Qt::Key_Down);
    EXPECT_EQ(w.viewer->endCount(), 0);
    EXPECT_EQ(w.bar().maximum(), end);
    EXPECT_EQ(w.bar().value(), end - 2 * step);
    QTest::keyClick(w.viewer, Qt::Key_Down);
    QTest::keyClick(w.viewer, Qt::Key_Down);
    QTest::keyClick(w.viewer, Qt::Key_Down);
    EXPECT_EQ(w.viewer->endCount(), 1);
    EXPECT_EQ(w.bar().value(), end + step);
}

TEST(ExplanationViewer, LineKeysNeedTheFocusAndNoModifier)
{
    ViewerWindow w;
    w.viewer->showExplanation(manyLines(100));
    QApplication::processEvents();
    // lineKey returns whether it took the key. The two refused calls come first, so the single
    // line step checked afterwards also shows that they scrolled nothing.
    EXPECT_FALSE(w.viewer->lineKey(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_FALSE(w.viewer->lineKey(Qt::Key_Left, Qt::NoModifier));
    EXPECT_TRUE(w.viewer->lineKey(Qt::Key_Down, Qt::NoModifier));
    EXPECT_EQ(w.bar().value(), w.viewer->lineStep());

    auto* other = new QWidget(&w.window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    // Moves the focus away from the viewer while it stays visible, so the refusal that follows
    // depends on the focus alone.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w.viewer->lineKey(Qt::Key_Down, Qt::NoModifier));
    EXPECT_EQ(w.bar().value(), w.viewer->lineStep());
}

// Counts the typed characters that reach the viewer's parent.
class KeyCounter final : public QObject {
public:
    int presses = 0;
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Presses without text, such as a lone Shift, are left out, because the test is about
        // typed characters.
        if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty())
            ++presses;
        // Returning false lets each event go on to the window, so counting does not change what is
        // observed.
        return false;
    }
};

TEST(ExplanationViewer, TypedCharactersAreDroppedSilently)
{
    ViewerWindow w;
    w.viewer->showExplanation("text\r\n");
    KeyCounter counter;
    // Qt passes a key press that a widget ignores on to its parent, so a count of 0 means the
    // viewer itself accepted each character.
    w.window.installEventFilter(&counter);
    QTest::keyClicks(w.viewer, QStringLiteral("abc"));
    QTest::keyClick(w.viewer, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(w.viewer->toPlainText(), QStringLiteral("text\n"));
    EXPECT_EQ(counter.presses, 0);
}

TEST(ExplanationViewer, PressesThatCloseTheViewer)
{
    ViewerWindow w;
    w.viewer->showExplanation("some text to select\r\n");
    qint64 now = 1000;
    // The lambda holds now by reference, so adding to it moves the viewer's time without any
    // waiting.
    w.viewer->setClock([&now] { return now; });
    QSignalSpy closes(w.viewer, &ExplanationViewer::closeRequested);
    // The viewer is a scroll area, whose mouse events arrive at its viewport, so the presses are
    // sent there.
    QWidget* area = w.viewer->viewport();

    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes.size(), 0);
    now += 499; // a second press sooner than 500 ms
    // A different button still pairs with the first press: 1000 and 1499 are 499 ms apart, so the
    // viewer closes.
    QTest::mousePress(area, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(area, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes.size(), 1);

    now += 100; // the press that closed it does not pair with the next
    // At 1599 this is 100 ms after the closing press, so it would close the viewer again if that
    // press were still remembered. It starts a new pair instead, and the press at 2099 is exactly
    // 500 ms later.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(5, 5));
    now += 500; // exactly 500 ms is not sooner
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes.size(), 1);

    // A double click is a press and then a double-click event in its place of the second.
    now += 1000;
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes.size(), 1);
    now += 200;
    // Qt sends a double-click event here and no second press, so the viewer must apply the same
    // time rule to it: 3299 is 200 ms after 3099.
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes.size(), 2);
}

TEST(ExplanationViewer, Win98StyleClosesOnAnyPressUnlessTextIsSelected)
{
    ViewerWindow w;
    w.viewer->showExplanation("some text to select\r\n");
    // In this style a single press is enough and no clock is set, because the time between presses
    // plays no part.
    w.viewer->setWin98UI(true);
    QSignalSpy closes(w.viewer, &ExplanationViewer::closeRequested);
    QWidget* area = w.viewer->viewport();

    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes.size(), 1);

    // With a selection, the press only ends the selection.
    w.viewer->selectAll();
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes.size(), 1);
    EXPECT_FALSE(w.viewer->textCursor().hasSelection());
    // The selection is gone, so a press closes again, and the middle button counts like the left
    // one.
    QTest::mousePress(area, Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes.size(), 2);
}

TEST(ExplanationViewer, PopupMenuItemsAndItsDefaultCloseItem)
{
    ViewerWindow w;
    QMenu* menu = w.viewer->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("ExplEditMenu"));

    // The viewer's own items; its owner's commands go before the separator N4.
    QStringList names;
    QStringList captions;
    for (QAction* a : menu->actions()) {
        names << a->objectName();
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    // Compares the whole list in order, so an extra, missing or moved item fails.
    EXPECT_EQ(names, (QStringList{"ExplEditCloseMenuItem", "N4", "ExplEditCopyMenuItem"}));
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("説明文ﾋﾞｭｰﾜを閉じる"), QStringLiteral("-"),
                           QStringLiteral("選択した文字のｺﾋﾟｰ(&O)")}));
    EXPECT_EQ(menu->defaultAction(), w.viewer->closeItem());
    EXPECT_EQ(w.viewer->commandsEnd()->objectName(), QStringLiteral("N4"));
    EXPECT_TRUE(w.viewer->commandsEnd()->isSeparator());
    EXPECT_EQ(w.viewer->copyItem()->objectName(), QStringLiteral("ExplEditCopyMenuItem"));

    QSignalSpy closes(w.viewer, &ExplanationViewer::closeRequested);
    menu->defaultAction()->trigger();
    EXPECT_EQ(closes.size(), 1);
    QTest::keyClick(w.viewer, Qt::Key_Return);
    EXPECT_EQ(closes.size(), 2);
    // Enter on the keypad arrives with the keypad modifier set, so a check for no modifiers at all
    // would miss it.
    QTest::keyClick(w.viewer, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(closes.size(), 3);
}

TEST(ExplanationViewer, StyleOfTheSlotCoversTheWholeText)
{
    ExplanationViewer viewer;
    viewer.showExplanation("first\r\nsecond\r\n");
    QFont font(QStringLiteral("Monospace"));
    font.setPointSize(17);
    // Applied after the text is shown, so the style has to reach lines that are already there. The
    // first colour is the background and the second the text.
    viewer.applyStyle(font, QColor(0x10, 0x20, 0x30), QColor(0xF0, 0xE0, 0xD0));
    EXPECT_EQ(viewer.document()->defaultFont().pointSize(), 17);
    EXPECT_EQ(viewer.palette().color(QPalette::Active, QPalette::Base), QColor(0x10, 0x20, 0x30));
    // Checked for the inactive group, because the colours must hold when the window is not active
    // too.
    EXPECT_EQ(viewer.palette().color(QPalette::Inactive, QPalette::Text), QColor(0xF0, 0xE0, 0xD0));
    // No character carries its own size: every line shows in the slot's font.
    for (QTextBlock b = viewer.document()->begin(); b.isValid(); b = b.next())
        EXPECT_FALSE(b.charFormat().hasProperty(QTextFormat::FontPointSize)) << b.text().toStdString();
    // The line step follows the new font, so scrolling by lines stays in step with what is shown.
    EXPECT_EQ(viewer.lineStep(), QFontMetrics(font).lineSpacing());
}

} // namespace
} // namespace qm
