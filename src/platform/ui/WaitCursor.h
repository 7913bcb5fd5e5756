#pragma once
// The hourglass cursor for a scope: shown on construction, the previous cursor back however
// the scope ends (an error included). Scopes nest. While no window of the program is on the
// screen there is nobody to see it, and the first one loads the cursor theme: at the start that
// is a millisecond before the first paint for nothing, so it is left out then.
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace qm {

class WaitCursor final {
public:
    WaitCursor() : shown_(anyWindowOnScreen())
    {
        if (shown_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (shown_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    static bool anyWindowOnScreen()
    {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        return std::any_of(windows.begin(), windows.end(), [](const QWindow* w) { return w->isExposed(); });
    }
    const bool shown_;
};

} // namespace qm
