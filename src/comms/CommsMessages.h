#pragma once
// CommsLink: the window messages Quillmap and Tidewire exchange. Shared by the program and
// tidewire-standin so both sides use one table.
#include <QString>
#include <QtGlobal>

namespace qm::comms {

inline const QString TidewireWindowClass = QStringLiteral("TTidewireMain");
inline const QString QuillmapWindowClass = QStringLiteral("TQmapMain");
inline const QString TidewireProduct = QStringLiteral("Tidewire");
inline const QString QuillmapProduct = QStringLiteral("Quillmap");
inline const QString AutoBrowseMutex = QStringLiteral("hTDWAutoBrowse");
inline const QString SingleInstanceMutex = QStringLiteral("hQuillmap");

enum Message : quint32 {
    CloseNotice = 1024,       // posted; lParam: Quillmap's window handle
    TreeKey = 1025,           // text: subkey of the object tree
    ScriptName = 1027,        // text: script file name; empty: use "PAD"
    TreeReadNotice = 1031,    // sent before the object tree is read
    Announce = 1032,          // lParam: Quillmap's window handle; sent at start
    ProcessCheck = 1034,      // number: the requesting process's id
    ForumTitle = 1035,        // text
    ForumGo = 1036,           // text: the forum's GO word
    ContextKind = 1037,       // text: "4" forum library, "19" file-find service
    LogFilePath = 1038,       // text: full path of the listing log
    LibraryTitle = 1039,      // text
    LibraryNumber = 1040,     // text: decimal
    CloseNoticeWanted = 1041, // number: low byte non-zero asks for 1024 at close during auto-browsing
    LibraryLogPath = 1045,    // wParam atom "GO,number"; text: listing log path, 0: none
    ActivateMessage = 1124,   // to Quillmap: drop the listing and take Tidewire's context again
    StandinControl = 2000,    // to tidewire-standin only: text "key=value" changes what it serves
};

} // namespace qm::comms
