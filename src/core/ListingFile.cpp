#include "ListingFile.h"

#include "ListingLine.h"
#include "platform/BlockLineReader.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace qm {

namespace {

// Bytes read at once: a full listing (some 700 KB) in a few reads, the block staying in cache.
constexpr qsizetype ListingBlockSize = 64 * 1024;

// Text of `width` bytes or more gets no padding and is appended whole, so it pushes the later
// columns right.
void appendRightAligned(QByteArray& out, QByteArrayView text, qsizetype width)
{
    for (qsizetype i = text.size(); i < width; ++i)
        out.append(' ');
    out.append(text);
}

void appendNumber(QByteArray& out, qint32 value, qsizetype width)
{
    // The longest qint32, -2147483648, takes 11 characters, so to_chars always has room.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    appendRightAligned(out, QByteArrayView(digits, end - digits), width);
}

// True when `line` reads back as one listing line of `slot`: no line end inside it, and it
// parses as an item of that number.
bool readsBackAsSlot(QByteArrayView line, int slot)
{
    // The parser would accept a line end inside a name, but reading the file would split the line
    // there, so this is checked first.
    if (line.contains('\r') || line.contains('\n'))
        return false;
    ListingLine fields;
    return parseListingLine(line, fields) == ListingLineResult::Item && fields.number == slot;
}

} // namespace

ListingReadResult ReadListing(const QString& path, DataTable& table, const ListingReadOptions& options)
{
    if (!table.isEmpty())
        table.ReleaseDataTable();
    BlockLineReader in(path, BlockLineReader::ToTheEnd, ListingBlockSize);
    QByteArrayView line;
    qint64 start = 0;
    // The context's fields, cut once for every record.
    const FixedText<10> forumName(options.CurrentForumName);
    const auto libraryNo = static_cast<quint16>(options.CurrentLibraryNo & 0xFFFF);
    ListingLine fields;
    qint64 count = 0;
    qint32 previous = 100000;
    bool outOfOrder = false;
    while (in.readLine(line, start)) {
        ++count;
        const ListingLineResult parsed = parseListingLine(line, fields);
        if (parsed == ListingLineResult::Blank)
            continue;
        if (parsed == ListingLineResult::FormatError || !DataTable::isSlot(fields.number)) {
            // A number outside the table is refused too, so writing back never drops a line.
            table.ReleaseDataTable();
            ListingReadResult failed;
            failed.formatError = true;
            failed.errorLine = static_cast<qint32>(std::min<qint64>(count, INT32_MAX));
            return failed;
        }
        DataState state = fields.starred ? State::Marked : State::Listed;
        if (!options.IsFileFindContext && (outOfOrder || fields.number > previous)) {
            outOfOrder = true;
            state = state == State::Marked ? State::MarkedOutOfOrder : State::OutOfOrder;
        }
        DataRecord& record = table.create(fields.number);
        storeListingFields(fields, record);
        if (!options.IsFileFindContext) {
            record.ForumName = forumName;
            record.LibraryNo = libraryNo;
        }
        record.State = state;
        previous = fields.number;
    }
    ListingReadResult result;
    result.count = static_cast<qint32>(std::min<qint64>(count, INT32_MAX));
    return result;
}

void appendListingLine(QByteArray& out, int slot, const DataRecord& record, bool fileFind)
{
    // Both forms fill six columns when the number fits, so the uploader ID starts at the same
    // place.
    if (fileFind) {
        appendNumber(out, slot, 5);
        out.append(' ');
    } else {
        appendNumber(out, slot, 4);
        out.append(record.State == State::Marked ? "* " : "  ");
    }
    appendRightAligned(out, record.UploaderID.view(), 8);
    out.append(' ');
    appendRightAligned(out, record.Date.view(), 8);
    out.append(' ');
    // A size of 12345678 fills eight columns and covers the separator; the parser then reads size
    // and reference count as words.
    appendNumber(out, record.Size, 7);
    out.append(' ');
    appendNumber(out, record.RefCount, 4);
    out.append(' ');
    // An empty kind becomes one blank, which keeps the name in its column.
    appendRightAligned(out, record.Kind.view(), 1);
    out.append(' ');
    out.append(record.Name.view());
}

QByteArray ListingBytes(const QString& path, const DataTable& table, bool fileFind)
{
    QByteArray bytes;
    if (table.MaxDataNo() == 0)
        return bytes;
    bytes.reserve(qsizetype(table.count()) * 96);
    QByteArray line;
    line.reserve(128);
    int written = 0;
    table.forEachInDisplayOrder(fileFind, [&](int slot, const DataRecord& record) {
        line.clear();
        appendListingLine(line, slot, record, fileFind);
        // A line that would not read back as this record loses it (or the whole listing) at
        // the next open: refuse the write-back and keep the old file.
        if (!readsBackAsSlot(line, slot))
            throw FileError::cannotSave(path, QStringLiteral("%1番のﾃﾞｰﾀが一覧の1行になりません").arg(slot));
        bytes.append(line).append("\r\n");
        ++written;
    });
    if (written != table.count())
        throw FileError::cannotSave(
            path, QStringLiteral("書いた行の数(%1)がﾃﾞｰﾀの数(%2)と合いません").arg(written).arg(table.count()));
    return bytes;
}

void WriteListingBytes(const QString& path, QByteArrayView bytes)
{
    AtomicTextFile file(path);
    file.write(bytes);
    file.commit();
}

void WriteListing(const QString& path, const DataTable& table, bool fileFind)
{
    if (table.MaxDataNo() == 0)
        return;
    WriteListingBytes(path, ListingBytes(path, table, fileFind));
}

QString ListingFormatErrorText(const QString& path)
{
    return path + QStringLiteral("は、ﾗｲﾌﾞﾗﾘ形式のﾌｧｲﾙではありません");
}

} // namespace qm
