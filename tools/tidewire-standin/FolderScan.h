#pragma once
// A Tidewire log folder served as it is: the forum tree, the libraries, their logs and the
// current context read from the folder itself, without a manifest written by hand. Nothing in
// the folder is ever written.
#include "Manifest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qm::standin {

// One library named by a forum's list file.
struct ScannedLibrary {
    qint32 number = 0;
    QString title;
    QString log; // the LIBnn.LOG found for it; empty when the folder holds none
};

// One forum subfolder that holds its library list file.
struct ScannedForum {
    QString folder; // the subfolder's name: the forum's LogFile
    QString go;     // the GO word its explanation files agree on, else the folder's name
    QString title;  // from the list file's first line
    QList<ScannedLibrary> libraries;
};

struct FolderScan {
    QString logFolder;          // absolute, ending with '/'
    QList<ScannedForum> forums; // in folder-name order
    QString fileFindLog;        // the newest log of the FILEFIND subfolder; empty when none
    QStringList problems;       // what was passed over, one line each, for standard error
};

// Reads the folder. A subfolder without its list file, a file that cannot be read, or a name
// CP932 cannot hold is named in `problems` and passed over.
FolderScan scanLogFolder(const QString& dir);

// The manifest that serves a scan: root "NIFTY-Serve" with the forums under it, every listed
// library in [libraries] (empty when it has no log), a preset "GO,N" for each library with a
// log, the file-find preset "filefind", the first forum's first library with a log as the
// current context, the folders beside the log folder (or under $XDG_DATA_HOME/quillmap/,
// created when missing) and the script name PAD.
Manifest manifestFromScan(const FolderScan& scan);

// Adds the libraries of a scanned forum under the GO word `go`: every listed library to
// [libraries], a preset "GO,N" for each one with a log, and the first of those as the current
// context unless `haveContext` (which it then sets).
void addForumLibraries(Manifest& m, const ScannedForum& forum, const QString& go, const QString& forumTitle,
                       bool& haveContext);

// The folders a scan defaults to: `DIR/../<name>/` when it exists, else
// `$XDG_DATA_HOME/quillmap/<name>/` (created). Ends with '/'.
QString defaultSideFolder(const QString& logFolder, const QString& name);

// The file-find preset's forum title.
QString fileFindTitle();

} // namespace qm::standin
