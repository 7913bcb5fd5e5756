#pragma once
// Listing and explanation files for tests, written as CP932 bytes into the test's sandbox.
#include "core/DataRecord.h"
#include "platform/Cp932.h"
#include "support/Cp932Text.h"
#include "support/ListingLines.h"
#include "support/TestEnv.h"

#include <QList>

namespace qm::test {

// The listing line of an ordinary item named as text: uploader ABC00001, dated 97/01/23,
// 100 bytes, one reference, kind B, unless given.
inline QByteArray listingLine(int slot, const QString& name, qint32 size = 100, qint32 refCount = 1, bool star = false,
                              const QByteArray& uploader = "ABC00001", const QByteArray& date = "97/01/23",
                              const QByteArray& kind = "B")
{
    return listingLine(slot, uploader, date, size, refCount, sj(name), kind, star);
}

// The bytes of the file at `path`; empty when it cannot be read.
inline QByteArray readAll(const QString& path) { return readWholeFile(path); }

// One explanation block as Tidewire captures it: header, number, data number, `textLines`
// lines of text, the download prompt. CP932, lines ended by CR LF; no answer line.
inline QByteArray explanationBlock(const QString& name, int slot, int textLines)
{
    QByteArray block;
    const auto line = [&block](const QString& text) { block += sj(text) + "\r\n"; };
    line(QStringLiteral("データ名：") + name);
    line(QString::number(slot));
    line(QStringLiteral("    データ番号：%1").arg(slot));
    for (int i = 1; i <= textLines; ++i)
        line(QStringLiteral("%1 の説明 %2 行目").arg(name).arg(i));
    line(QStringLiteral("処理 (1:ダウンロード  E:終了)"));
    return block;
}

// What the viewer shows for a record: its bytes of the explanation file, lines as text lines.
inline QString shownText(const QByteArray& file, const DataRecord& record)
{
    const QByteArray range = file.mid(record.ExplStart, record.ExplEnd - record.ExplStart);
    return cp932::toUnicode(range).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace qm::test
