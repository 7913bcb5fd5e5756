// The main window's watch over Tidewire's automatic browsing: a window that browsing kept (the
// close hid it instead) ends the program about a second after browsing is over.
#include "TQmapMain.h"

#include "comms/CommsMessages.h"
#include "platform/NamedMutex.h"
#include "session/ListingSession.h"

#include <QTimer>

namespace qm {

namespace {

constexpr int AutoBrowseWatchIntervalMs = 1000;

} // namespace

void TQmapMain::startAutoBrowseWatch()
{
    // Once started it runs until the program ends, also while the next library is shown.
    if (!autoBrowseWatchTimer_) {
        autoBrowseWatchTimer_ = new QTimer(this);
        autoBrowseWatchTimer_->setObjectName(QStringLiteral("TDWAutoBrowseWatchTimer"));
        autoBrowseWatchTimer_->setInterval(AutoBrowseWatchIntervalMs);
        connect(autoBrowseWatchTimer_, &QTimer::timeout, this, [this] { checkAutoBrowseEnded(); });
    }
    autoBrowseWatchTimer_->start();
}

void TQmapMain::checkAutoBrowseEnded()
{
    if (NamedMutex::exists(comms::AutoBrowseMutex))
        return;
    // A close from inside a running command (a box open over the listing) would pull the
    // listing from under it: the next tick tries again.
    if (session_->commandRunning() || session_->isWindowClosed())
        return;
    // The close runs its usual steps and, browsing being over, is granted. A user who chose to
    // keep a listing that could not be written back is asked again at the next tick.
    if (!close())
        return;
    autoBrowseWatchTimer_->stop();
    emit autoBrowseEnded();
}

} // namespace qm
