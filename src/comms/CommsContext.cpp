#include "CommsContext.h"

#include "CommsLink.h"
#include "CommsMessages.h"
#include "ListingHost.h"
#include "platform/Cp932.h"
#include "platform/Prompt.h"

#include <QCoreApplication>
#include <optional>

namespace qm {

WindowHandle LocateCommsWindow()
{
    const WindowBus::ConnectionScope oneConnection;
    const auto link = CommsLink::find();
    if (!link)
        return 0;
    const auto answer = link->send(comms::ProcessCheck);
    if (!answer || answer->result != QCoreApplication::applicationPid())
        return 0;
    return link->handle();
}

bool FetchCommsContext(ListingContext& context, Prompt& prompt)
{
    // The questions go over one connection; it is closed before a box can show.
    std::optional<WindowBus::ConnectionScope> oneConnection(std::in_place);
    const auto link = CommsLink::find();
    context.CommsWindow = link ? link->handle() : 0;
    // Without a window every answer reads as empty text, so the kind check below ends it.
    if (!link)
        return false;
    try {
        const QByteArray kind = link->askText(comms::ContextKind);
        if (kind != "4" && kind != "19")
            return false;
        context.IsFileFindContext = kind != "4";
        context.CurrentForumTitle = link->askText(comms::ForumTitle);
        context.CurrentLibraryTitle = link->askText(comms::LibraryTitle);
        context.CurrentLibraryNo = link->askInteger(comms::LibraryNumber);
        context.CurrentForumName = link->askText(comms::ForumGo);
        context.CurrentLogFile = cp932::toUnicode(link->askText(comms::LogFilePath));
        context.NotifyCommsOnClose = static_cast<quint8>(link->askNumber(comms::CloseNoticeWanted) & 0xFF);
        return true;
    } catch (const std::exception&) {
        oneConnection.reset();
        prompt.alert(BoxKind::Error, QStringLiteral("Tidewireとの通信に失敗しました"), BoxButtons::Ok);
        return false;
    }
}

bool FirstShowContext(ListingHost& host, const QStringList& arguments)
{
    ListingContext& context = host.listingContext();
    context.CommsWindow = LocateCommsWindow();
    if (context.CommsWindow != 0) {
        if (!FetchCommsContext(context, host.prompt())) {
            if (arguments.isEmpty())
                return false;
            context.CurrentLogFile = arguments.first();
        }
        host.openListing();
    } else if (!arguments.isEmpty()) {
        context.CurrentLogFile = arguments.first();
        host.openListing();
    }
    return true;
}

void ActivateMessageHandler(ListingHost& host)
{
    // Dropped, not deferred: the reader works on the open listing.
    if (host.readerRunning())
        return;
    if (host.listingOpen())
        host.closeListing();
    if (!FetchCommsContext(host.listingContext(), host.prompt()))
        return;
    host.closeExplanationViewer();
    host.openListing();
    host.repaintDataList();
    host.showMainWindow(true);
}

} // namespace qm
