#pragma once
// Where the program's help is read from and which page holds a topic. The help is a folder of
// HTML pages: installed in the data folder beside the program, and compiled into the program
// as a fallback (resource folder ":/help"), so a program run from its build folder has it too.
#include <QString>
#include <QUrl>

namespace qm {

// The installed help folder for a program in `programDir` (its data folder, found relative to
// the program so that any install prefix works); empty when no contents page is there.
QString installedHelpFolder(const QString& programDir);

// The folder of the help's pages as a base URL ending with "/": the installed folder when
// there is one, else the compiled-in copy.
QUrl helpBaseUrl(const QString& programDir);

// The page of `topic` under `base`, with the topic as its anchor; an empty or unknown topic is
// the contents page.
QUrl helpTopicUrl(const QUrl& base, const QString& topic);

// The contents page's file name.
inline constexpr const char* HelpContentsPage = "index.html";

} // namespace qm
