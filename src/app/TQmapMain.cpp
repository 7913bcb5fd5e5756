/*
 * The main window owns the ListingSession and one presenter for each area of work, and mostly
 * passes calls on: the session's view calls go to the presenter concerned, and presenters reach
 * each other through lambdas made here. Those lambdas read the member pointers when they run, so a
 * hook may name a presenter that is built later, as long as nobody calls it before then.
 * Construction goes from widgets through menus and toolbar to the command bindings, then the
 * message endpoint, then FormCreate. The first show restores the layout and queues the opening of
 * the first listing. Closing asks the browse presenter, and destruction stores the settings while
 * the widgets still exist. Commands and lifecycle steps pass through the session's runCommand, so
 * the session has to outlive them.
 */
#include "TQmapMain.h"

#include "app/browse/AutoBrowsePresenter.h"
#include "app/frame/MainCommands.h"
#include "app/frame/MainLayout.h"
#include "app/frame/MainToolbar.h"
#include "app/frame/PaneToggles.h"
#include "app/frame/StatusPanels.h"
#include "app/frame/ToolbarPlacement.h"
#include "app/frame/WindowPlace.h"
#include "app/frame/WindowStyles.h"
#include "app/help/HelpPresenter.h"
#include "app/organizer/OrganizerPresenter.h"
#include "app/reservations/ReservationPresenter.h"
#include "app/search/SearchPresenter.h"
#include "app/settings/SettingsPresenter.h"
#include "app/tray/DownloadTrayPresenter.h"

#include "app/datalist/DataListPresenter.h"

#include "comms/CommsLink.h"
#include "comms/CommsMessages.h"
#include "comms/ui/NIFTYInspector.h"
#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "pad/ui/ArchTray.h"
#include "platform/Prompt.h"
#include "platform/WindowBus.h"
#include "platform/ui/WaitCursor.h"
#include "session/ListingSession.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

