#pragma once
// Which listing is open and where it came from: set from Tidewire's answers or by the
// inspector, read by the listing reader, status bar, script writer, introduction text and
// search. One object, owned by the main window; empty or zero at start, never cleared after.
#include "platform/WindowBus.h"

#include <QByteArray>
#include <QString>

namespace qm {

struct ListingContext {
    // Tidewire's main window as last looked up; 0 when absent.
    WindowHandle CommsWindow = 0;
    // The listing is a file-find service result (items of many forums).
    bool IsFileFindContext = false;
    // Display title of the forum (CP932); of a file-find listing, the search's title.
    QByteArray CurrentForumTitle;
    // Display title of the library (CP932).
    QByteArray CurrentLibraryTitle;
    // Number of the library within its forum.
    qint32 CurrentLibraryNo = 0;
    // The forum's GO word (CP932); data records keep at most 10 bytes of it.
    QByteArray CurrentForumName;
    // Full path of the listing log to open (converted from CP932 on arrival).
    QString CurrentLogFile;
    // Low byte of Tidewire's answer to 1041: post 1024 when closed during automatic browsing.
    quint8 NotifyCommsOnClose = 0;
};

} // namespace qm
