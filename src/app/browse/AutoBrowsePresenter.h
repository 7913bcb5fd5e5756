#pragma once
// The main window during Tidewire's automatic browsing. While browsing runs, the exit item
// reads "自動観覧を進める(&P)" with Esc, and a close hides the window instead of ending the
// program (session/WindowClose.h); Tidewire hears of it when it asked. The hidden window is
// watched, once a second, and ends the program about a second after browsing is over.
#include "platform/WindowBus.h"

#include <QObject>
#include <functional>

class QTimer;
class QWidget;

namespace qm {

class CommandSet;
class ListingSession;

class AutoBrowsePresenter final : public QObject {
    Q_OBJECT
public:
    // `window` is the main window (hidden, closed), `endpointHandle` its window-bus handle
    // that Tidewire's notice names (0 while it has none); the parent is the window.
    AutoBrowsePresenter(ListingSession& session, CommandSet& commands, QWidget& window,
                        std::function<WindowHandle()> endpointHandle);

    // The exit item in its browsing form, when browsing runs now: at every show and
    // activation, since a walk may begin while the window stays open.
    void relabelExitItem();
    // The window's close: true when granted. While browsing runs the window hides, Tidewire
    // is told when it asked, and the watch starts.
    bool queryClose();

signals:
    // Browsing has ended and the window it kept has closed: the program ends.
    void browsingEnded();

private:
    void startWatch();
    // Once browsing has ended, closes the window, which then ends the program.
    void checkBrowsingEnded();

    ListingSession& session_;
    CommandSet& commands_;
    QWidget& window_;
    std::function<WindowHandle()> endpointHandle_;
    QTimer* watchTimer_ = nullptr; // created by the first close during browsing
};

} // namespace qm