namespace qm {

using namespace settings;

// The two settings objects are constructed from the two registry members, which therefore have to
// be declared before them in the class: members are initialised in declaration order. The
// parameter is moved from in the first initialiser, so everything after it must read services_.
TQmapMain::TQmapMain(AppServices services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      ownRegistry_(comms::QuillmapProduct),
      tidewireRegistry_(comms::TidewireProduct),
      own_(ownRegistry_),
      tidewire_(tidewireRegistry_)
{
    setObjectName(QStringLiteral("QmapMain"));
    setWindowTitle(QStringLiteral("Quillmap"));
    setWindowIcon(QIcon(FileImage::draw(FileImage::GreenBox)));
    // Comes before the commands and widgets: the runner given to the command set ends in
    // session_->runCommand, and the layout is built from the session's object tree.
    session_ = std::make_unique<ListingSession>(services_.workers, static_cast<SessionView&>(*this), services_.prompt);
    commands_ = new CommandSet([this](const std::function<void()>& handler) { runCommand(handler); }, this);
    // The order is fixed by what each step dereferences. buildToolbar hands the layout's widgets
    // to panes_, and bindCommands passes *panes_, *styles_ and *toolbar_ to presenters, so all
    // three must exist by then.
    buildWidgets();
    buildMenus();
    buildPopupMenus();
    buildToolbar();
    bindCommands();

    endpoint_ = new WindowEndpoint(comms::QuillmapWindowClass, this);
    // Set before listen(), so that a message arriving at once finds its handler.
    endpoint_->setHandler([this](const BusMessage& message) { return session_->receive(message); });
    if (!endpoint_->listen())
        qWarning("quillmap: another window of class TQmapMain answers already");

    // Last, because FormCreate uses the presenters and announces the endpoint's handle.
    runCommand([this] { FormCreate(); });
}

TQmapMain::~TQmapMain()
{
    // The endpoint's handler refers to this window: stop it before anything else goes.
    delete endpoint_;
    // The lambda held by browse_ lives on until the child objects are deleted. It tests this
    // pointer and answers with handle 0 when it is null; a dangling pointer would pass the test.
    endpoint_ = nullptr;
    // FormDestroy sets destroyed_ itself, so a window that has already gone through it does not
    // store its settings twice. It reads widget sizes and runs through the session, hence its
    // place before the clean-up below.
    if (!destroyed_)
        runCommand([this] { FormDestroy(); });
    session_->stopReader();
    // Rows refer to the table's records; the rows go first, then the session with the table,
    // then the child widgets.
    layout_.fileTray->trayModel().clear();
    // From here on runCommand and reportError have no session to call. Presenters that are
    // children of this window are deleted later by the base class, so their destructors must not
    // use the session they were given.
    session_.reset();
}

// ---- widgets -----------------------------------------------------------------------------

void TQmapMain::buildWidgets()
{
    layout_ = MainLayout::build(*this, session_->objectTree(), *session_);
    status_ = new StatusPanels(this);
    setStatusBar(status_);

    // dataList_, styles_, panes_ and help_ are not built yet. The hooks capture only this and look
    // the members up when called, so SearchPresenter must not call one from its constructor.
    SearchHooks searchHooks;
    searchHooks.fillDataList = [this] { dataList_->fillDataList(); };
    searchHooks.emptyDataList = [this] { dataList_->emptyDataList(); };
    // Slot 2 is the list style for search results; an ordinary listing uses slot 1 (see
    // applyListingStyle in buildDataList).
    searchHooks.applyResultStyle = [this] { styles_->applySlot(layout_.fileTray, 2, true); };
    searchHooks.rowsReplaced = [this] { dataList_->rowsReplaced(); };
    searchHooks.closeViewer = [this] {
        if (panes_->viewerEnabled())
            panes_->closeViewer();
    };
    searchHooks.showHelp = [this](const QString& topic) { help_->showHelp(topic); };
    search_ =
        new SearchPresenter(*session_, *commands_, own_, services_.prompt, services_.workers,
                            {*this, *layout_.tabBar, *layout_.fileTray, *layout_.viewer, *layout_.inspector, *status_},
                            std::move(searchHooks));
    // The page bar sits between the tabs and the list.
    layout_.listColumn->insertWidget(1, search_->pageBar());

    // The download tray, on the panel's right edge: made with the panel, so that it keeps its
    // place in the focus chain.
    tray_ = new DownloadTrayPresenter(
        *session_, *commands_, services_.prompt, services_.shell,
        {*layout_.filePanel, *layout_.tabBar, *search_->pageBar(), *layout_.fileTray, *layout_.fileSplitter},
        {.refreshSelection = [this] { dataList_->refreshSelection(); },
         .viewerEnabled = [this] { return panes_->viewerEnabled(); }},
        this);

    // Follows the tray, since it keeps the address of the tray's ArchTray among the widgets it
    // styles.
    styles_ = std::make_unique<WindowStyles>(
        StyledWidgets{layout_.fileTray, layout_.tabBar, layout_.inspector, layout_.viewer, &tray_->archTray()});

    // This request comes as a plain signal and not through the command set, so it enters
    // runCommand here by itself.
    connect(layout_.viewer, &ExplanationViewer::closeRequested, this,
            [this] { runCommand([this] { panes_->closeViewer(); }); });
}

void TQmapMain::bindCommands()
{
    SettingsHooks settingsHooks;
    settingsHooks.readPageSize = [this] { search_->readPageSize(); };
    settingsHooks.applyArchTrayWidth = [this](int size) { tray_->applyArchTrayWidth(size); };
    settingsHooks.showHelp = [this](const QString& topic) { help_->showHelp(topic); };
    settingsPresenter_ = new SettingsPresenter(own_, ownRegistry_, *session_, *commands_, *panes_, *styles_,
                                               services_.prompt, *this, std::move(settingsHooks));
    // Goes through closeEvent like the window's own close button, so the browse presenter can
    // still refuse it.
    commands_->bind(Command::Quit, [this] { close(); });
    commands_->bind(Command::ToggleInspector, [this] { panes_->toggleInspector(); });
    commands_->bind(Command::ToggleViewer, [this] { panes_->toggleViewer(); });
    commands_->bind(Command::ToggleToolbar, [this] { panes_->toggleToolbar(); });
    buildDataList();
    reservations_ = new ReservationPresenter(*this, *session_, *commands_, *toolbar_, *layout_.fileTray, tidewire_,
                                             services_.prompt, services_.shell,
                                             {.resultTabShown = [this] { return search_->resultTabShown(); },
                                              .trayFile = [this] { return tray_->archTray().shownPath(); },
                                              .rebuildTray = [this] { dataList_->refreshSelection(); }});
    organizer_ = new OrganizerPresenter(*this, *session_, *commands_, *status_, services_.prompt,
                                        [this] { dataList_->refreshSelection(); });
    // The endpoint is created after bindCommands and deleted first in the destructor, so the
    // handle is fetched on each call and is 0 outside that span. A handle copied here would stay
    // 0.
    browse_ = new AutoBrowsePresenter(*session_, *commands_, *this,
                                      [this] { return endpoint_ ? endpoint_->handle() : WindowHandle(0); });
    connect(browse_, &AutoBrowsePresenter::browsingEnded, this, &TQmapMain::autoBrowseEnded);
    help_ = new HelpPresenter(*commands_, *this, services_.programPath);
    // Has to stay behind the last presenter that receives *commands_: a handled command that is
    // still unbound at this point counts as an error.
    commands_->checkBindings();
}

void TQmapMain::buildDataList()
{
    DataListHooks hooks;
    hooks.viewerEnabled = [this] { return panes_->viewerEnabled(); };
    hooks.toggleViewer = [this] { panes_->toggleViewer(); };
    // Asked on each call, so a changed style setting takes effect without setting the hook again.
    hooks.openOnClick = [this] { return styles_->win98UI(); };
    hooks.applyListingStyle = [this] { styles_->applySlot(layout_.fileTray, 1, true); };
    hooks.showListingTab = [this] { search_->showDataListTab(); };
    hooks.clearDownloadTray = [this] { tray_->clearArchTray(); };
    hooks.showDownloadedFile = [this](const DataRecord& record) { tray_->showDownloadedFile(record); };
    hooks.findDownloadedFileLater = [this](const DataRecord& record) { tray_->startArchFindTimer(record); };
    hooks.showHitExplanation = [this](const DataRecord& hit) { search_->showHitExplanation(hit); };
    // One state drives two displays: the toolbar button stays in its place and is enabled or
    // disabled, while the menu entries appear or disappear.
    hooks.offerForumDownload = [this](bool offered) {
        toolbar_->setForumDownloadEnabled(offered);
        commands_->setShownInMenus(Command::ReserveForumDownload, offered);
    };
    dataList_ = new DataListPresenter(*layout_.fileTray, *layout_.viewer, *session_, *commands_, *status_,
                                      services_.prompt, std::move(hooks), *this);
}

void TQmapMain::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    commands_->fillMenuBar(*menuBar());
}

void TQmapMain::buildPopupMenus()
{
    // The data list's pop-up is the data list's own. The viewer's pop-up carries the same
    // commands between its own items.
    commands_->fillMenu(*layout_.viewer->menu(), CommandPlace::ViewerPopup, layout_.viewer->commandsEnd());
    commands_->addWindowActions(*this);
}

void TQmapMain::buildToolbar()
{
    toolbar_ = new MainToolbar(*commands_, this);
    addToolBar(Qt::TopToolBarArea, toolbar_);
    toolbarPlacement_ = new ToolbarPlacement(*this, *toolbar_, ownRegistry_, QStringLiteral("Toolbar1"));
    toolbarPlacement_->setParent(this);

    // PaneToggles receives the toolbar and the three toggle actions along with the panes, which is
    // why it is made here and not in buildWidgets.
    PaneWidgets widgets;
    widgets.window = this;
    widgets.mainSplitter = layout_.mainSplitter;
    widgets.inspectorPanel = layout_.inspectorPanel;
    widgets.inspectorTree = layout_.inspector;
    widgets.filePanel = layout_.filePanel;
    widgets.fileSplitter = layout_.fileSplitter;
    widgets.fileTray = layout_.fileTray;
    widgets.viewer = layout_.viewer;
    widgets.toolbar = toolbar_;
    widgets.inspectorItem = (*commands_)[Command::ToggleInspector];
    widgets.viewerItem = (*commands_)[Command::ToggleViewer];
    widgets.toolbarItem = (*commands_)[Command::ToggleToolbar];
    PaneHooks hooks;
    // A null root means that the object tree has not been read yet.
    hooks.treeRead = [this] { return session_->objectTree().ObjectTreeRoot != nullptr; };
    hooks.loadInspector = [this](const std::function<void()>& followUp) {
        return layout_.inspector->LoadInspector(followUp);
    };
    hooks.refreshExplanation = [this] { dataList_->refreshSelection(); };
    hooks.withListMuted = [this](const std::function<void()>& f) {
        // The guard needs a name: it mutes the list's change reports until the end of the lambda,
        // also when f throws. An unnamed temporary would end before f ran.
        auto mute = layout_.fileTray->muteChange();
        f();
    };
    hooks.scrollSelectionIntoView = [this] {
        // Scrolls for exactly one selected row. With none there is nothing to show, and with
        // several no single row to prefer.
        if (layout_.fileTray->selectedCount() != 1)
            return;
        auto mute = layout_.fileTray->muteChange();
        layout_.fileTray->scrollRowIntoView(layout_.fileTray->firstSelectedRow());
    };
    panes_ = new PaneToggles(widgets, std::move(hooks), own_, services_.prompt, this);
}

// ---- styles ------------------------------------------------------------------------------

QFont TQmapMain::inspectorFont() const { return styles_->inspectorFont(); }

// ---- lifecycle ---------------------------------------------------------------------------

void TQmapMain::FormCreate()
{
    // Overlays 0 … 2 are the first three images of FileImage (see FileImage::icon).
    toolbarPlacement_->load();

    // The three folders come from Tidewire's settings, not from Quillmap's own.
    session_->setFolders({tidewire_.read(TidewireLogFolder), tidewire_.read(TidewireUploadFolder),
                          tidewire_.read(TidewireDownloadFolder)});
    // These two values are written into Tidewire's settings, the path with native separators.
    tidewire_.writeText(TidewireQmap, QDir::toNativeSeparators(services_.programPath));
    tidewire_.writeText(TidewireQmapUse, QStringLiteral("1"));

    styles_->load(own_);
    styles_->apply();

    tray_->applyArchTrayWidth(own_.read(ArchTrayWidth));
    own_.write(Ver, VerWritten);

    search_->readPageSize();

    // Nothing is sent when no Tidewire is found. The message carries the endpoint's handle as the
    // sender, or 0 without an endpoint.
    if (const auto tidewire = CommsLink::find())
        tidewire->send(comms::Announce, {}, 0, endpoint_ ? endpoint_->handle() : 0);
}

void TQmapMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They are passed over, so FormShow runs only for shows the program asked for.
    if (!event->spontaneous())
        runCommand([this] { FormShow(); });
}

