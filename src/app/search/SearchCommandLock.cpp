#include "SearchCommandLock.h"

#include <QAction>

namespace qm {

SearchCommandLock::SearchCommandLock(std::vector<QAction*> actions, QObject* parent) : QObject(parent)
{
    held_.reserve(actions.size());
    for (QAction* a : actions)
        held_.push_back({a, a->isEnabled()});
    // Connected after the vector is complete: the elements no longer move.
    for (Held& held : held_)
        connect(held.action, &QAction::changed, this, [this, &held] { actionChanged(held); });
}

void SearchCommandLock::engage()
{
    if (engaged_)
        return;
    engaged_ = true;
    changing_ = true;
    for (Held& held : held_) {
        if (!held.action)
            continue;
        held.wanted = held.action->isEnabled();
        held.action->setEnabled(false);
    }
    changing_ = false;
}

void SearchCommandLock::release()
{
    if (!engaged_)
        return;
    engaged_ = false;
    changing_ = true;
    for (Held& held : held_)
        if (held.action)
            held.action->setEnabled(held.wanted);
    changing_ = false;
}

void SearchCommandLock::actionChanged(Held& held)
{
    if (!engaged_ || changing_ || !held.action || !held.action->isEnabled())
        return;
    held.wanted = true;
    changing_ = true;
    held.action->setEnabled(false);
    changing_ = false;
}

} // namespace qm
