#include "PaneToggles.h"

#include "comms/CommsLink.h"

#include "platform/Prompt.h"
#include "settings/Settings.h"

#include <QAction>
#include <QScreen>
#include <QSplitter>
#include <QWidget>
#include <algorithm>
#include <numeric>

namespace qm {

using namespace settings;

PaneToggles::PaneToggles(PaneWidgets widgets, PaneHooks hooks, Settings& settings, Prompt& prompt, QObject* parent)
    : QObject(parent),
      w_(widgets),
      hooks_(std::move(hooks)),
      settings_(settings),
      prompt_(prompt),
      fullChangeMode_(settings.read(FullChange))
{
    paneWidth_ = w_.inspectorPanel->width();
    // The pane and the list keep their size when the window or the panel changes; the file
    // panel and the viewer take the difference.
    w_.mainSplitter->setStretchFactor(w_.mainSplitter->indexOf(w_.inspectorPanel), 0);
    w_.mainSplitter->setStretchFactor(w_.mainSplitter->indexOf(w_.filePanel), 1);
    w_.fileSplitter->setStretchFactor(w_.fileSplitter->indexOf(w_.fileTray), 0);
    w_.fileSplitter->setStretchFactor(w_.fileSplitter->indexOf(w_.viewer), 1);
    // The list and the viewer take any height the splitter gives them, as small as it may be.
    for (QWidget* part : {w_.fileTray, w_.viewer}) {
        if (part->minimumHeight() == 0)
            part->setMinimumHeight(1);
    }
    // Only a drag of Splitter1 changes the pane's width.
    connect(w_.mainSplitter, &QSplitter::splitterMoved, this, [this] {
        if (paneShown())
            paneWidth_ = w_.inspectorPanel->width();
    });
}

bool PaneToggles::paneShown() const { return !w_.inspectorPanel->isHidden(); }

int PaneToggles::widenWindow(int by)
{
    QWidget& window = *w_.window;
    int width = window.width() + by;
    if (const QScreen* screen = window.screen(); screen && by > 0) {
        const QRect room = screen->availableGeometry();
        const QRect frame = window.frameGeometry();
        const int frameExtra = frame.width() - window.width();
        if (const int overflow = frame.x() + frameExtra + width - (room.x() + room.width()); overflow > 0)
            window.move(frame.x() - std::min(overflow, std::max(0, frame.x() - room.x())), frame.y());
        width = std::min(width, std::max(window.width(), room.width() - frameExtra));
    }
    const int given = width - window.width();
    window.resize(width, window.height());
    return given;
}

void PaneToggles::hidePane()
{
    const bool shown = paneShown();
    if (shown && w_.inspectorPanel->isVisible())
        paneWidth_ = w_.inspectorPanel->width();
    w_.inspectorPanel->hide();
    w_.mainSplitter->refresh();
    if (shown)
        widenWindow(-(paneWidth_ - widthNotGiven_));
    widthNotGiven_ = 0;
    if (!w_.fileTray->isHidden())
        w_.fileTray->setFocus();
    else
        w_.viewer->setFocus();
}

void PaneToggles::showPane()
{
    w_.inspectorPanel->show();
    w_.mainSplitter->refresh();
    widthNotGiven_ = paneWidth_ - widenWindow(paneWidth_);
    QList<int> sizes = w_.mainSplitter->sizes();
    const int pane = w_.mainSplitter->indexOf(w_.inspectorPanel);
    const int file = w_.mainSplitter->indexOf(w_.filePanel);
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    sizes[pane] = paneWidth_;
    sizes[file] = std::max(1, total - paneWidth_);
    w_.mainSplitter->setSizes(sizes);
}

void PaneToggles::refresh()
{
    if (hooks_.refreshExplanation)
        hooks_.refreshExplanation();
}

void PaneToggles::muted(const std::function<void()>& f)
{
    if (hooks_.withListMuted)
        hooks_.withListMuted(f);
    else
        f();
}

void PaneToggles::toggleInspector()
{
    QAction* item = w_.inspectorItem;
    if (item->isChecked()) {
        item->setChecked(false);
        hidePane();
        return;
    }
    bool opened = false;
    const auto open = [this, item, &opened] {
        if (opened)
            return;
        opened = true;
        item->setChecked(true);
        showPane();
    };
    if (hooks_.treeRead && hooks_.treeRead()) {
        open();
    } else {
        const bool read = hooks_.loadInspector ? hooks_.loadInspector(open)
                                               : (prompt_.alert(BoxKind::Information, tidewireNotRunningText()), false);
        if (!read)
            return; // the pane stays as it was
        open();
    }
    w_.inspectorTree->setFocus();
}

void PaneToggles::setFileTrayHeight(int height)
{
    QSplitter* s = w_.fileSplitter;
    s->refresh();
    QList<int> sizes = s->sizes();
    const int tray = s->indexOf(w_.fileTray);
    const int viewer = s->indexOf(w_.viewer);
    const int handle = w_.fileTray->isHidden() || w_.viewer->isHidden() ? 0 : s->handleWidth();
    sizes[tray] = std::max(0, height);
    hiddenTrayHeight_ = sizes[tray];
    sizes[viewer] = std::max(1, s->height() - handle - sizes[tray]);
    s->setSizes(sizes);
}

int PaneToggles::fileTrayHeight() const { return w_.fileTray->isHidden() ? hiddenTrayHeight_ : w_.fileTray->height(); }

void PaneToggles::toggleViewer()
{
    QAction* item = w_.viewerItem;
    item->setChecked(!item->isChecked());
    const bool v = item->isChecked();
    const bool full = fullChangeMode();

    if (v) {
        if (full) {
            if (!w_.fileTray->isHidden())
                hiddenTrayHeight_ = w_.fileTray->height();
            w_.fileTray->hide();
        } else
            w_.fileTray->show(); // on top, the viewer below it
    }
    // The viewer gets current text before it shows.
    if (full && w_.viewer->isHidden())
        refresh();
    // Splitter2 shows exactly while both the list and the viewer do.
    w_.viewer->setVisible(v);
    if (full && w_.viewer->isHidden())
        refresh();

    if (!v) {
        muted([this] { w_.fileTray->show(); });
        w_.fileTray->setFocus();
    } else {
        const int stored = settings_.read(FileTrayHeightInToggle);
        setFileTrayHeight(std::min(stored, w_.filePanel->height() - 50));
    }
    if (hooks_.scrollSelectionIntoView)
        hooks_.scrollSelectionIntoView();
    if (w_.fileTray->isHidden())
        w_.viewer->setFocus();
    settings_.write(ExplEditInspectorDisp, paneShown());
    if (!full)
        refresh();
}

void PaneToggles::toggleToolbar()
{
    QAction* item = w_.toolbarItem;
    item->setChecked(!item->isChecked());
    w_.toolbar->setVisible(item->isChecked());
    settings_.write(ToolBarDisp, !w_.toolbar->isHidden());
}

bool PaneToggles::viewerEnabled() const { return w_.viewerItem->isChecked(); }

void PaneToggles::closeViewer()
{
    w_.viewerItem->setChecked(true);
    toggleViewer();
}

void PaneToggles::restoreLayout(const QSize& screenSize)
{
    paneWidth_ = settings_.read(InspectorWidth);
    w_.inspectorPanel->resize(paneWidth_, w_.inspectorPanel->height());

    int width = settings_.read(Width);
    if (width >= screenSize.width())
        width = screenSize.width() - 30;
    int height = settings_.read(Height);
    if (height >= screenSize.height())
        height = screenSize.height() - 30;
    // The place is the window's own (restorePlace), set once the size is known.
    w_.window->resize(width, height);

    // The window has the stored width without the pane; the toggle widens it when the pane
    // opens. Closed, or when the tree cannot be read, the pane stays hidden at that width.
    w_.inspectorPanel->hide();
    w_.mainSplitter->refresh();
    w_.inspectorItem->setChecked(!settings_.read(InspectorDisp));
    toggleInspector();

    setFileTrayHeight(settings_.read(FileTrayHeight));

    // In full-switch mode the viewer always starts closed: it would hide the list, and the item
    // being read is not kept across a restart, so the list is where reading goes on from.
    w_.viewerItem->setChecked(!settings_.read(ExplEditDisp) || fullChangeMode());
    toggleViewer();

    w_.toolbarItem->setChecked(!settings_.read(ToolBarDisp));
    toggleToolbar();
}

} // namespace qm