void TQmapMain::FormShow()
{
    // Later shows keep the size, place and column widths the user has now; only the exit item may
    // need a new label.
    if (!firstShow_) {
        browse_->relabelExitItem();
        return;
    }
    status_->layOutFirst();

    std::array<int, FileTrayModel::ColumnCount> widths{};
    for (int c = 0; c < FileTrayModel::ColumnCount; ++c)
        widths[static_cast<size_t>(c)] = own_.read(columnWidth(c));
    layout_.fileTray->setColumnWidths(widths);

    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without any screen a size of 1024 x 768 stands in, so the layout and place are still worked
    // out from usable numbers.
    const QSize screenSize = s ? s->geometry().size() : QSize(1024, 768);
    panes_->restoreLayout(screenSize);
    restorePlace(*this, QPoint(own_.read(leftSetting(screenSize.width())), own_.read(topSetting(screenSize.height()))));

    // Cleared before the questions go out: a show arriving while they are under way then takes the
    // short path above and does not restore the layout again.
    firstShow_ = false;
    // The first show's questions go to Tidewire after the tree's, as ever; the listing they
    // choose is read while the show goes on, and the rest of the first show takes it.
    session_->askFirstContext(services_.arguments);

    // The listing opens once the window is on the screen, so its boxes have a parent to sit on.
    QMetaObject::invokeMethod(
        this,
        [this] {
            runCommand([this] { firstShowContext(); });
            // Follows the first context, so whoever waits for firstShowFinished finds that step
            // already done.
            session_->markStarted();
            emit firstShowFinished();
            if (!screenshotPath_.isEmpty()) {
                // A window manager frames and maps the window some time after show(), under load
                // seconds after: the picture (and the close, which stores the place) waits until
                // the window is on the screen, then lets the first pages settle.
                auto* shown = new QTimer(this);
                // Looks every 20 ms whether the window is exposed. If that happens 130 ms after
                // the start, the tick at 140 ms sees it and the picture is taken at about 440 ms.
                shown->setInterval(20);
                connect(shown, &QTimer::timeout, this, [this, shown] {
                    if (!windowHandle() || !windowHandle()->isExposed())
                        return;
                    // deleteLater only acts once control is back in the event loop, so the timer
                    // is stopped first; another tick would schedule a second picture.
                    shown->stop();
                    shown->deleteLater();
                    QTimer::singleShot(300, this, [this] { takeScreenshot(); });
                });
                shown->start();
            }
        },
        Qt::QueuedConnection);
}

