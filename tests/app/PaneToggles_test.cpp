// The display toggles and the first show's layout over plain widgets arranged as the main
// window arranges its own.
#include "AppTestSupport.h"
#include "app/frame/PaneToggles.h"
#include "core/ui/ExplanationViewer.h"
#include "platform/RecordingPrompt.h"
#include "platform/Registry.h"
#include "settings/Settings.h"
#include "support/Printers.h"
#include "support/StandinProcess.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>

namespace qm {
namespace {

using namespace settings;

const QSize Screen(1024, 768);

// A window laid out like the main window: pane | file panel, list over viewer, a toolbar.
struct PaneWindow {
    RecordingPrompt prompt;
    Registry registry{QStringLiteral("Quillmap")};
    Settings settings{registry};
    QMainWindow window;
    QSplitter* mainSplitter = nullptr;
    QWidget* pane = nullptr;
    QTreeWidget* tree = nullptr;
    QWidget* filePanel = nullptr;
    QSplitter* fileSplitter = nullptr;
    QListWidget* list = nullptr;
    QTextEdit* viewer = nullptr;
    QToolBar* toolbar = nullptr;
    QAction* inspectorItem = nullptr;
    QAction* viewerItem = nullptr;
    QAction* toolbarItem = nullptr;

    bool treeReadable = false;
    bool treeAlreadyRead = false;     // ObjectTreeRoot is set
    bool runFollowUp = true;          // the stub runs the toggle's follow-up itself
    bool paneShownInFollowUp = false; // the pane was open when the follow-up returned
    int loadCalls = 0;
    int mutedCalls = 0;
    int scrollCalls = 0;
    // Whether the viewer was shown at each request to show the explanation again.
    std::vector<bool> refreshes;
    std::unique_ptr<PaneToggles> toggles;

