#pragma once
// The rows of the data list: each refers to a DataRecord it does not own, and keeps what the
// list shows of it beside the record's own fields (image, overlay, number, forum and library
// columns). Sorting is the model's: CompareItems over collation keys made once per fill.
#include "FileImage.h"
#include "core/DataRecord.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <array>
#include <optional>
#include <vector>

namespace qm {

// One row of the list.
struct FileTrayRow {
    DataRecord* record = nullptr;
    qint32 number = 0;     // "番号": the slot (data list) or the record's Number (search list)
    int image = 4;         // FileImage index
    int overlay = -1;      // 0 … 2, -1 none
    FixedText<10> forum;   // "ﾌｫｰﾗﾑ" as last set
    quint16 libraryNo = 0; // "LIB" as last set
    int id = 0;            // position in fill order; indexes the collation keys
};

class FileTrayModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        NameColumn = 0,
        UploaderColumn,
        DateColumn,
        SizeColumn,
        RefCountColumn,
        NumberColumn,
        ForumColumn,
        LibraryColumn,
        ColumnCount
    };
    // Bit of CompareItems' argument that asks for descending order.
    static constexpr int DescendingFlag = 65536;

    explicit FileTrayModel(QObject* parent = nullptr);
    ~FileTrayModel() override;

    // A row for `record` as a fill makes it: image and overlay by StateIcon, the forum and
    // library columns from the record ("LIB" empty when 0).
    static FileTrayRow rowFor(DataRecord& record, qint32 number);
    // Replaces every row (one model reset); sets each record's ListItem to its row and clears
    // the ListItem of the records that were shown before.
    void setRows(std::vector<FileTrayRow> rows);
    // Removes every row, clearing their records' ListItem.
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const FileTrayRow& rowAt(int row) const { return rows_[static_cast<size_t>(row)]; }
    DataRecord* recordAt(int row) const;
    // The row showing `record`, -1 when it is not in the list.
    int rowOf(const DataRecord* record) const;
    // Text of a cell as the list shows it.
    QString text(int row, int column) const;
    // Column captions.
    static QString caption(int column);

    void setImage(int row, int image);
    void setOverlay(int row, int overlay);
    // After the explanation reader changed the record: image by StateIcon when it differs
    // (the overlay stays), "ﾌｫｰﾗﾑ" from ForumName, "LIB" from LibraryNo (empty when 0, as a
    // fill shows it).
    void updateRecordRow(int row);
    // Tells the view that every row may have changed (one notification for the whole range).
    void notifyAllRowsChanged();

    // The sort comparison of two rows: column in the low 16 bits of `argument`, descending
    // when the high bits are not 0. Text columns compare by the Japanese case-sensitive
    // collation, then by CP932 bytes; "ｻｲｽﾞ", "参照数", "番号" by value; "LIB" and unknown
    // columns compare equal. Negative, 0 or positive.
    int CompareItems(int row1, int row2, int argument);
    // Sorts the rows by CompareItems (rows comparing equal keep their order); the selection
    // and current row follow their records, and each record's ListItem is updated.
    void sortRows(int argument);

    // The collator the text columns use.
    const QCollator& collator() const { return collator_; }

private:
    static int textKeyIndex(int column);
    QByteArrayView textBytes(const FileTrayRow& row, int column) const;
    const std::vector<QCollatorSortKey>& keys(int keyIndex);
    int compareRows(const FileTrayRow& a, const FileTrayRow& b, int column);
    void emitRowChanged(int row);

    std::vector<FileTrayRow> rows_;
    FileImage images_;
    QCollator collator_;
    // Collation keys of the text columns by row id, made on the first sort after a fill.
    std::array<std::optional<std::vector<QCollatorSortKey>>, 4> keys_;
};

// Display text of CP932 bytes (ASCII taken as it is, the rest through the CP932 table).
QString displayText(QByteArrayView cp932);

} // namespace qm
