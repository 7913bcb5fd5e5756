#pragma once
// The main window, the frame over the listing session: it builds the panes, menus, toolbar and
// status bar (app/frame), creates one presenter per feature (app/<feature>/) and wires them to
// each other through hooks, and passes what the session reports (SessionView) on to them. Its
// lifecycle is FormCreate, FormShow, FormCloseQuery and FormDestroy; it holds the window's
// settings and is the window-bus endpoint of class TQmapMain that a second start and Tidewire
// reach (messages go to the session).
//
// The listing, its reader and its rules are the session's (session/ListingSession.h); tests
// find the window's parts and presenters by their object names.
#include "AppServices.h"
#include "app/frame/MainLayout.h"
#include "session/SessionView.h"
#include "settings/Settings.h"

#include <QMainWindow>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace qm {

class AutoBrowsePresenter;
class CommandSet;
class DataListPresenter;
class DownloadTrayPresenter;
class HelpPresenter;
class ListingSession;
class MainToolbar;
class OrganizerPresenter;
class PaneToggles;
class ReservationPresenter;
class SearchPresenter;
class SettingsPresenter;
class StatusPanels;
class ToolbarPlacement;
class WaitCursor;
class WindowEndpoint;
class WindowStyles;

class TQmapMain final : public QMainWindow, private SessionView {
    Q_OBJECT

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
    // Automatic browsing has ended and the window it kept has closed: the program ends.
    void autoBrowseEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // ---- lifecycle --------------------------------------------------------------------------
    void FormCreate();
    // First show: layout and column widths, then (queued) the listing of the context; every
    // show: the automatic-browsing relabelling.
    void FormShow();
    void firstShowContext();
    // The session's close of the listing; false when the user stays, and while Tidewire's
    // automatic browsing runs (the window hides instead).
    bool FormCloseQuery();
    // Stores the layout and styles, unless the settings key no longer exists.
    void FormDestroy();
    void takeScreenshot();

    // ---- the frame: panes, menus, toolbar, and the presenters with their hooks ---------------
    void buildWidgets();
    void buildMenus();
    void buildPopupMenus();
    void buildToolbar();
    // Creates the presenters that bind commands, then checks that every command is bound.
    void bindCommands();
    void buildDataList();
    // Runs a handler as a command of the session.
    void runCommand(const std::function<void()>& command);

    // ---- SessionView: the session's reports, passed on -------------------------------------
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

    AppServices services_;
    Registry ownRegistry_;
    Registry tidewireRegistry_;
    settings::Settings own_;
    settings::Settings tidewire_;
    std::unique_ptr<ListingSession> session_;
    WindowEndpoint* endpoint_ = nullptr;
    bool firstShow_ = true;
    std::vector<std::unique_ptr<WaitCursor>> waits_; // beginWait() … endWait(), nested
    bool destroyed_ = false;
    QString screenshotPath_;

    // The frame: the central panes, the status bar, toolbar and pane toggles around them, the
    // slot styles, the command table.
    MainLayout layout_;
    StatusPanels* status_ = nullptr;
    MainToolbar* toolbar_ = nullptr;
    ToolbarPlacement* toolbarPlacement_ = nullptr;
    PaneToggles* panes_ = nullptr;
    std::unique_ptr<WindowStyles> styles_;
    CommandSet* commands_ = nullptr;

    // The features, each with its widgets, state and commands (children of the window).
    DataListPresenter* dataList_ = nullptr;
    SearchPresenter* search_ = nullptr;
    ReservationPresenter* reservations_ = nullptr;
    DownloadTrayPresenter* tray_ = nullptr;
    OrganizerPresenter* organizer_ = nullptr;
    AutoBrowsePresenter* browse_ = nullptr;
    SettingsPresenter* settingsPresenter_ = nullptr;
    HelpPresenter* help_ = nullptr;
};

} // namespace qm
