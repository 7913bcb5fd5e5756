#pragma once
// Keeps a set of commands disabled while a search runs. Whoever enables one of them meanwhile
// (a selection change enables the forum download button) is remembered, not obeyed; release()
// gives each command the state it was last meant to have.
#include <QObject>
#include <QPointer>
#include <vector>

class QAction;

namespace qm {

class SearchCommandLock final : public QObject {
    Q_OBJECT
public:
    explicit SearchCommandLock(std::vector<QAction*> actions, QObject* parent = nullptr);

    // Disables every command; does nothing when engaged already.
    void engage();
    // Restores what each command was meant to be; does nothing when not engaged.
    void release();
    bool engaged() const { return engaged_; }

private:
    struct Held {
        QPointer<QAction> action;
        bool wanted = false; // the state it would have without the lock
    };
    void actionChanged(Held& held);

    std::vector<Held> held_;
    bool engaged_ = false;
    bool changing_ = false;
};

} // namespace qm
