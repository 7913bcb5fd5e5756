/*
 * Holds the rows in display order and ties each to its DataRecord through the record's ListItem.
 * setRows gives the rows an id that sorting never changes; the collation keys are stored by that
 * id, so a sort moves rows without touching the keys. The view reads cells through data, which
 * takes name, uploader, date, size and reference count live from the record and the rest from the
 * row. Records must stay alive while a row points to them, since fills, sorts and the destructor
 * write to them.
 */
#include "FileTrayModel.h"

#include "core/ListingLine.h"
#include "platform/Cp932.h"

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace qm {

namespace {

int threeWay(qint64 a, qint64 b) { return a < b ? -1 : (a > b ? 1 : 0); }

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const int c = std::memcmp(a.data(), b.data(), static_cast<size_t>(std::min(a.size(), b.size())));
    if (c != 0)
        return c < 0 ? -1 : 1;
    // The common part is equal here, so the shorter text comes first: "AB" against "ABC" compares
    // 2 with 3 and gives -1.
    return threeWay(a.size(), b.size());
}

} // namespace

QString displayText(QByteArrayView cp932)
{
    // One byte from 0x80 up sends the whole text through the table, not just that byte: ソ is 0x83
    // 0x5C, and 0x5C taken alone would be a backslash.
    for (const char c : cp932) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return cp932::toUnicode(cp932);
    }
    return QString::fromLatin1(cp932.data(), cp932.size());
}

FileTrayModel::FileTrayModel(QObject* parent)
    : QAbstractTableModel(parent),
      collator_(QLocale(QLocale::Japanese, QLocale::Japan))
{
    collator_.setCaseSensitivity(Qt::CaseSensitive);
    // Digits compare one by one, so "10" sorts before "9".
    collator_.setNumericMode(false);
    collator_.setIgnorePunctuation(false);
}

FileTrayModel::~FileTrayModel()
{
    for (FileTrayRow& r : rows_) {
        if (r.record)
            r.record->ListItem = -1;
    }
}

FileTrayRow FileTrayModel::rowFor(DataRecord& record, qint32 number)
{
    FileTrayRow row;
    row.record = &record;
    row.number = number;
    const StateIconPair icon = StateIcon(record.State);
    row.image = icon.image;
    row.overlay = icon.overlay;
    row.forum = record.ForumName;
    row.libraryNo = record.LibraryNo;
    return row;
}

void FileTrayModel::setRows(std::vector<FileTrayRow> rows)
{
    beginResetModel();
    // Old records are released before new ones are numbered. A record at row 5 that comes back at
    // row 2 goes to -1 and then to 2; in the other order it would end at -1.
    for (FileTrayRow& r : rows_) {
        if (r.record)
            r.record->ListItem = -1;
    }
    rows_ = std::move(rows);
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].id = static_cast<int>(i);
        if (rows_[i].record)
            rows_[i].record->ListItem = static_cast<int>(i);
    }
    // The ids now belong to the new fill, so keys stored by the old ids would stand for other
    // rows' texts.
    for (auto& k : keys_)
        k.reset();
    endResetModel();
}

void FileTrayModel::clear() { setRows({}); }

