#include "AutoBrowsePresenter.h"

#include "app/frame/MainCommands.h"

#include "comms/CommsLink.h"
#include "comms/CommsMessages.h"
#include "platform/NamedMutex.h"
#include "session/ListingSession.h"
#include "session/WindowClose.h"

#include <QAction>
#include <QTimer>
#include <QWidget>

namespace qm {

namespace {

constexpr int WatchIntervalMs = 1000;

} // namespace

AutoBrowsePresenter::AutoBrowsePresenter(ListingSession& session, CommandSet& commands, QWidget& window,
                                         std::function<WindowHandle()> endpointHandle)
    : QObject(&window),
      session_(session),
      commands_(commands),
      window_(window),
      endpointHandle_(std::move(endpointHandle))
{
    setObjectName(QStringLiteral("AutoBrowsePresenter"));
}

void AutoBrowsePresenter::relabelExitItem()
{
    if (!NamedMutex::exists(comms::AutoBrowseMutex))
        return;
    QAction* exitItem = commands_[Command::Quit];
    exitItem->setText(QStringLiteral("自動観覧を進める(&P)"));
    exitItem->setShortcut(QKeySequence(Qt::Key_Escape));
}

bool AutoBrowsePresenter::queryClose()
{
    const WindowCloseDecision decision = queryWindowClose(session_);
    if (decision.action != WindowCloseAction::HideForBrowsing)
        return decision.action == WindowCloseAction::Close;
    window_.hide();
    if (decision.tellTidewire) {
        if (const auto tidewire = CommsLink::find())
            tidewire->post(comms::CloseNotice, 0, endpointHandle_ ? endpointHandle_() : 0);
    }
    startWatch();
    return false;
}

void AutoBrowsePresenter::startWatch()
{
    // Once started it runs until the program ends, also while the next library is shown.
    if (!watchTimer_) {
        watchTimer_ = new QTimer(this);
        watchTimer_->setObjectName(QStringLiteral("TDWAutoBrowseWatchTimer"));
        watchTimer_->setInterval(WatchIntervalMs);
        connect(watchTimer_, &QTimer::timeout, this, [this] { checkBrowsingEnded(); });
    }
    watchTimer_->start();
}

void AutoBrowsePresenter::checkBrowsingEnded()
{
    if (NamedMutex::exists(comms::AutoBrowseMutex))
        return;
    // A close from inside a running command (a box open over the listing) would pull the
    // listing from under it: the next tick tries again.
    if (session_.commandRunning() || session_.isWindowClosed())
        return;
    // The close runs its usual steps and, browsing being over, is granted. A user who chose to
    // keep a listing that could not be written back is asked again at the next tick.
    if (!window_.close())
        return;
    watchTimer_->stop();
    emit browsingEnded();
}

} // namespace qm
