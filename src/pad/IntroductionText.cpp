/*
 * Builds the introduction as CP932 bytes, two lines for each record, and wraps such bytes for the
 * clipboard. introductionCopy decides whether there is anything to copy and calls introductionText
 * only then; introductionMimeData is a separate step that takes the finished bytes.
 */
#include "IntroductionText.h"

#include "comms/ListingContext.h"
#include "core/DataRecord.h"
#include "platform/Cp932.h"

#include <QMimeData>

namespace qm {

namespace {

// printf's "%<width>d": right-aligned, wider numbers take more columns.
QByteArray rightAligned(qint64 value, qsizetype width)
{
    // The final false forbids cutting: with width 4, 12 becomes "  12" and 12345 keeps its five
    // digits.
    return QByteArray::number(value).rightJustified(width, ' ', false);
}

// printf's "%<n>.<n>s": cut at n bytes, then right-aligned in n columns.
QByteArray fixedField(QByteArrayView text, qsizetype width)
{
    // Widths count bytes, not characters. With width 8, "ABC" gets five blanks in front and
    // "ABCDEFGHIJ" becomes "ABCDEFGH".
    return text.first(std::min(text.size(), width)).toByteArray().rightJustified(width, ' ', false);
}

} // namespace

QByteArray introductionLines(const DataRecord& record)
{
    QByteArray out;
    out += "nifty:";
    out += record.ForumName.view();
    out += "/LIB/" + QByteArray::number(record.LibraryNo) + '/' + QByteArray::number(record.Number) + "\r\n";

    out += rightAligned(record.Number, 4);
    out += "  ";
    out += fixedField(record.UploaderID.view(), 8) + ' ';
    out += fixedField(record.Date.view(), 8) + ' ';
    out += rightAligned(record.Size, 7) + ' ';
    out += fixedField(record.Kind.view(), 1) + ' ';
    out += record.Name.view();
    out += "\r\n";
    return out;
}

QByteArray introductionText(std::span<const DataRecord* const> records)
{
    QByteArray out;
    for (const DataRecord* r : records)
        out += introductionLines(*r);
    return out;
}

IntroductionCopy introductionCopy(const ListingContext& context, std::span<const DataRecord* const> selected)
{
    using Outcome = IntroductionCopy::Outcome;
    // Tested before the selection, so an unknown forum is reported even when nothing is selected.
    if (context.CurrentForumName.isEmpty())
        return {Outcome::UnknownForum, {}};
    if (selected.empty())
        return {Outcome::NothingSelected, {}};
    return {Outcome::Copy, introductionText(selected)};
}

std::unique_ptr<QMimeData> introductionMimeData(const QByteArray& cp932)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(cp932::toUnicode(cp932));
    data->setData(ShiftJisTextType, cp932);
    return data;
}

} // namespace qm
