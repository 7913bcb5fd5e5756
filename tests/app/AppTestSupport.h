#pragma once
// A main window under test: RecordingPrompt and RecordingShell as its services, settings and
// window bus in the test's sandbox; CP932 listing files come from session/ListingFiles.h.
#include "app/MainCommands.h"
#include "app/PaneToggles.h"
#include "app/TQmapMain.h"
#include "comms/ui/NIFTYInspector.h"
#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "pad/ui/ArchTray.h"
#include "platform/Cp932.h"
#include "platform/RecordingPrompt.h"
#include "platform/RecordingShell.h"
#include "platform/Registry.h"
#include "platform/WorkerPool.h"
#include "session/ListingFiles.h"
#include "session/ListingSession.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace qm {

// What the tests reach inside the main window (a friend of TQmapMain).
class TQmapMainTestAccess final {
public:
    static CommandSet& commands(TQmapMain& w) { return *w.commands_; }
    static ListingSession& session(TQmapMain& w) { return *w.session_; }
    static FileTray& fileTray(TQmapMain& w) { return *w.fileTray_; }
    static ExplanationViewer& explEdit(TQmapMain& w) { return *w.explEdit_; }
    static NIFTYInspector& inspector(TQmapMain& w) { return *w.inspector_; }
    static QString statusText(const TQmapMain& w, int panel) { return w.statusText(panel); }
    static void setStatusText(TQmapMain& w, int panel, const QString& text) { w.setStatusText(panel, text); }
    static const DataRecord* lastChangedItem(const TQmapMain& w) { return w.lastChangedItem_; }
    static bool fullChangeMode(const TQmapMain& w) { return w.panes_->fullChangeMode(); }
    static int pageSize(const TQmapMain& w) { return w.session_->search().paging().PageSize(); }
    static void fileTrayChange(TQmapMain& w, int row) { w.selectionChanged(row); }
    static void open1Click(TQmapMain& w) { w.openExplanation(); }
    static bool scrollViewerPage(TQmapMain& w, bool down) { return w.scrollViewerPage(down); }

    // ---- introduction text, download tray, explanation organizer ----
    static ArchTray& archTray(TQmapMain& w) { return *w.archTray_; }
    static bool archDockedRight(const TQmapMain& w) { return w.archDockedRight_; }
    static void organizeExplanationFile(TQmapMain& w) { w.tidyExplanationFile(); }
};

} // namespace qm

namespace qm::test {

// Starts the process's settings of the program afresh (a test binary runs many windows).
inline void freshOwnSettings() { Registry(QStringLiteral("Quillmap")).deleteKey(); }

struct TestWindow {
    RecordingPrompt prompt;
    RecordingShell shell;
    WorkerPool workers;
    std::unique_ptr<TQmapMain> window;

    explicit TestWindow(QStringList arguments = {})
    {
        window = std::make_unique<TQmapMain>(
            AppServices{prompt, shell, workers, QStringLiteral("/opt/quillmap/bin/quillmap"), std::move(arguments)});
    }
    // Shows the window and waits until the first show has opened its listing.
    // Waits until the window is the active one, so that the keys pressed next reach its
    // short-cuts: a dialog that went (the searching dialog) hands them back some time later.
    // QTest::qWaitForWindowActive takes the window for active while a dialog of its is.
    bool waitForKeys() const
    {
        return waitFor([&] { return QApplication::activeWindow() == window.get(); }, 10000);
    }
    // Gives the window the keys, as a click into it does, and waits until it has them.
    bool takeKeys() const
    {
        window->activateWindow();
        return waitForKeys();
    }
    bool showAndSettle()
    {
        QSignalSpy settled(window.get(), &TQmapMain::firstShowFinished);
        window->show();
        return settled.count() > 0 || settled.wait(10000);
    }
    TQmapMain& operator*() { return *window; }
    TQmapMain* operator->() { return window.get(); }
    // The window's parts and handlers, through TQmapMainTestAccess.
    using Access = TQmapMainTestAccess;
    ListingSession& session() { return Access::session(*window); }
    QAction* command(Command command) { return Access::commands(*window)[command]; }
    // The command's action in `place` (a pop-up, the toolbar).
    QAction* command(Command command, CommandPlace place) { return Access::commands(*window).at(command, place); }
    FileTray& tray() { return Access::fileTray(*window); }
    ExplanationViewer& explEdit() { return Access::explEdit(*window); }
    NIFTYInspector& inspector() { return Access::inspector(*window); }
    QString statusText(int panel) const { return Access::statusText(*window, panel); }
    void setStatusText(int panel, const QString& text) { Access::setStatusText(*window, panel, text); }
    const DataRecord* lastChangedItem() const { return Access::lastChangedItem(*window); }
    bool fullChangeMode() const { return Access::fullChangeMode(*window); }
    int pageSize() const { return Access::pageSize(*window); }
    void fileTrayChange(int row) { Access::fileTrayChange(*window, row); }
    void open1Click() { Access::open1Click(*window); }
    bool scrollViewerPage(bool down) { return Access::scrollViewerPage(*window, down); }
    // Opens the context's listing again, so that its explanation reader runs: until the event
    // loop runs, the reader is still at work.
    void restartReader()
    {
        session().OpenListing();
        EXPECT_TRUE(session().readerRunning());
    }
};

} // namespace qm::test
