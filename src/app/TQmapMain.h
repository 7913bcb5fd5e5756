#pragma once
// The main window: its lifecycle (FormCreate, FormShow, FormCloseQuery, FormDestroy), the open
// listing (OpenListing, the closing order), the data list's handlers and the general error
// report. It owns the listing context, the DataTable and the window styles, and is the
// window-bus endpoint of class TQmapMain that a second start and Tidewire reach.
//
// Hooks for the parts built elsewhere are the members under "Hooks" below; each says what it
// does until its part is plugged in.
#include "AppServices.h"
#include "comms/ListingHost.h"
#include "comms/ObjectTree.h"
#include "core/DataTable.h"
#include "settings/Settings.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <exception>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabBar;
class QTextEdit;

namespace qm {

class CommandSet;
class ExplanationViewer;
class FileTray;
class NIFTYInspector;
class TReadLfd;
class MainToolbar;
class PaneToggles;
class ToolbarPlacement;
class WindowEndpoint;

class TQmapMain final : public QMainWindow, public ListingHost {
    Q_OBJECT
    friend class TQmapMainTestAccess;

public:
    // Runs FormCreate. Settings live under $XDG_CONFIG_HOME/Orrin (Registry).
    explicit TQmapMain(AppServices services, QWidget* parent = nullptr);
    // Runs FormDestroy (once) before the widgets go.
    ~TQmapMain() override;

    // ---- lifecycle (public so tests and the entry can drive them) -----------------------
    void FormCreate();
    // First show: layout and column widths, then (queued) the listing of the context; every
    // show: the automatic-browsing relabelling.
    void FormShow();
    // Flushes the reservations, writes the listing back, releases the table; false while
    // Tidewire's automatic browsing runs (the window hides instead). A listing that cannot be
    // written back is saved elsewhere or left as the user chooses, or keeps the window open
    // when the user stays (see ListingRescue.h).
    bool FormCloseQuery();
    // Stores the layout and styles, unless the settings key no longer exists.
    void FormDestroy();
    // A termination signal: once no command runs and the first show has opened its listing,
    // the window closes without asking anyone (a listing that cannot be written back goes to a
    // recovery file, see ListingRescue.h) and terminationDone follows, also when automatic
    // browsing would keep the program.
    void terminate();

    // ---- the listing ---------------------------------------------------------------------
    // Opens context().CurrentLogFile: reads it, fills the list, starts the explanation reader.
    void OpenListing();
    // Rebuilds the data list from the DataTable (wait cursor, notifications muted); the viewer
    // keeps its state and loses its text.
    void FillDataList();
    // The closing order: flush reservations, write back (when open), empty the list, release
    // the table, clear the viewer and the status texts. Errors propagate.
    void CloseListing();

    // ---- data list handlers ---------------------------------------------------------------
    void FileTrayColumnClick(int column);
    void FileTrayChange(int row);
    // Space / Shift+Space / Up / Down for the list and the viewer; true when consumed.
    bool FileTrayKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void FileTrayMouseDown(Qt::MouseButton button, Qt::MouseButtons buttons,
                           Qt::KeyboardModifiers modifiers, const QPoint& pos);
    void Open1Click();
    void FileTrayDblClick();
    void StatusBarResize();
    // Scrolls the viewer one page; false when hidden, nothing to scroll or at the end.
    bool ScrollViewerPage(bool down);

    // ---- commands -------------------------------------------------------------------------
    // The activation message (1124) from a second start or from Tidewire.
    void ActivateMessage();
    void CloseMenuItemClick();
    // Display toggles (inspector, viewer, toolbar); the check mark is the pane's new state.
    void NIFInspDispMenuItemClick();
    void ExplEditDispMenuItemClick();
    void ToolBarDispMenuItemClick();

    // ---- the general error report -----------------------------------------------------------
    // Runs a command; an error it does not handle is shown as an error box and the program
    // goes on.
    void runCommand(const std::function<void()>& command);
    void reportError(const std::exception& error);

    // ---- ListingHost ----------------------------------------------------------------------
    ListingContext& listingContext() override { return context_; }
    Prompt& prompt() override { return services_.prompt; }
    QString logFolder() const override { return LogFolder; }
    QFont inspectorFont() const override;
    bool readerRunning() const override { return ReaderRunning; }
    bool listingOpen() const override { return table_.MaxDataNo() != 0; }
    void closeOpenListing() override { CloseListing(); }
    void clearStatusPanels() override;
    void closeExplanationViewer() override;
    void openListing() override { OpenListing(); }
    void repaintDataList() override;
    void reportError(const QString& text) override;
    void showMainWindow(bool activate) override;

    // ---- state for tests and the parts plugged in later ------------------------------------
    ListingContext& context() { return context_; }
    DataTable& dataTable() { return table_; }
    // The first show has run to its end (firstShowFinished has been emitted).
    bool isFirstShowDone() const { return firstShowDone_; }
    FileTray& fileTray() const { return *fileTray_; }
    ExplanationViewer& explEdit() const { return *explEdit_; }
    NIFTYInspector& inspector() const { return *inspector_; }
    ObjectTree& objectTree() { return objectTree_; }
    Shell& shell() { return services_.shell; }
    settings::Settings& ownSettings() { return own_; }
    QString statusText(int panel) const;
    void setStatusText(int panel, const QString& text);
    // Writes a PNG of the window once the first show has settled, then closes the window.
    void setScreenshotPath(const QString& path) { screenshotPath_ = path; }