    // `stubInspector`: LoadInspector answers treeReadable; otherwise the toggles' own answer.
    explicit PaneWindow(bool stubInspector = true)
    {
        registry.deleteKey(); // a fresh start, also when several tests share a process
        mainSplitter = new QSplitter(Qt::Horizontal);
        mainSplitter->setHandleWidth(3);
        mainSplitter->setChildrenCollapsible(false);
        pane = new QWidget;
        auto* paneLayout = new QVBoxLayout(pane);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        tree = new QTreeWidget;
        paneLayout->addWidget(tree);
        filePanel = new QWidget;
        auto* fileLayout = new QVBoxLayout(filePanel);
        fileLayout->setContentsMargins(0, 0, 0, 0);
        fileSplitter = new QSplitter(Qt::Vertical);
        fileSplitter->setHandleWidth(2);
        fileSplitter->setChildrenCollapsible(false);
        list = new QListWidget;
        viewer = new QTextEdit;
        fileSplitter->addWidget(list);
        fileSplitter->addWidget(viewer);
        fileLayout->addWidget(fileSplitter);
        mainSplitter->addWidget(pane);
        mainSplitter->addWidget(filePanel);
        window.setCentralWidget(mainSplitter);
        toolbar = window.addToolBar(QStringLiteral("QMPﾂｰﾙﾊﾞｰ"));
        toolbar->addAction(QStringLiteral("x"));
        inspectorItem = checkable();
        viewerItem = checkable();
        toolbarItem = checkable();

        PaneHooks hooks;
        hooks.treeRead = [this] { return treeAlreadyRead; };
        if (stubInspector) {
            hooks.loadInspector = [this](const std::function<void()>& followUp) {
                ++loadCalls;
                if (treeReadable && runFollowUp) {
                    followUp();
                    paneShownInFollowUp = !pane->isHidden();
                }
                return treeReadable;
            };
        }
        hooks.refreshExplanation = [this] { refreshes.push_back(!viewer->isHidden()); };
        hooks.withListMuted = [this](const std::function<void()>& f) {
            ++mutedCalls;
            f();
        };
        hooks.scrollSelectionIntoView = [this] { ++scrollCalls; };
        toggles =
            std::make_unique<PaneToggles>(PaneWidgets{&window, mainSplitter, pane, tree, filePanel, fileSplitter, list,
                                                      viewer, toolbar, inspectorItem, viewerItem, toolbarItem},
                                          std::move(hooks), settings, prompt);
    }
    QAction* checkable()
    {
        auto* a = new QAction(&window);
        a->setCheckable(true);
        return a;
    }
    // Shows the window as the first show does, then restores the layout.
    void showAndRestore()
    {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        toggles->restoreLayout(Screen);
        settle();
    }
    static void settle() { QApplication::processEvents(); }
    // Gives the file panel this height by changing the window's.
    void setFilePanelHeight(int height)
    {
        window.resize(window.width(), window.height() + height - filePanel->height());
        settle();
        ASSERT_EQ(filePanel->height(), height);
    }
};

TEST(PaneToggles, InspectorOpensTheWindowWiderByThePaneWhenTheTreeReads)
{
    PaneWindow w;
    w.settings.write(Width, 500);
    w.settings.write(InspectorWidth, 180);
    w.settings.write(InspectorDisp, true);
    w.treeReadable = true;
    w.showAndRestore();

    EXPECT_EQ(w.window.width(), 680);
    EXPECT_FALSE(w.pane->isHidden());
    EXPECT_EQ(w.pane->width(), 180);
    EXPECT_TRUE(w.inspectorItem->isChecked());
    EXPECT_EQ(w.loadCalls, 1);
    EXPECT_TRUE(w.paneShownInFollowUp); // opened under LoadInspector's cursor
    EXPECT_TRUE(w.prompt.events().empty());
    EXPECT_TRUE(w.settings.read(ExplEditInspectorDisp)); // written by the viewer toggle

    // Hiding the pane gives the stored width back; the file panel keeps its width.
    const int fileWidth = w.filePanel->width();
    w.toggles->toggleInspector();
    PaneWindow::settle();
    EXPECT_EQ(w.window.width(), 500);
    EXPECT_TRUE(w.pane->isHidden());
    EXPECT_FALSE(w.inspectorItem->isChecked());
    // Splitter1 goes with the pane.
    EXPECT_EQ(w.filePanel->width(), fileWidth + w.mainSplitter->handleWidth());
    EXPECT_TRUE(w.list->hasFocus() || w.viewer->hasFocus());

    // And showing it again widens the window by the same width.
    w.toggles->toggleInspector();
    PaneWindow::settle();
    EXPECT_EQ(w.window.width(), 680);
    EXPECT_EQ(w.pane->width(), 180);
    EXPECT_EQ(w.filePanel->width(), fileWidth);
    EXPECT_TRUE(w.tree->hasFocus());
}

TEST(PaneToggles, WithoutTidewireTheWindowOpensAtTheStoredWidthAfterTheBox)
{
    PaneWindow w(/*stubInspector=*/false);
    w.settings.write(Width, 500);
    w.settings.write(InspectorWidth, 180);
    w.settings.write(InspectorDisp, true);
    w.showAndRestore();

    EXPECT_EQ(w.window.width(), 500);
    EXPECT_TRUE(w.pane->isHidden());
    EXPECT_FALSE(w.inspectorItem->isChecked());
    ASSERT_EQ(w.prompt.boxes().size(), 1u);
    EXPECT_EQ(w.prompt.boxes()[0].box, BoxKind::Information);
    EXPECT_EQ(w.prompt.boxes()[0].text, QStringLiteral("Tidewireが起動していません"));
    EXPECT_EQ(w.prompt.beeps(), std::vector<BeepKind>{BeepKind::Information});

    // The toggle then says the same and changes nothing.
    w.prompt.clearEvents();
    w.toggles->toggleInspector();
    EXPECT_EQ(w.prompt.boxes().size(), 1u);
    EXPECT_EQ(w.window.width(), 500);
    EXPECT_TRUE(w.pane->isHidden());
    EXPECT_FALSE(w.inspectorItem->isChecked());
}

TEST(PaneToggles, AReadTreeOpensThePaneAlsoWhenLoadInspectorLeftTheFollowUp)
{
    PaneWindow w;
    w.settings.write(Width, 500);
    w.treeReadable = true;
    w.runFollowUp = false;
    w.showAndRestore();
    w.toggles->toggleInspector();
    PaneWindow::settle();
    EXPECT_EQ(w.loadCalls, 1);
    EXPECT_FALSE(w.pane->isHidden());
    EXPECT_TRUE(w.inspectorItem->isChecked());
    EXPECT_EQ(w.window.width(), 680);

    // Once the tree is read, the toggle opens the pane without reading it again.
    w.treeAlreadyRead = true;
    w.toggles->toggleInspector();
    w.toggles->toggleInspector();
    PaneWindow::settle();
    EXPECT_EQ(w.loadCalls, 1);
    EXPECT_FALSE(w.pane->isHidden());
    EXPECT_EQ(w.window.width(), 680);
}

TEST(PaneToggles, ClosedInspectorIsNotReadAtTheFirstShow)
{
    PaneWindow w;
    w.settings.write(Width, 500);
    w.treeReadable = true;
    w.showAndRestore();
    EXPECT_EQ(w.window.width(), 500);
    EXPECT_TRUE(w.pane->isHidden());
    EXPECT_EQ(w.loadCalls, 0);
    EXPECT_FALSE(w.settings.read(ExplEditInspectorDisp));
}

TEST(PaneToggles, StoredSizeIsLimitedByTheScreenAndThePlaceIsLeftToTheWindow)
{
    struct Case {
        const char* name;
        int width, height;
        QSize expected;
    };
    const Case cases[] = {
        {"wider and higher than the screen", 2000, 2000, QSize(994, 738)},
        {"exactly the screen", 1024, 768, QSize(994, 738)},
        {"just inside", 1023, 767, QSize(1023, 767)},
        {"the defaults", 500, 400, QSize(500, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaneWindow w;
        w.settings.write(Width, c.width);
        w.settings.write(Height, c.height);
        // A stored place is the window's to restore (restorePlace): the layout keeps off it.
        w.settings.write(IntegerSetting{LeftName, 0}, 10);
        w.settings.write(IntegerSetting{TopName, 0}, 20);
        w.window.move(33, 44);
        w.showAndRestore();
        EXPECT_EQ(w.window.size(), c.expected);
        EXPECT_EQ(w.window.pos(), QPoint(33, 44));
        w.registry.deleteKey();
    }
}

TEST(PaneToggles, FullSwitchReplacesTheListWithTheViewerAndBack)
{
    PaneWindow w;
    w.showAndRestore();
    // Full switch is the default: the viewer starts closed, the list fills the panel.
    EXPECT_TRUE(w.viewer->isHidden());
    EXPECT_FALSE(w.viewerItem->isChecked());
    EXPECT_EQ(w.list->height(), w.fileSplitter->height());

    w.refreshes.clear();
    w.toggles->toggleViewer();
    PaneWindow::settle();
    EXPECT_TRUE(w.viewerItem->isChecked());
    EXPECT_TRUE(w.list->isHidden());
    EXPECT_FALSE(w.viewer->isHidden());
    EXPECT_EQ(w.viewer->height(), w.fileSplitter->height());
    EXPECT_TRUE(w.fileSplitter->handle(1)->isHidden()); // Splitter2
    // The text was asked for before the viewer showed, and not again.
    EXPECT_EQ(w.refreshes, std::vector<bool>{false});
    EXPECT_TRUE(w.viewer->hasFocus());

    w.refreshes.clear();
    const int muted = w.mutedCalls;
    w.toggles->toggleViewer();
    PaneWindow::settle();
    EXPECT_FALSE(w.viewerItem->isChecked());
    EXPECT_FALSE(w.list->isHidden());
    EXPECT_TRUE(w.viewer->isHidden());
    EXPECT_EQ(w.list->height(), w.fileSplitter->height());
    EXPECT_EQ(w.refreshes, std::vector<bool>{false});
    EXPECT_EQ(w.mutedCalls, muted + 1);
    EXPECT_TRUE(w.list->hasFocus());
}

TEST(PaneToggles, SplitModeOpensTheViewerBelowAListNoHigherThanThePanelLess50)
{
    PaneWindow w;
    w.settings.write(FullChange, false);
    w.settings.write(ExplEditDisp, false);
    w.toggles->setFullChangeMode(false);
    w.showAndRestore();
    ASSERT_TRUE(w.viewer->isHidden());
    w.setFilePanelHeight(300);

    w.settings.write(FileTrayHeightInToggle, 400);
    w.refreshes.clear();
    w.toggles->toggleViewer();
    PaneWindow::settle();
    EXPECT_TRUE(w.viewerItem->isChecked());
    EXPECT_FALSE(w.list->isHidden());
    EXPECT_FALSE(w.viewer->isHidden());
    EXPECT_EQ(w.list->height(), 250);
    EXPECT_FALSE(w.fileSplitter->handle(1)->isHidden()); // Splitter2
    EXPECT_LT(w.list->geometry().bottom(), w.viewer->geometry().top());
    EXPECT_EQ(w.refreshes, std::vector<bool>{true}); // once, after the viewer shows

    // A lower stored height is taken as it is; without one the list is 200 high.
    w.toggles->toggleViewer();
    w.settings.write(FileTrayHeightInToggle, 120);
    w.toggles->toggleViewer();
    PaneWindow::settle();
    EXPECT_EQ(w.list->height(), 120);
    w.toggles->toggleViewer();
    w.registry.deleteValue(EnvKey.toString(), FileTrayHeight.name);
    w.toggles->toggleViewer();
    PaneWindow::settle();
    EXPECT_EQ(w.list->height(), 200);

    // Closing gives the whole panel to the list.
    w.toggles->toggleViewer();
    PaneWindow::settle();
    EXPECT_TRUE(w.viewer->isHidden());
    EXPECT_EQ(w.list->height(), w.fileSplitter->height());
    EXPECT_TRUE(w.fileSplitter->handle(1)->isHidden());
}

TEST(PaneToggles, EachToggleFollowsTheWindowsCurrentMode)
{
    PaneWindow w(true);
    w.showAndRestore();
    ASSERT_TRUE(w.viewer->isHidden()); // full switch at the first show

    // The settings dialog switches to split mode: the next opening shares the panel.
    w.toggles->setFullChangeMode(false);
    w.toggles->toggleViewer();
    PaneWindow::settle();
    EXPECT_FALSE(w.viewer->isHidden());
    EXPECT_FALSE(w.list->isHidden());
    w.toggles->toggleViewer();

    w.toggles->setFullChangeMode(true);
    w.toggles->toggleViewer();
    PaneWindow::settle();
    EXPECT_FALSE(w.viewer->isHidden());
    EXPECT_TRUE(w.list->isHidden());
}

TEST(PaneToggles, FirstShowOpensTheViewerAsStoredOnlyInSplitMode)
{
    struct Case {
        const char* name;
        bool fullChange;
        std::optional<bool> stored;
        bool open;
    };
    const Case cases[] = {
        {"split, nothing stored", false, std::nullopt, true},
        {"split, stored closed", false, false, false},
        {"full switch, stored open", true, true, false},
        {"full switch, nothing stored", true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaneWindow w;
        if (c.stored)
            w.settings.write(ExplEditDisp, *c.stored);
        w.settings.write(FileTrayHeight, 90);
        w.toggles->setFullChangeMode(c.fullChange);
        w.showAndRestore();
        EXPECT_EQ(!w.viewer->isHidden(), c.open);
        EXPECT_EQ(w.viewerItem->isChecked(), c.open);
        EXPECT_FALSE(w.list->isHidden());
        if (c.open) {
            EXPECT_EQ(w.list->height(), 90);
        }
        w.registry.deleteKey();
    }
}

TEST(PaneToggles, TheListHeightLeavesTheRestToTheViewer)
{
    PaneWindow w;
    w.window.show();
    PaneWindow::settle();
    w.toggles->setFileTrayHeight(90);
    PaneWindow::settle();
    EXPECT_EQ(w.list->height(), 90);
    EXPECT_EQ(w.viewer->height(), w.fileSplitter->height() - 90 - w.fileSplitter->handleWidth());
}

TEST(PaneToggles, ToolbarToggleShowsAndStoresTheToolbar)
{
    PaneWindow w;
    w.settings.write(ToolBarDisp, false);
    w.showAndRestore();
    EXPECT_TRUE(w.toolbar->isHidden());
    EXPECT_FALSE(w.toolbarItem->isChecked());
    EXPECT_FALSE(w.settings.read(ToolBarDisp));

    w.toggles->toggleToolbar();
    EXPECT_FALSE(w.toolbar->isHidden());
    EXPECT_TRUE(w.toolbarItem->isChecked());
    EXPECT_EQ(w.registry.readString(EnvKey.toString(), QStringLiteral("ToolBarDisp")), QStringLiteral("1"));
    w.toggles->toggleToolbar();
    EXPECT_TRUE(w.toolbar->isHidden());
    EXPECT_EQ(w.registry.readString(EnvKey.toString(), QStringLiteral("ToolBarDisp")), QStringLiteral("0"));
}

TEST(PaneToggles, TheLeftDockStaysAtTheWindowEdgeLeftOfThePane)
{
    PaneWindow w;
    w.settings.write(InspectorDisp, true);
    w.treeReadable = true;
    w.showAndRestore();
    w.window.addToolBar(Qt::LeftToolBarArea, w.toolbar);
    PaneWindow::settle();
    ASSERT_FALSE(w.pane->isHidden());
    EXPECT_EQ(w.toolbar->x(), 0);
    EXPECT_LE(w.toolbar->geometry().right(), w.pane->mapTo(&w.window, QPoint(0, 0)).x());

    // Hiding and showing the pane leaves the dock where it is.
    w.toggles->toggleInspector();
    w.toggles->toggleInspector();
    PaneWindow::settle();
    EXPECT_EQ(w.toolbar->x(), 0);
    EXPECT_LE(w.toolbar->geometry().right(), w.pane->mapTo(&w.window, QPoint(0, 0)).x());
}

TEST(PaneToggles, ADraggedPaneWidthIsTheOneTheToggleUses)
{
    PaneWindow w;
    w.settings.write(Width, 500);
    w.settings.write(InspectorDisp, true);
    w.treeReadable = true;
    w.showAndRestore();
    ASSERT_EQ(w.window.width(), 680);

    QList<int> sizes = w.mainSplitter->sizes();
    sizes[0] = 150;
    sizes[1] += 30;
    w.mainSplitter->setSizes(sizes);
    // What a drag of Splitter1 reports.
    emit w.mainSplitter->splitterMoved(150, 1);
    EXPECT_EQ(w.toggles->inspectorWidth(), 150);
    w.toggles->toggleInspector();
    PaneWindow::settle();
    EXPECT_EQ(w.window.width(), 530);
}

} // namespace
} // namespace qm

// ---- in the main window ----------------------------------------------------------------------

namespace qm {
namespace {

using namespace qm::test;

TEST(PaneTogglesInTheMainWindow, SpaceReadsAWholeListingInTheSplitViewer)
{
    const QString path =
        writeListing(QStringLiteral("logs/read.log"), {listingLine(1, "ONE.LZH"), listingLine(2, "TWO.LZH")});
    const QByteArray answer = cp932::fromUnicode(QStringLiteral("：2")) + "\r\n";
    const QByteArray file = explanationBlock(QStringLiteral("ONE.LZH"), 1, 3) + answer
        + explanationBlock(QStringLiteral("TWO.LZH"), 2, 300) + answer;
    {
        QFile lfd(sandboxDir() + QStringLiteral("/logs/read.lfd"));
        ASSERT_TRUE(lfd.open(QIODevice::WriteOnly));
        lfd.write(file);
    }
    freshOwnSettings();
    {
        Registry own(QStringLiteral("Quillmap"));
        own.writeBool(QStringLiteral("Env"), QStringLiteral("FullChange"), false);
        own.writeBool(QStringLiteral("Env"), QStringLiteral("ExplEditDisp"), false);
    }
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.session().readerRunning(); }, 20000));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    FileTray& tray = w.tray();
    ExplanationViewer& viewer = w.explEdit();
    // Slots are listed highest first: TWO.LZH, then ONE.LZH.
    ASSERT_EQ(tray.rowCount(), 2);
    const DataRecord& two = *tray.trayModel().recordAt(0);
    const DataRecord& one = *tray.trayModel().recordAt(1);
    ASSERT_EQ(tray.selectedRows(), QList<int>({0}));

    w.openExplanation();
    QApplication::processEvents();
    ASSERT_TRUE(viewer.isVisible());
    EXPECT_TRUE(tray.isVisible()); // split: the list above the viewer
    viewer.setFocus();
    EXPECT_EQ(viewer.toPlainText(), shownText(file, two));
    ASSERT_TRUE(viewer.hasFocus());

    int pages = 0;
    while (tray.selectedRows() == QList<int>({0}) && pages < 100) {
        QTest::keyClick(&viewer, Qt::Key_Space);
        ++pages;
    }
    EXPECT_GT(pages, 2); // paged through the long explanation before moving on
    EXPECT_EQ(tray.selectedRows(), QList<int>({1}));
    EXPECT_EQ(viewer.toPlainText(), shownText(file, one));
    EXPECT_EQ(viewer.verticalScrollBar()->value(), 0);

    // At the last row, Space pages to the end of its text and then changes nothing.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&viewer, Qt::Key_Space);
    EXPECT_EQ(tray.selectedRows(), QList<int>({1}));
    EXPECT_EQ(viewer.toPlainText(), shownText(file, one));
    EXPECT_EQ(viewer.verticalScrollBar()->value(), viewer.textEndPosition());
    // Shift+Space pages back to the top, then goes to the row before.
    int backPages = 0;
    while (tray.selectedRows() == QList<int>({1}) && backPages < 100) {
        QTest::keyClick(&viewer, Qt::Key_Space, Qt::ShiftModifier);
        ++backPages;
    }
    EXPECT_EQ(tray.selectedRows(), QList<int>({0}));
    EXPECT_EQ(viewer.toPlainText(), shownText(file, two));

    // Enter closes the viewer and gives the panel back to the list.
    QTest::keyClick(&viewer, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(tray.isVisible());
    EXPECT_EQ(tray.height(), w->findChild<QWidget*>(QStringLiteral("FileSplitter"))->height());

    EXPECT_TRUE(w.prompt.events().empty());
}

TEST(PaneTogglesInTheMainWindow, SpaceReadsAWholeListingInTheFullSwitchViewer)
{
    const QString path =
        writeListing(QStringLiteral("logs/full.log"),
                     {listingLine(1, "ONE.LZH"), listingLine(2, "TWO.LZH"), listingLine(3, "THREE.LZH")});
    const QByteArray answer = cp932::fromUnicode(QStringLiteral("：2")) + "\r\n";
    const QByteArray file = explanationBlock(QStringLiteral("ONE.LZH"), 1, 3) + answer
        + explanationBlock(QStringLiteral("TWO.LZH"), 2, 300) + answer
        + explanationBlock(QStringLiteral("THREE.LZH"), 3, 5) + answer;
    writeSandboxFile(QStringLiteral("logs/full.lfd"), file);
    freshOwnSettings(); // the default: full switch
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.session().readerRunning(); }, 20000));
    ASSERT_TRUE(w.fullChangeMode());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    FileTray& tray = w.tray();
    ExplanationViewer& viewer = w.explEdit();
    ASSERT_EQ(tray.rowCount(), 3); // THREE, TWO, ONE
    const DataRecord& three = *tray.trayModel().recordAt(0);
    const DataRecord& two = *tray.trayModel().recordAt(1);
    const DataRecord& one = *tray.trayModel().recordAt(2);

