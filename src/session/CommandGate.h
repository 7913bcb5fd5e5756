#pragma once
// No re-entry into a running command. A command that waits (in a box, a dialog, a message to
// Tidewire, whose answer is awaited in a local event loop) lets the event loop run, and with it
// whatever arrives meanwhile. Work that would close, write back or reopen the listing must not
// run inside such a command: it would switch the listing under it. Through the gate that work
// runs at once when no command runs, and otherwise waits until the last running command has
// ended; it then runs from the event loop, once however often it was asked for.
#include <QObject>
#include <functional>
#include <vector>

namespace qm {

class CommandGate final : public QObject {
    Q_OBJECT
public:
    explicit CommandGate(QObject* parent = nullptr);

    // Counts one running command (or box) for its lifetime; scopes nest.
    class Scope final {
    public:
        explicit Scope(CommandGate& gate);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CommandGate& gate_;
    };

    // A command runs now.
    bool busy() const { return depth_ > 0; }
    // Runs `work` now when no command runs; otherwise it waits for the end of the last running
    // command. Work of a `key` that waits already is not added again.
    void runOrDefer(int key, std::function<void()> work);
    // Forgets the waiting work of `key`.
    void drop(int key);
    // Work is waiting under `key`.
    bool isWaiting(int key) const;

private:
    void runWaiting();

    struct Waiting {
        int key;
        std::function<void()> work;
    };
    int depth_ = 0;
    std::vector<Waiting> waiting_; // in the order asked for
    bool runQueued_ = false;
};

} // namespace qm
