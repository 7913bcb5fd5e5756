#pragma once
// A log folder named on the command line: when no Tidewire answers, tidewire-standin serves
// the folder as Quillmap's child for as long as Quillmap runs.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qm {

class FolderStandin final {
public:
    enum class Outcome {
        Serving,         // the child answers as Tidewire
        TidewireRunning, // another Tidewire (or stand-in) answers already; it is used
        Failed,          // the folder holds no forum, or no stand-in could be started;
                         // `error` says why, in Japanese
    };

    FolderStandin() = default;
    // Ends the child (SIGTERM, then SIGKILL when it does not end in time) and waits for it.
    ~FolderStandin();
    FolderStandin(const FolderStandin&) = delete;
    FolderStandin& operator=(const FolderStandin&) = delete;

    // Starts `tidewire-standin --folder dir` unless a Tidewire answers, and waits until its
    // window answers (the child's messages go to this process's standard error).
    Outcome serve(const QString& dir, QString* error);

    // The stand-in program: beside `programDir` (the build tree, an installed bin/), then in the
    // install's bin folder, then on PATH; empty when there is none.
    static QString standinProgram(const QString& programDir);

private:
    QProcess process_;
};

} // namespace qm
