#include "CommandGate.h"

#include <algorithm>

namespace qm {

CommandGate::CommandGate(QObject* parent) : QObject(parent) {}

CommandGate::Scope::Scope(CommandGate& gate) : gate_(gate) { ++gate_.depth_; }

CommandGate::Scope::~Scope()
{
    if (--gate_.depth_ > 0 || gate_.waiting_.empty() || gate_.runQueued_)
        return;
    // From the event loop, not here: the command that ends may still be unwinding the caller's
    // stack (a handler of the window, a box's slot).
    gate_.runQueued_ = true;
    QMetaObject::invokeMethod(
        &gate_, [gate = &gate_] { gate->runWaiting(); }, Qt::QueuedConnection);
}

void CommandGate::runOrDefer(int key, std::function<void()> work)
{
    if (!busy()) {
        work();
        return;
    }
    if (!isWaiting(key))
        waiting_.push_back({key, std::move(work)});
}

void CommandGate::drop(int key)
{
    std::erase_if(waiting_, [key](const Waiting& w) { return w.key == key; });
}

bool CommandGate::isWaiting(int key) const
{
    return std::any_of(waiting_.begin(), waiting_.end(), [key](const Waiting& w) { return w.key == key; });
}

void CommandGate::runWaiting()
{
    runQueued_ = false;
    // Work that opens a command of its own defers what arrives meanwhile; a scope still open
    // (the queued call ran inside a wait) sends the rest back to the end of that one.
    while (!busy() && !waiting_.empty()) {
        Waiting next = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        next.work();
    }
}

} // namespace qm
