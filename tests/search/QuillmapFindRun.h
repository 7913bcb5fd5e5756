#pragma once
// quillmap-find run as a real process by the tests, and the small listing they search.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qm::test {

struct FindRun {
    int exitCode = -1; // -1 when it did not exit normally
    QByteArray out;
    QString err;
};

// Runs quillmap-find with `args` to its end; `env` is added to the test's environment.
FindRun runFind(const QStringList& args, const QList<QPair<QString, QString>>& env = {});

// A listing log of three items (one with a Japanese name) under a fresh folder; its path.
QString sampleLog();

} // namespace qm::test
