/*
 * Creates the nested panes of the main window and returns raw pointers to them in a MainLayout. A
 * horizontal splitter holds the inspector pane and the file panel, and the file panel stacks the
 * tab bar over a vertical splitter with the list and the viewer. Qt's parent links own everything,
 * so the pointers are valid only while the window keeps its central widget.
 */
#include "MainLayout.h"

#include "comms/ui/NIFTYInspector.h"
#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

namespace qm {

namespace {

// Panes are not collapsible, so dragging a handle stops at a pane's minimum size instead of
// closing it.
QSplitter* splitter(Qt::Orientation orientation, const char* name, int handleWidth, QWidget* parent)
{
    auto* s = new QSplitter(orientation, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setHandleWidth(handleWidth);
    s->setChildrenCollapsible(false);
    return s;
}

// The first pane keeps its size when the window grows; the handle gets its form name.
void finishSplitter(QSplitter& s, const char* handleName)
{
    // Needs both panes in the splitter already: handle 0 is the one Qt never shows, and handle(1)
    // is null until a second widget exists.
    s.handle(1)->setObjectName(QString::fromLatin1(handleName));
    s.setStretchFactor(0, 0);
    s.setStretchFactor(1, 1);
}

} // namespace

MainLayout MainLayout::build(QMainWindow& window, ObjectTree& tree, ListingHost& host)
{
    MainLayout l;
    auto* central = new QWidget(&window);
    central->setObjectName(QStringLiteral("CentralPanel"));
    auto* centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    l.mainSplitter = splitter(Qt::Horizontal, "MainSplitter", 3, central);
    centralLayout->addWidget(l.mainSplitter);

    l.inspectorPanel = new QWidget(l.mainSplitter);
    l.inspectorPanel->setObjectName(QStringLiteral("InspectorPanel"));
    auto* inspectorLayout = new QVBoxLayout(l.inspectorPanel);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    inspectorLayout->setSpacing(0);
    auto* header = new QLabel(QStringLiteral("ｲﾝｽﾍﾟｸﾀ"), l.inspectorPanel);
    header->setObjectName(QStringLiteral("InspectorSwitchPanel"));
    header->setFixedHeight(17);
    header->setFrameStyle(QFrame::Panel | QFrame::Raised);
    inspectorLayout->addWidget(header);
    l.inspector = new NIFTYInspector(tree, host, l.inspectorPanel);
    inspectorLayout->addWidget(l.inspector);
    l.mainSplitter->addWidget(l.inspectorPanel);

    l.filePanel = new QWidget(l.mainSplitter);
    l.filePanel->setObjectName(QStringLiteral("FilePanel"));
    l.mainSplitter->addWidget(l.filePanel);
    finishSplitter(*l.mainSplitter, "Splitter1");
    // The inspector starts hidden but is already in the splitter, so showing it later needs no
    // rebuilding.
    l.inspectorPanel->hide();

    auto* fileLayout = new QHBoxLayout(l.filePanel);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->setSpacing(0);
    // Created without a parent; addLayout() below hands it to the file panel's layout.
    l.listColumn = new QVBoxLayout;
    l.listColumn->setContentsMargins(0, 0, 0, 0);
    l.listColumn->setSpacing(0);
    // The stretch of 1 gives the column the spare width, so a widget added beside it without
    // stretch keeps its own.
    fileLayout->addLayout(l.listColumn, 1);

    l.tabBar = new QTabBar(l.filePanel);
    l.tabBar->setObjectName(QStringLiteral("TabControl1"));
    l.tabBar->addTab(QStringLiteral("ﾃﾞｰﾀﾘｽﾄ"));
    l.tabBar->setExpanding(false);
    l.tabBar->setDrawBase(true);
    l.listColumn->addWidget(l.tabBar);

    l.fileSplitter = splitter(Qt::Vertical, "FileSplitter", 2, l.filePanel);
    // The splitter takes the spare height, so the tab bar stays at its natural height.
    l.listColumn->addWidget(l.fileSplitter, 1);
    l.fileTray = new FileTray(l.fileSplitter);
    l.fileSplitter->addWidget(l.fileTray);
    l.viewer = new ExplanationViewer(l.fileSplitter);
    l.fileSplitter->addWidget(l.viewer);
    // Here the list is the pane that keeps its height, and the viewer takes what the window gains.
    finishSplitter(*l.fileSplitter, "Splitter2");

    // The window takes ownership of the whole tree and would delete a central widget set earlier.
    window.setCentralWidget(central);
    return l;
}

} // namespace qm