void TQmapMain::firstShowContext()
{
    // Takes the arguments that askFirstContext was given in FormShow. The inspector is marked
    // whatever the result, the exit item relabelled only when a context was taken.
    const bool taken = session_->takeFirstContext(services_.arguments);
    layout_.inspector->markContextLibrary();
    if (taken)
        browse_->relabelExitItem();
}

void TQmapMain::closeEvent(QCloseEvent* event)
{
    // Starts as false, so that only a query that runs to its end and answers true lets the window
    // close.
    bool mayClose = false;
    runCommand([&] { mayClose = FormCloseQuery(); });
    if (mayClose) {
        // terminationDue reads this mark and then does not close the window a second time.
        session_->markWindowClosed();
        event->accept();
    } else {
        event->ignore();
    }
}

bool TQmapMain::FormCloseQuery() { return browse_->queryClose(); }

// The flag is set first so that the destructor does not repeat a run that was cut short. The
// search control and object tree are released before the key is tested, so this happens even when
// no settings are stored; a missing key skips the toolbar's place as well.
void TQmapMain::FormDestroy()
{
    destroyed_ = true;
    search_->destroySearchControl();
    layout_.inspector->freeObjectTree();
    // An uninstalled program must not write its key again.
    if (!own_.keyExists())
        return;
    own_.edit([this](Settings& own) {
        // isHidden tells whether the panel itself was hidden. isVisible would be false for every
        // child once the window is closed, and the panes would be stored as switched off.
        const bool inspectorShown = !layout_.inspectorPanel->isHidden();
        // A hidden panel has no useful width of its own, so the width remembered by panes_ is
        // stored again.
        const int inspectorWidth = inspectorShown ? layout_.inspectorPanel->width() : panes_->inspectorWidth();
        // Stores the width without the inspector. A window 1000 wide with a 240 wide inspector
        // stores 760, and one 760 wide with the inspector hidden stores 760 too.
        own.write(Width, inspectorShown ? width() - inspectorWidth : width());
        own.write(Height, height());
        const QPoint place = storedPlace(*this);
        own.write(leftSetting(0), place.x());
        own.write(topSetting(0), place.y());
        own.write(InspectorWidth, inspectorWidth);

        const bool viewerShown = !layout_.viewer->isHidden();
        // With the viewer hidden the list's height says nothing about the split, so the height
        // stored earlier is left as it is.
        if (viewerShown)
            own.write(FileTrayHeight, panes_->fileTrayHeight());
        own.write(ExplEditDisp, viewerShown);

        const auto widths = layout_.fileTray->columnWidths();
        for (int c = 0; c < FileTrayModel::ColumnCount; ++c)
            own.write(columnWidth(c), widths[static_cast<size_t>(c)]);
        styles_->save(own);
    });
    // The toolbar's place has its own subkey and its own writes.
    toolbarPlacement_->save();
}