    // Tidewire's folders, read at creation.
    QString LogFolder, UploadFolder, DownloadFolder;
    // Window slots: 0 inspector, 1 data list, 2 search list, 3 viewer and download tray.
    std::array<quint32, settings::SlotCount> WindowColors{};
    std::array<settings::SlotFont, settings::SlotCount> WindowFonts{};
    bool Win98UI = false;
    bool FullChangeMode = true;
    int PageSize = 100;
    bool ReaderRunning = false;
    // Per-column sort direction of the next click; never stored.
    std::array<bool, 8> SortDescending{};
    // The record of the row handled last by FileTrayChange (rows move when sorted).
    const DataRecord* LastChangedItem = nullptr;
    bool ForceSelectionChange = false;

signals:
    // The first show has opened its listing (or found none); the window is settled.
    void firstShowFinished();
    // A message 1124 was handled: at once, or once the command it waited for had ended.
    void activateMessageHandled();
    // The close asked for by terminate() has run; the program ends.
    void terminationDone();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- Hooks for parts built elsewhere ----------------------------------------------------
    // Starts the explanation reader (TReadLfd) on `explanationPath`; ReaderFinished follows.
    void startExplanationReader(const QString& explanationPath);
    // Stops a running explanation reader and waits for it (closing the window); the records
    // keep what was read.
    void waitForExplanationReader();
    // The end of the reader: hides the progress bar, shows the first row's data.
    void ReaderFinished();
    // After the reader changed the record in `slot`: its row, when the list shows it.
    void UpdateRecordRow(int slot);
    // Appends the pending reservations to the auto-pilot script. No reservation can be made
    // yet, so there is nothing to write.
    void FlushReservations();
    // Download file name of a data name for status panel 2; empty until the script writer's
    // rule is plugged in.
    QString DataNameToFileName(const DataRecord& record) const;
    // Shows the downloaded file of the record in the download tray; false when there is none.
    bool ShowDownloadedFile(const DataRecord& record);
    // Starts the download tray's delayed lookup for the remembered row.
    void startArchFindTimer(const DataRecord& record);
    // Loads the record's explanation into the viewer.
    void LoadExplanation(const DataRecord& record);
    // Reads Tidewire's object tree into the inspector and runs `followUp` still under the
    // hourglass cursor; false (after its information box) when Tidewire is not running.
    bool LoadInspector(const std::function<void()>& followUp = {});
    // After the context changed without the inspector (first show, activation): the tree, when
    // read, expands the context's forum and draws its library open, the one before closed.
    void markContextInInspector();
    // Automatic browsing: the window was hidden instead of closed; the watch starts here.
    void startAutoBrowseWatch();
    // Toolbar dock positions, loaded at creation and saved at destruction.
    void loadToolbarPlace();
    void saveToolbarPlace();

    void buildWidgets();
    void buildMenus();
    void buildPopupMenus();
    void buildToolbar();
    // Binds each handled command of the table to its handler, run as a command.
    void bindCommands();
    void applyStyles();
    void applySlotStyle(QWidget* widget, int slot, bool withFont);
    void firstShowContext();
    void checkAutoBrowse();
    void selectFirstRowMuted();
    void moveSelection(int from, int to);
    bool viewerEnabled() const;
    void clearArchTray();
    void releaseDataTable();
    void takeScreenshot();
    void layoutStatusPanels();
    // The close's write-back; false when the window is to stay open.
    bool writeBackBeforeClose();
    // Runs the activation, or defers it while a command waits in a box, a dialog or a message.
    void takeActivateMessage();
    void runActivation();
    // What was deferred until no command runs: the termination's close, else one activation.
    void runDeferred();
    // Counts a running command; the last to end has what was deferred run.
    class CommandScope;

    AppServices services_;
    Registry ownRegistry_;
    Registry tidewireRegistry_;
    settings::Settings own_;
    settings::Settings tidewire_;
    ListingContext context_;
    DataTable table_;
    // Tidewire's forum tree as the inspector shows it (the search's range tree reads it too).
    ObjectTree objectTree_;
    WindowEndpoint* endpoint_ = nullptr;
    bool firstShow_ = true;
    bool firstShowDone_ = false;
    bool destroyed_ = false;
    std::array<int, 3> statusWidths_{}; // status panel widths
    std::unique_ptr<TReadLfd> reader_; // the explanation reader of the open listing
    QString screenshotPath_;
    // Commands (and error boxes) running now, nested in each other's event loops.
    int commandDepth_ = 0;
    bool activationPending_ = false;
    bool terminationRequested_ = false;
    bool closed_ = false; // a close request was granted

    // Widgets, each with its form name as object name.
    QWidget* inspectorPanel_ = nullptr;
    QLabel* inspectorSwitchPanel_ = nullptr;
    NIFTYInspector* inspector_ = nullptr;
    QSplitter* mainSplitter_ = nullptr;
    QWidget* filePanel_ = nullptr;
    QTabBar* tabControl_ = nullptr;
    QWidget* pageContPanel_ = nullptr;
    QPushButton* prevButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QSplitter* fileSplitter_ = nullptr;
    FileTray* fileTray_ = nullptr;
    ExplanationViewer* explEdit_ = nullptr;
    QListWidget* archTray_ = nullptr;
    QLabel* statusPanels_[3] = {};
    QProgressBar* progressBar_ = nullptr;
    MainToolbar* toolbar_ = nullptr;
    ToolbarPlacement* toolbarPlacement_ = nullptr;
    PaneToggles* panes_ = nullptr;
    QMenu* fileTrayPopupMenu_ = nullptr;
    QMenu* explEditMenu_ = nullptr;
    QAction* viewerForumDownloadItem_ = nullptr; // PADF3 of the viewer's pop-up
    CommandSet* commands_ = nullptr;
};

} // namespace qm
