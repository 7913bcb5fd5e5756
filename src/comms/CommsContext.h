#pragma once
// Taking the listing context from Tidewire: at the first show of the main window and on the
// activation message (a second start of the program, or Tidewire's automatic browsing).
#include "ListingContext.h"

#include <QStringList>
#include <optional>

namespace qm {

class ListingHost;
class Prompt;

// Tidewire's window, but only when its answer to 1034 is this process's id; 0 otherwise.
WindowHandle LocateCommsWindow();

// Asks Tidewire for the current context (1037, then 1035, 1039, 1040, 1036, 1038, 1041),
// storing each answer as it comes. False, with the context unchanged, when Tidewire is absent
// or the context kind is neither "4" (forum library) nor "19" (file-find). A missing or
// unconvertible answer shows the error box "Tidewireとの通信に失敗しました" and gives false;
// answers stored before it keep their new values.
bool FetchCommsContext(ListingContext& context, Prompt& prompt);

// The first show's choice of listing: Tidewire's context, else the first command-line
// argument. `taken` is false when the rest of the first show must be skipped (Tidewire
// present, no context, no argument); `openListing` when the context's listing is to be opened.
struct FirstContext {
    bool taken = true;
    bool openListing = false;
    ListingContext context;
};

// The first show's questions asked ahead, while the show is still under way, starting from the
// context `current`; nothing is shown. Nothing when the talk with Tidewire failed: the first
// show then asks again and says so.
std::optional<FirstContext> AskFirstContext(const ListingContext& current, const QStringList& arguments);

// The first show: the context chosen (asked now unless `asked` holds it already) becomes the
// host's and its listing is opened. Returns `taken`.
bool FirstShowContext(ListingHost& host, const QStringList& arguments, std::optional<FirstContext> asked = {});

// The handler of ActivateMessage (1124): ignored while the explanation reader runs; else the
// open listing is closed, the context fetched again and, when there is one, its listing
// opened with the viewer closed and the window shown in front.
void ActivateMessageHandler(ListingHost& host);

} // namespace qm
