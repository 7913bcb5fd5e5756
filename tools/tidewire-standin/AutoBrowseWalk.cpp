/*
 * Steps through a list of names while holding a named mutex, whose held state doubles as the
 * running flag. start() leaves showing the first name to its caller; advance() hands out the
 * others and then calls stop().
 */
#include "AutoBrowseWalk.h"

#include "comms/CommsMessages.h"

namespace qm::standin {

bool AutoBrowseWalk::start(const QStringList& names, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (running())
        return fail(QStringLiteral("a walk runs already (library %1 of %2)").arg(position()).arg(length()));
    if (names.isEmpty())
        return fail(QStringLiteral("a walk needs at least one library"));
    if (!mutex_.create(comms::AutoBrowseMutex))
        return fail(QStringLiteral("%1 is held by another process").arg(comms::AutoBrowseMutex));
    names_ = names;
    // The first name counts as shown: with three names advance() yields the second, the third,
    // then nothing.
    next_ = 1;
    return true;
}

std::optional<QString> AutoBrowseWalk::advance()
{
    if (!running())
        return std::nullopt;
    if (next_ >= names_.size()) {
        stop();
        return std::nullopt;
    }
    return names_[next_++];
}

void AutoBrowseWalk::stop()
{
    mutex_.close();
    names_.clear();
    next_ = 0;
}

} // namespace qm::standin
