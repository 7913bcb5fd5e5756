#pragma once
// What the main window is given from outside: the user's dialogs, the desktop shell, the threads
// for work off the user-interface thread and the program's own identity. Tests pass a
// RecordingPrompt and a fake shell.
#include <QString>
#include <QStringList>

namespace qm {

class Prompt;
class Shell;
class WorkerPool;

struct AppServices {
    Prompt& prompt;
    Shell& shell;
    // Outlives the window; main() joins it after the window has gone.
    WorkerPool& workers;
    // Full path of the running program (written to Tidewire's "Qmap").
    QString programPath;
    // Arguments after the program's name; the first, when present, names a listing log.
    QStringList arguments;
};

} // namespace qm
