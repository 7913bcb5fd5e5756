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

// Runs quillmap-find with `args` to its end; `env` is added to the test's environment (a null
// value removes the variable), `input` is its standard input.
FindRun runFind(const QStringList& args, const QList<QPair<QString, QString>>& env = {}, const QByteArray& input = {});

// The environment of a user whose language is `lang` (LANG) alone: LC_ALL, LC_MESSAGES and
// LANGUAGE, which would override it, removed.
QList<QPair<QString, QString>> languageEnv(const char* lang);

// A listing log of three items (one with a Japanese name) under a fresh folder; its path.
QString sampleLog();

} // namespace qm::test