    w.openExplanation();
    QApplication::processEvents();
    ASSERT_TRUE(viewer.isVisible());
    ASSERT_FALSE(tray.isVisible());
    viewer.setFocus();
    ASSERT_TRUE(viewer.hasFocus());
    EXPECT_EQ(viewer.toPlainText(), shownText(file, three));

    // Space at the end of a text goes on to the next item and shows its text, in the viewer
    // that stands in for the list.
    QTest::keyClick(&viewer, Qt::Key_Space);
    EXPECT_EQ(tray.selectedRows(), QList<int>({1}));
    EXPECT_EQ(viewer.toPlainText(), shownText(file, two));
    int pages = 0;
    while (tray.selectedRows() == QList<int>({1}) && pages < 100) {
        QTest::keyClick(&viewer, Qt::Key_Space);
        ++pages;
    }
    EXPECT_GT(pages, 2); // the long text was paged through first
    EXPECT_EQ(tray.selectedRows(), QList<int>({2}));
    EXPECT_EQ(viewer.toPlainText(), shownText(file, one));
    EXPECT_EQ(viewer.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_FALSE(tray.isVisible());
    // The last item: Space changes nothing more.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&viewer, Qt::Key_Space);
    EXPECT_EQ(tray.selectedRows(), QList<int>({2}));
    EXPECT_EQ(viewer.toPlainText(), shownText(file, one));

    // Shift+Space goes back the same way.
    int backPages = 0;
    while (tray.selectedRows() == QList<int>({2}) && backPages < 100) {
        QTest::keyClick(&viewer, Qt::Key_Space, Qt::ShiftModifier);
        ++backPages;
    }
    EXPECT_EQ(tray.selectedRows(), QList<int>({1}));
    EXPECT_EQ(viewer.toPlainText(), shownText(file, two));

    // Enter gives the panel back to the list, on the item reached.
    QTest::keyClick(&viewer, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(tray.isVisible());
    EXPECT_EQ(tray.selectedRows(), QList<int>({1}));
    EXPECT_TRUE(w.prompt.events().empty());
    w.window.reset();
    freshOwnSettings();
}

} // namespace
} // namespace qm
