/*
 * Puts together the command lines of one reservation and turns a finished list into script bytes.
 * Both entry builders begin with the comment line and a forum or file-find line, then add their
 * own commands in the order the script runs them. No state is kept between calls.
 */
#include "ScriptEntry.h"

#include "platform/Cp932.h"

namespace qm {

namespace {

constexpr qsizetype NameField = 40;
// This is a minimum width: rightJustified pads 12 with three spaces, but a size of 100000 K or
// more keeps all its digits and widens the line.
constexpr int SizeField = 5;

QByteArray decimal(qint64 n) { return QByteArray::number(n); }

QByteArray forumLine(const DataRecord& record, bool fileFind, QByteArrayView forumTitle)
{
    return fileFind ? "*FILEFIND " + forumTitle.toByteArray() : "*GO " + record.ForumName.toByteArray();
}

// At most `capacity` bytes of `text`, never half a double-byte character.
QByteArrayView cutOnBoundary(QByteArrayView text, qsizetype capacity)
{
    if (text.size() <= capacity)
        return text;
    qsizetype end = capacity;
    while (end > 0 && !cp932::isCharBoundary(text, end))
        --end;
    return text.first(end);
}

} // namespace

QByteArray ScriptCommentLine(const DataRecord& record)
{
    // Integer division truncates towards zero, as the field always has.
    const QByteArray kilobytes = decimal(record.Size / 1024).rightJustified(SizeField, ' ');
    // The cut comes before the padding. When a double-byte character would take bytes 40 and 41,
    // the name is cut to 39 bytes and gets one space, so the closing marks keep their column.
    const QByteArray name = cutOnBoundary(record.Name.view(), NameField).toByteArray().leftJustified(NameField, ' ');
    return "/===" + kilobytes + "K " + name + " ===";
}

Reservation DownloadScriptEntry(const DataRecord& record, qint32 number, QByteArrayView fileName, bool fileFind,
                                QByteArrayView forumTitle)
{
    Reservation lines{ScriptCommentLine(record), forumLine(record, fileFind, forumTitle)};
    if (fileFind) {
        lines << "*DOWN PROT:BPL" << decimal(number);
    } else {
        lines << "*LIB " + decimal(record.LibraryNo) << "*DOWN PROT:BPL" << decimal(record.Number);
    }
    lines << fileName.toByteArray() << QByteArray();
    return lines;
}

Reservation ExplanationScriptEntry(const DataRecord& record, qint32 number, bool fileFind, QByteArrayView forumTitle)
{
    Reservation lines{ScriptCommentLine(record), forumLine(record, fileFind, forumTitle)};
    if (!fileFind)
        lines << "*LIB " + decimal(record.LibraryNo);
    // `number` is used in both forms here, unlike the forum download, which takes record.Number.
    lines << "*EXPL " + decimal(number);
    return lines;
}

QByteArray ScriptEntryBytes(const Reservation& lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

} // namespace qm