void TQmapMain::takeScreenshot()
{
    // grab() renders the widgets into a pixmap and does not copy the screen, so windows lying on
    // top do not appear in it.
    const QPixmap shot = grab();
    if (!shot.save(screenshotPath_, "PNG"))
        qWarning("quillmap: could not write the screenshot %s", qPrintable(screenshotPath_));
    // Closes also when the picture could not be written, so that an unattended run still asks to
    // end.
    close();
}

// ---- commands ----------------------------------------------------------------------------

void TQmapMain::activated(bool contextChanged)
{
    // An activation that is ignored or finds no new context leaves the inspector's marks too.
    if (contextChanged) {
        layout_.inspector->markContextLibrary();
        // The selection follows without opening anything, so that a click on the library left
        // behind is a change of selection and opens it.
        const InspectorObject* current = session_->objectTree().CurrentLibraryObject;
        // selectQuietly avoids the opening that a normal change of selection brings. Without a
        // current library it gets a null item, as in the branch below.
        layout_.inspector->selectQuietly(current ? current->TreeItem : nullptr);
    } else if (!session_->listingOpen()) {
        layout_.inspector->selectQuietly(nullptr); // closed without a new one: a click reopens it
    }
    // A walk may have begun while the window stayed open: no show comes to relabel the exit
    // item, and the first Esc must already move on.
    browse_->relabelExitItem();
}

