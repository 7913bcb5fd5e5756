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

namespace {

// FetchCommsContext without its box: throws when an answer is missing or cannot be converted.
bool AskCommsContext(ListingContext& context)
{
    // The questions go over one connection; it is closed before a box can show.
    const WindowBus::ConnectionScope oneConnection;
    const auto link = CommsLink::find();
    context.CommsWindow = link ? link->handle() : 0;
    // Without a window every answer reads as empty text, so the kind check below ends it.
    if (!link)
        return false;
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
}

// Tidewire's context, else the first argument, into `first.context`. A failed talk shows its
// box, or without a prompt throws.
void ChooseFirstContext(FirstContext& first, const QStringList& arguments, Prompt* prompt)
{
    ListingContext& context = first.context;
    context.CommsWindow = LocateCommsWindow();
    if (context.CommsWindow != 0) {
        const bool fetched = prompt ? FetchCommsContext(context, *prompt) : AskCommsContext(context);
        if (!fetched) {
            if (arguments.isEmpty()) {
                first.taken = false;
                return;
            }
            context.CurrentLogFile = arguments.first();
        }
        first.openListing = true;
    } else if (!arguments.isEmpty()) {
        context.CurrentLogFile = arguments.first();
        first.openListing = true;
    }
}

} // namespace

bool FetchCommsContext(ListingContext& context, Prompt& prompt)
{
    try {
        return AskCommsContext(context);
    } catch (const std::exception&) {
        prompt.alert(BoxKind::Error, QStringLiteral("Tidewireとの通信に失敗しました"), BoxButtons::Ok);
        return false;
    }
}

std::optional<FirstContext> AskFirstContext(const ListingContext& current, const QStringList& arguments)
{
    FirstContext first{true, false, current};
    try {
        ChooseFirstContext(first, arguments, nullptr);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return first;
}

bool FirstShowContext(ListingHost& host, const QStringList& arguments, std::optional<FirstContext> asked)
{
    if (!asked) {
        asked = FirstContext{true, false, host.listingContext()};
        ChooseFirstContext(*asked, arguments, &host.prompt());
    }
    host.listingContext() = std::move(asked->context);
    if (asked->openListing)
        host.openListing();
    return asked->taken;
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
