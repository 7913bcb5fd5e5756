#pragma once
// Listing lines and listing files for tests, in the layout the listing writer produces.
#include "support/Printers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace qm::test {

// One listing line: the number in 4 columns, "* " for a starred item or two blanks, uploader
// ID and date right-aligned in 8 columns, size in 7, reference count in 4, kind, name. A field
// wider than its column is written whole, as the write-back writes it.
QByteArray listingLine(int number, QByteArrayView uploader, QByteArrayView date, qint32 size, qint32 refs,
                       QByteArrayView name, QByteArrayView kind = "B", bool starred = false);

// The lines, each ended by CR LF.
QByteArray crlf(const QList<QByteArray>& lines);

// Writes `lines`, each ended by CR LF, to `name` under the sandbox; returns the path.
QString writeListing(const QString& name, const QList<QByteArray>& lines);

} // namespace qm::test