void TQmapMain::terminate() { session_->requestTermination(); }

void TQmapMain::terminationDue()
{
    // closeEvent may already have run, in which case only the signal is left to send. The signal
    // does not depend on whether close() was accepted.
    if (!session_->isWindowClosed())
        close();
    emit terminationDone();
}

void TQmapMain::runCommand(const std::function<void()>& command) { session_->runCommand(command); }

void TQmapMain::reportError(const std::exception& error) { session_->reportError(error); }

// ---- SessionView -------------------------------------------------------------------------

void TQmapMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    status_->fitToWindow(width());
}

// Waits nest: each beginWait adds a cursor object and each endWait removes the newest, so after
// two begins one end still leaves a wait. An endWait without a begin does nothing.
void TQmapMain::beginWait() { waits_.push_back(std::make_unique<WaitCursor>()); }

void TQmapMain::endWait()
{
    if (!waits_.empty())
        waits_.pop_back();
}

void TQmapMain::clearStatusPanels() { status_->clearMessages(); }

void TQmapMain::closeExplanationViewer() { panes_->closeViewer(); }

void TQmapMain::fillDataList() { dataList_->fillDataList(); }

void TQmapMain::emptyDataList() { dataList_->emptyDataList(); }

void TQmapMain::clearListingDisplay() { dataList_->clearListingDisplay(); }

void TQmapMain::listingOpened(bool showFirst) { dataList_->listingOpened(showFirst); }

void TQmapMain::readerStarted()
{
    // The organizer is withdrawn before the list hears of the reader, and readerFinished offers it
    // again only after the list has finished, so it is not on offer while the list is being
    // filled.
    organizer_->setOrganizerOffered(false);
    dataList_->readerStarted();
}

void TQmapMain::readerProgress(int percent) { dataList_->readerProgress(percent); }

void TQmapMain::recordChanged(int slot) { dataList_->recordChanged(slot); }

void TQmapMain::readerFinished()
{
    dataList_->readerFinished();
    organizer_->setOrganizerOffered(true);
}

// The rows are painted on the viewport, so that is the widget to update. update() only schedules
// the painting, and several calls before the next paint are merged into one.
void TQmapMain::repaintDataList() { layout_.fileTray->viewport()->update(); }

void TQmapMain::showMainWindow(bool activate)
{
    // For a hidden window this brings the show event that runs FormShow. Without activate the rest
    // is skipped, so a minimised window stays minimised and the focus is left alone.
    show();
    if (!activate)
        return;
    // show() does not lift the minimised state, and raising a minimised window would not bring it
    // into view.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

} // namespace qm