int FileTrayModel::rowCount(const QModelIndex& parent) const
{
    // The view is a tree: a valid parent must report no rows, or each row would appear to have the
    // whole list beneath it.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileTrayModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString FileTrayModel::caption(int column)
{
    switch (column) {
    case NameColumn: return QStringLiteral("ﾃﾞｰﾀ名");
    case UploaderColumn: return QStringLiteral("登録者");
    case DateColumn: return QStringLiteral("登録日");
    case SizeColumn: return QStringLiteral("ｻｲｽﾞ");
    case RefCountColumn: return QStringLiteral("参照数");
    case NumberColumn: return QStringLiteral("番号");
    case ForumColumn: return QStringLiteral("ﾌｫｰﾗﾑ");
    case LibraryColumn: return QStringLiteral("LIB");
    default: return {};
    }
}

static Qt::Alignment columnAlignment(int column)
{
    const bool right = column == FileTrayModel::SizeColumn || column == FileTrayModel::RefCountColumn
        || column == FileTrayModel::NumberColumn;
    return (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant FileTrayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return caption(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columnAlignment(section));
    return {};
}

Qt::ItemFlags FileTrayModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

DataRecord* FileTrayModel::recordAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return nullptr;
    return rows_[static_cast<size_t>(row)].record;
}

int FileTrayModel::rowOf(const DataRecord* record) const
{
    if (!record)
        return -1;
    const int row = record->ListItem;
    // ListItem may be stale, so the row it names must really hold this record. This check replaces
    // a search through the rows.
    if (row >= 0 && row < static_cast<int>(rows_.size()) && rows_[static_cast<size_t>(row)].record == record)
        return row;
    return -1;
}

QString FileTrayModel::text(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return {};
    const FileTrayRow& r = rows_[static_cast<size_t>(row)];
    const DataRecord& d = *r.record;
    switch (column) {
    case NameColumn: return displayText(d.Name.view());
    case UploaderColumn: return displayText(d.UploaderID.view());
    case DateColumn: return displayText(d.Date.view());
    case SizeColumn: return QString::number(d.Size);
    case RefCountColumn: return QString::number(d.RefCount);
    case NumberColumn: return QString::number(r.number);
    case ForumColumn: return displayText(r.forum.view());
    // One text per value, whoever set it last: library 0 is no library.
    case LibraryColumn: return r.libraryNo == 0 ? QString() : QString::number(r.libraryNo);
    default: return {};
    }
}

QVariant FileTrayModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole: return text(index.row(), index.column());
    case Qt::DecorationRole:
        if (index.column() == NameColumn) {
            const FileTrayRow& r = rows_[static_cast<size_t>(index.row())];
            return images_.icon(r.image, r.overlay);
        }
        return {};
    case Qt::TextAlignmentRole: return QVariant::fromValue(columnAlignment(index.column()));
    default: return {};
    }
}

void FileTrayModel::emitRowChanged(int row) { emit dataChanged(index(row, 0), index(row, ColumnCount - 1)); }

// recordAt rejects bad row numbers. The image number needs no check, because FileImage gives an
// empty icon for one out of range.
void FileTrayModel::setImage(int row, int image)
{
    if (!recordAt(row))
        return;
    rows_[static_cast<size_t>(row)].image = image;
    emitRowChanged(row);
}

void FileTrayModel::setOverlay(int row, int overlay)
{
    if (!recordAt(row))
        return;
    rows_[static_cast<size_t>(row)].overlay = overlay;
    emitRowChanged(row);
}

void FileTrayModel::updateRecordRow(int row)
{
    if (!recordAt(row))
        return;
    FileTrayRow& r = rows_[static_cast<size_t>(row)];
    r.image = StateIcon(r.record->State).image;
    // The keys of a column are made together, so one changed forum name drops them all and the
    // next sort by that column makes them again. The row itself is not moved here.
    if (!(r.forum == r.record->ForumName)) {
        r.forum = r.record->ForumName;
        keys_[textKeyIndex(ForumColumn)].reset();
    }
    r.libraryNo = r.record->LibraryNo;
    emitRowChanged(row);
}

