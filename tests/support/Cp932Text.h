#pragma once
// CP932 bytes written in tests as readable text.
#include "platform/Cp932.h"
#include "support/Printers.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <gtest/gtest.h>

namespace qm::test {

// The CP932 bytes of `text`. Text that CP932 cannot hold is a mistake in the test, not a '?'.
inline QByteArray sj(QStringView text)
{
    bool ok = true;
    QByteArray bytes = cp932::fromUnicode(text, &ok);
    if (!ok)
        ADD_FAILURE() << "no CP932 for \"" << text.toString().toStdString() << '"';
    return bytes;
}

// The CP932 bytes of a UTF-8 literal.
inline QByteArray sj(const char* utf8) { return sj(QString::fromUtf8(utf8)); }

} // namespace qm::test
