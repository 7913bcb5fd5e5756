#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace qm::test {

// The running test's own sandbox, made by the test main (TestSandbox): home, settings and the
// window bus live under it, and child processes started by the test inherit it through the
// environment. A new, empty one for each test.
QString sandboxDir();

// Full path of a program built into the build tree's bin/ folder.
QString programPath(const QString& name);

// Path of a hand-made file under tests/fixtures/.
QString fixturePath(const QString& name);

// Writes `bytes` to `name` under the sandbox, making its folders; returns the path. A file that
// cannot be written fails the test.
QString writeSandboxFile(const QString& name, const QByteArray& bytes);

// The whole of the file at `path`; empty when it cannot be read.
QByteArray readWholeFile(const QString& path);

// Generates the project's small sample archive (forum tree, listings, explanations, folders)
// in `name` under the sandbox and returns its path; a failed generation fails the test.
QString makeSampleArchive(const QString& name = QStringLiteral("archive"));

// Appends `bytes` to the file at `path`; a file that cannot be opened fails the test.
void appendToFile(const QString& path, const QByteArray& bytes);

// Runs the event loop until `done` holds; false when `timeoutMs` passed first.
bool waitFor(const std::function<bool()>& done, int timeoutMs);

} // namespace qm::test
