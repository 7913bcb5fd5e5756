#pragma once
// Helpers shared by the search tests: CP932 text from readable literals, listing lines and logs.
#include "platform/Cp932.h"
#include "search/HitList.h"
#include "search/SearchRange.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qm::test {

// CP932 bytes of a UTF-8 literal.
inline QByteArray sj(const char* utf8) { return cp932::fromUnicode(QString::fromUtf8(utf8)); }

// A listing line in the layout the listing writer produces.
QByteArray listingLine(int number, QByteArrayView id, QByteArrayView date, int size, int refs,
                       QByteArrayView name, QByteArrayView kind = "B", bool star = false);

// Writes `bytes` to `name` under a fresh folder of the sandbox; returns the path.
QString writeLog(const QString& name, const QByteArray& bytes);
// Joins lines with CR LF.
QByteArray crlf(const QList<QByteArray>& lines);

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
