#pragma once
// Readable failure output for Qt values: QString as UTF-8; byte strings as hex beside their
// CP932 reading, since the bytes the program handles are CP932; points as x,y.
#include <QByteArray>
#include <QByteArrayView>
#include <QPoint>
#include <QString>
#include <ostream>
#include <string>

namespace qm::test {

// `bytes[N] hex… "text"`: the bytes in hex and their CP932 reading, controls, quotes and
// backslashes escaped so the text stays on one line.
std::string describeBytes(QByteArrayView bytes);

} // namespace qm::test

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << qm::test::describeBytes(b); }
inline void PrintTo(QByteArrayView b, std::ostream* os) { *os << qm::test::describeBytes(b); }
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
QT_END_NAMESPACE
