#pragma once
// Tidewire's automatic browsing as the stand-in plays it: a walk through named contexts
// (manifest presets). While it runs the stand-in holds "hTDWAutoBrowse"; each close notice
// (1024) moves it to the next library, and the notice for the last one ends it, releasing the
// mutex.
#include "platform/NamedMutex.h"

#include <QStringList>
#include <optional>

namespace qm::standin {

class AutoBrowseWalk final {
public:
    // Starts a walk through `names`, holding the mutex; false (with *error) when a walk runs
    // already, the list is empty or another process holds the mutex.
    bool start(const QStringList& names, QString* error);
    // The close notice for the current library: the name of the next one, or nothing when the
    // walk has ended with it (the mutex is released then). Nothing either when no walk runs.
    std::optional<QString> advance();
    // Ends a running walk and releases the mutex.
    void stop();

    bool running() const { return mutex_.isHeld(); }
    // The library shown now, counted from 1; 0 when no walk runs.
    int position() const { return running() ? next_ : 0; }
    int length() const { return int(names_.size()); }

private:
    NamedMutex mutex_;
    QStringList names_;
    int next_ = 0; // index of the library after the current one
};

} // namespace qm::standin
