#pragma once
// The main window, the view of the listing session: it builds the widgets, binds the commands
// of the command table to the session and to its own handlers, and draws what the session
// reports (SessionView). Its lifecycle is FormCreate, FormShow, FormCloseQuery and FormDestroy;
// it holds the window's settings and styles and is the window-bus endpoint of class TQmapMain
// that a second start and Tidewire reach (messages go to the session).
//
// The listing, its reader and its rules are the session's (session/ListingSession.h); tests
// find the window's parts by their object names.
#include "AppServices.h"
#include "session/SessionView.h"
#include "settings/Settings.h"

#include <QMainWindow>
#include <array>
#include <exception>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QSplitter;
class QTabBar;
class QTimer;

namespace qm {

class AutoBrowsePresenter;
class CommandSet;
class DataListPresenter;
class DownloadTrayPresenter;
class ExplanationViewer;
class FileTray;
class HelpPresenter;
class ListingSession;
class MainToolbar;
class NIFTYInspector;
class OrganizerPresenter;
class PaneToggles;
class ReservationPresenter;
class SearchPresenter;
class SettingsPresenter;
class StatusPanels;
class ToolbarPlacement;
class WindowEndpoint;
class WindowStyles;
struct DataRecord;

class TQmapMain final : public QMainWindow, private SessionView {
    Q_OBJECT
    friend class TQmapMainTestAccess;

public:
    // Runs FormCreate. Settings live under $XDG_CONFIG_HOME/Orrin (Registry).
    explicit TQmapMain(AppServices services, QWidget* parent = nullptr);
    // Runs FormDestroy (once) before the widgets go.
    ~TQmapMain() override;

    // A termination signal: once no command runs and the first show has opened its listing,
    // the window closes without asking anyone (a listing that cannot be written back goes to a
    // recovery file, see session/ListingRescue.h) and terminationDone follows, also when
    // automatic browsing would keep the program.
    void terminate();
    // The general error report for an error that escaped an event handler.
    void reportError(const std::exception& error);
    // Writes a PNG of the window once the first show has settled, then closes the window.
    void setScreenshotPath(const QString& path) { screenshotPath_ = path; }

    // The listing session the window draws, and the window's commands (menus, pop-ups, toolbar).
    ListingSession& session() { return *session_; }
    CommandSet& commands() { return *commands_; }

signals:
    // The first show has opened its listing (or found none); the window is settled.
    void firstShowFinished();
    // The close asked for by terminate() has run; the program ends.
    void terminationDone();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // ---- lifecycle ----------------------------------------------------------------------------
    void FormCreate();
    // First show: layout and column widths, then (queued) the listing of the context; every
    // show: the automatic-browsing relabelling.
    void FormShow();
    // The session's close of the listing; false when the user stays, and while Tidewire's
    // automatic browsing runs (the window hides instead).
    bool FormCloseQuery();
    // Stores the layout and styles, unless the settings key no longer exists.
    void FormDestroy();

    // ---- the data list (datalist/DataListPresenter) -----------------------------------------
    // Creates it with its hooks into the other features; binds OpenExplanation.
    void buildDataList();
    DataListPresenter* dataList_ = nullptr;

    // ---- commands -------------------------------------------------------------------------
    void closeWindow();
    // Display toggles (inspector, viewer, toolbar); the check mark is the pane's new state.
    void toggleInspector();
    void toggleViewer();
    void toggleToolbar();
    // Runs a handler as a command of the session.
    void runCommand(const std::function<void()>& command);

    // ---- settings dialog and uninstall -----------------------------------------------------
    SettingsPresenter* settingsPresenter_ = nullptr;

    // ---- SessionView ------------------------------------------------------------------------
    void beginWait() override;
    void endWait() override;
    void fillDataList() override;
    void emptyDataList() override;
    void clearListingDisplay() override;
    void listingOpened(bool showFirst) override;
    void readerStarted() override;
    void readerProgress(int percent) override;
    void recordChanged(int slot) override;
    void readerFinished() override;
    void activated(bool contextChanged) override;
    void terminationDue() override;
    void clearStatusPanels() override;
    void closeExplanationViewer() override;
    void repaintDataList() override;
    void showMainWindow(bool activate) override;
    QFont inspectorFont() const override;

    // ---- the window's parts of the listing -------------------------------------------------
    // Reads Tidewire's object tree into the inspector and runs `followUp` still under the
    // hourglass cursor; false (after its information box) when Tidewire is not running.
    bool LoadInspector(const std::function<void()>& followUp = {});

    // ---- reservations and the auto-pilot script -----------------------------------------------
    ReservationPresenter* reservations_ = nullptr;

    void buildWidgets();
    void buildMenus();
    void buildPopupMenus();
    void buildToolbar();
    // Binds each handled command of the table to its handler, run as a command.
    void bindCommands();
    void applySlotStyle(QWidget* widget, int slot, bool withFont);
    void firstShowContext();
    bool viewerEnabled() const;
    void takeScreenshot();
    QString statusText(int panel) const;
    void setStatusText(int panel, const QString& text);

    AppServices services_;
    Registry ownRegistry_;
    Registry tidewireRegistry_;
    settings::Settings own_;
    settings::Settings tidewire_;
    std::unique_ptr<ListingSession> session_;
    WindowEndpoint* endpoint_ = nullptr;
    bool firstShow_ = true;
    bool destroyed_ = false;
    QString screenshotPath_;

    // The slot styles and the Windows 98 look.
    std::unique_ptr<WindowStyles> styles_;

    // Widgets, each with its form name as object name.
    QWidget* inspectorPanel_ = nullptr;
    QLabel* inspectorSwitchPanel_ = nullptr;
    NIFTYInspector* inspector_ = nullptr;
    QSplitter* mainSplitter_ = nullptr;
    QWidget* filePanel_ = nullptr;
    QTabBar* tabControl_ = nullptr;
    QSplitter* fileSplitter_ = nullptr;
    FileTray* fileTray_ = nullptr;
    ExplanationViewer* explEdit_ = nullptr;
    StatusPanels* status_ = nullptr;
    MainToolbar* toolbar_ = nullptr;
    ToolbarPlacement* toolbarPlacement_ = nullptr;
    PaneToggles* panes_ = nullptr;
    CommandSet* commands_ = nullptr;

    // ---- introduction text, download tray, explanation organizer ---------------------------
    DownloadTrayPresenter* tray_ = nullptr;
    OrganizerPresenter* organizer_ = nullptr;

    // ---- automatic browsing's watch, help and the version dialog ---------------------------
signals:
    // Automatic browsing has ended and the window it kept has closed: the program ends.
    void autoBrowseEnded();
public:
    // Opens the help window at `topic` (an anchor of the help, such as "SetEnv"); empty: the
    // contents. The dialogs' help buttons lead here.
    void showHelp(const QString& topic = {});
private:
    AutoBrowsePresenter* browse_ = nullptr;
    HelpPresenter* help_ = nullptr;

    // ---- the search: Find, the result tab and its pages, the tab keys ----------------------
    SearchPresenter* search_ = nullptr;
};

} // namespace qm
