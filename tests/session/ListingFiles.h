#pragma once
// Listing and explanation files for tests, written as CP932 bytes into the test's sandbox.
#include "core/DataRecord.h"
#include "platform/Cp932.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace qm::test {

// One listing line as the program writes a forum listing ("%4d" + "* " or two blanks, …).
inline QByteArray listingLine(int slot, const QString& name, qint32 size = 100, qint32 refCount = 1,
                              bool star = false, const QByteArray& uploader = "ABC00001",
                              const QByteArray& date = "97/01/23", const QByteArray& kind = "B")
{
    QByteArray line = QByteArray::number(slot).rightJustified(4, ' ') + (star ? "* " : "  ");
    line += uploader.rightJustified(8, ' ').left(8) + ' ' + date.rightJustified(8, ' ').left(8) + ' ';
    line += QByteArray::number(size).rightJustified(7, ' ') + ' ' + QByteArray::number(refCount).rightJustified(4, ' ')
        + ' ' + kind.left(1) + ' ' + cp932::fromUnicode(name);
    return line;
}

// Writes `lines`, each ended by CR LF, to `name` under the sandbox; returns the path.
inline QString writeListing(const QString& name, const QList<QByteArray>& lines)
{
    const QString path = sandboxDir() + QStringLiteral("/") + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    for (const QByteArray& l : lines)
        f.write(l + "\r\n");
    return path;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One explanation block as Tidewire captures it: header, number, data number, `textLines`
// lines of text, the download prompt. CP932, lines ended by CR LF; no answer line.
inline QByteArray explanationBlock(const QString& name, int slot, int textLines)
{
    QByteArray block;
    const auto line = [&block](const QString& text) { block += cp932::fromUnicode(text) + "\r\n"; };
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