void FileTrayModel::notifyAllRowsChanged()
{
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// Slot numbers must match the columns table in keys: ForumColumn is column 6 but slot 3. Columns
// without keys give -1, which must not be passed to keys.
int FileTrayModel::textKeyIndex(int column)
{
    switch (column) {
    case NameColumn: return 0;
    case UploaderColumn: return 1;
    case DateColumn: return 2;
    case ForumColumn: return 3;
    default: return -1;
    }
}

QByteArrayView FileTrayModel::textBytes(const FileTrayRow& row, int column) const
{
    switch (column) {
    case NameColumn: return row.record->Name.view();
    case UploaderColumn: return row.record->UploaderID.view();
    case DateColumn: return row.record->Date.view();
    case ForumColumn: return row.forum.view();
    default: return {};
    }
}

// Makes a column's keys on first use and returns the stored ones until setRows, or a changed forum
// name, empties the slot.
const std::vector<QCollatorSortKey>& FileTrayModel::keys(int keyIndex)
{
    auto& slot = keys_[static_cast<size_t>(keyIndex)];
    if (!slot) {
        static constexpr int columns[] = {NameColumn, UploaderColumn, DateColumn, ForumColumn};
        const int column = columns[keyIndex];
        // Rows may have been sorted since the fill, so they are put back in fill order first. If
        // the rows from the top have ids 2, 0, 1, byId lists rows 1, 2, 0, and key 2 belongs to
        // the top row.
        std::vector<const FileTrayRow*> byId(rows_.size());
        for (const FileTrayRow& r : rows_)
            byId[static_cast<size_t>(r.id)] = &r;
        std::vector<QCollatorSortKey> made;
        made.reserve(rows_.size());
        for (const FileTrayRow* r : byId)
            made.push_back(collator_.sortKey(displayText(textBytes(*r, column))));
        slot = std::move(made);
    }
    return *slot;
}

int FileTrayModel::compareRows(const FileTrayRow& a, const FileTrayRow& b, int column)
{
    switch (column) {
    case NameColumn:
    case UploaderColumn:
    case DateColumn:
    case ForumColumn: {
        // A two-digit year of 00 to 50 is of the 2000s, as the date search reads it: as text
        // alone the dates from 2000 on would sort before those of 1989.
        if (column == DateColumn) {
            const int century =
                compareBytes(listedDateCentury(textBytes(a, column)), listedDateCentury(textBytes(b, column)));
            if (century != 0)
                return century;
        }
        const auto& k = keys(textKeyIndex(column));
        const int c = k[static_cast<size_t>(a.id)].compare(k[static_cast<size_t>(b.id)]);
        if (c != 0)
            return c < 0 ? -1 : 1;
        // The collation treats ハ, は and ﾊ alike; the bytes make the order total.
        return compareBytes(textBytes(a, column), textBytes(b, column));
    }
    // A difference of two 32-bit values can overflow; compare instead of subtracting.
    case SizeColumn: return threeWay(a.record->Size, b.record->Size);
    case RefCountColumn: return threeWay(a.record->RefCount, b.record->RefCount);
    case NumberColumn: return threeWay(a.number, b.number);
    default: return 0; // "LIB" does not order the rows
    }
}

int FileTrayModel::CompareItems(int row1, int row2, int argument)
{
    if (!recordAt(row1) || !recordAt(row2))
        return 0;
    // For example 65539 is 65536 + 3: column 3 (SizeColumn), descending.
    const int column = argument & 0xFFFF;
    const int c = compareRows(rows_[static_cast<size_t>(row1)], rows_[static_cast<size_t>(row2)], column);
    return (argument >> 16) != 0 ? -c : c;
}

void FileTrayModel::sortRows(int argument)
{
    const int column = argument & 0xFFFF;
    const bool descending = (argument >> 16) != 0;
    if (rows_.size() < 2 || column == LibraryColumn || column < 0 || column >= ColumnCount)
        return;

    // Must precede any change to rows_: the view saves its selection and current row as persistent
    // indexes here, while the old row numbers still hold.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts row numbers, not rows, so compareRows sees rows_ unchanged throughout. Both tests are
    // strict: equal rows keep their order when descending too, which reversing an ascending result
    // would not do.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const int c = compareRows(rows_[static_cast<size_t>(x)], rows_[static_cast<size_t>(y)], column);
        return descending ? c > 0 : c < 0;
    });
    std::vector<FileTrayRow> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> newRow(rows_.size());
    // order leads from new row to old, newRow from old row to new. With order 2, 0, 1 the old row
    // 2 is now row 0, and newRow is 1, 2, 0.
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(rows_[static_cast<size_t>(order[i])]);
        newRow[static_cast<size_t>(order[i])] = static_cast<int>(i);
    }
    rows_.swap(sorted);
    // ListItem is set before layoutChanged, so that rowOf is right for slots that run on that
    // signal.
    for (size_t i = 0; i < rows_.size(); ++i)
        rows_[i].record->ListItem = static_cast<int>(i);

    // Persistent indexes still carry old row numbers; each is mapped through newRow, so in the
    // example a selection on old row 2 follows its record to row 0.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(index(newRow[static_cast<size_t>(i.row())], i.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace qm
