#pragma once
// A named mutex that exists exactly while a live process holds it: the holder keeps a
// listening socket under the mutex's name in the private per-user folder. A holder killed with
// SIGKILL leaves nothing that counts (a stale socket refuses connections and is reclaimed).
// A stopped (SIGSTOP) holder is alive, so its mutex exists, as on Windows. The holder's
// socket is only ever probed, never accepted from, so holding needs no event loop and works
// before the application object exists; programs the holder starts do not inherit it.
#include <QString>
#include <memory>

namespace qm {

class NamedMutex final {
public:
    NamedMutex();
    ~NamedMutex(); // closes
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Does a live process hold the mutex of this name? ("open" succeeds.) Never waits.
    static bool exists(const QString& name);
    // Creates and holds it (releasing one held before); false when a live process, this one
    // included, holds it already. The name follows window class rules (no '/').
    bool create(const QString& name);
    // Does this object hold a mutex?
    bool isHeld() const;
    // Releases it; it stops existing unless another holder has it.
    void close();
private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qm
