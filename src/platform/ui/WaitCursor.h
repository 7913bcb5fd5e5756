#pragma once
// The hourglass cursor for a scope: shown on construction, the previous cursor back however
// the scope ends (an error included). Scopes nest.
#include <QGuiApplication>

namespace qm {

class WaitCursor final {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace qm
