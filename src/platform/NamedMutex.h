#pragma once
// A named mutex that exists exactly while a live process holds it: the holder keeps an
// endpoint under the mutex's name in the private per-user folder. A holder killed with
// SIGKILL leaves nothing that counts (a stale socket refuses connections and is reclaimed).
#include <QString>
#include <memory>

namespace qm {

class NamedMutex final {
public:
    NamedMutex();
    ~NamedMutex(); // closes
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Does a live process hold the mutex of this name? ("open" succeeds)
    static bool exists(const QString& name);
    // Creates and holds it; false when a live process holds it already.
    bool create(const QString& name);
    bool isHeld() const;
    void close();
private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qm
