#pragma once
// The desktop shell: open a file with its default action, start a program with an argument
// list (never through a shell command line), a file's icon, show a folder.
#include <QIcon>
#include <QString>
#include <QStringList>

namespace qm {

class Shell {
public:
    virtual ~Shell() = default;
    // Opens the file or folder with the desktop's default action; false when it could not.
    virtual bool openFile(const QString& path) = 0;
    // Starts a program detached with these arguments in `workingFolder` (empty: current).
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingFolder = {}) = 0;
    // Shows the folder (the file explorer).
    virtual bool showFolder(const QString& folder) = 0;
    // The desktop's icon for this file.
    virtual QIcon fileIcon(const QString& path) = 0;
};

} // namespace qm
