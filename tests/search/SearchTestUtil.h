#pragma once
// Helpers shared by the search tests: logs in folders of their own, a plain program runner and
// hits as text; CP932 text and listing lines come from tests/support.
#include "search/HitList.h"
#include "search/SearchRange.h"
#include "support/Cp932Text.h"
#include "support/ListingLines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qm::test {

// Writes `bytes` to `name` under a fresh folder of the sandbox, so that logs of one name do not
// meet; returns the path.
QString writeLog(const QString& name, const QByteArray& bytes);

// Runs `program` with `args` to its end and returns its exit code (-1 when it could not be
// started or did not exit normally). For helpers that make fixtures in a test that then
// searches on several threads: it forks and execs plainly, because QProcess's vfork-style
// clone is invisible to ThreadSanitizer, whose record of the test's own thread the child then
// spoils, and every later search of the process is reported as racing.
int runProgram(const QString& program, const QStringList& args);

// One hit as text for comparisons: number, fields, forum and library.
QByteArray describe(const DataRecord& r);
QList<QByteArray> describeAll(const HitList& hits);

} // namespace qm::test
