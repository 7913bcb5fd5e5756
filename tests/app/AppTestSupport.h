#pragma once
// A main window under test: RecordingPrompt and RecordingShell as its services, settings and
// window bus in the test's sandbox; CP932 listing files come from session/ListingFiles.h.
#include "app/TQmapMain.h"
#include "app/datalist/DataListPresenter.h"
#include "app/frame/MainCommands.h"
#include "app/frame/PaneToggles.h"
#include "app/frame/StatusPanels.h"
#include "app/search/SearchPresenter.h"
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
#include <stdexcept>
#include <string>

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
    // The window's parts, found as a user's tools find them: by their object names.
    template <typename Part> Part& part(const char* objectName) const
    {
        auto* found = window->findChild<Part*>(QString::fromLatin1(objectName));
        if (!found)
            throw std::logic_error(std::string("no part named ") + objectName);
        return *found;
    }
    ListingSession& session() { return window->session(); }
    SearchPresenter& searchPresenter() const { return *window->findChild<SearchPresenter*>(); }
    QAction* command(Command command) { return window->commands()[command]; }
    // The command's action in `place` (a pop-up, the toolbar).
    QAction* command(Command command, CommandPlace place) { return window->commands().at(command, place); }
    FileTray& tray() { return part<FileTray>("FileTray"); }
    ExplanationViewer& explEdit() { return part<ExplanationViewer>("ExplEdit"); }
    NIFTYInspector& inspector() { return part<NIFTYInspector>("NIFTYInspector"); }
    QString statusText(int panel) const { return part<StatusPanels>("StatusBar").text(panel); }
    void setStatusText(int panel, const QString& text) { part<StatusPanels>("StatusBar").setText(panel, text); }
    DataListPresenter& dataList() const { return part<DataListPresenter>("DataListPresenter"); }
    bool fullChangeMode() const { return window->findChild<PaneToggles*>()->fullChangeMode(); }
    int pageSize() { return session().search().paging().PageSize(); }
    // The list reports a change of its current row, as a click or a key does.
    void fileTrayChange(int row) { emit tray().itemChanged(row); }
    void openExplanation() { command(Command::OpenExplanation)->trigger(); }
    bool scrollViewerPage(bool down) { return explEdit().ScrollViewerPage(down); }
    // Opens the context's listing again, so that its explanation reader runs: until the event
    // loop runs, the reader is still at work.
    void restartReader()
    {
        session().openListing();
        EXPECT_TRUE(session().readerRunning());
    }
};

} // namespace qm::test
