// The data list's model and view: texts, icons, CompareItems, sorting, muting.
#include "core/ui/FileTray.h"
#include "platform/Cp932.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

using namespace qm;

namespace {

// The tests fill this by position, so the three members with defaults have to stay last. A test
// that does not care about state, forum or library stops after the slot.
struct RecordSpec {
    const char* name; // UTF-8, stored as CP932
    const char* uploader;
    const char* date;
    qint32 size;
    qint32 refCount;
    // Not stored in the record: Records keeps it beside the record and hands it to rowFor. It
    // comes out as the text of the number column, so slot 1234 reads "1234".
    qint32 slot;
    DataState state = State::Listed;
    const char* forum = "";
    quint16 library = 0;
};

// Owns the records that a model's rows refer to. The model writes ListItem into them and reads
// them again in updateRecordRow, so each test declares its Records before the model, which is then
// destroyed first.
class Records {
public:
    // The returned reference stays good after further calls, because each record has its own heap
    // allocation and only the pointers move when the vector grows.
    DataRecord& add(const RecordSpec& s)
    {
        auto r = std::make_unique<DataRecord>();
        r->Name = cp932::fromUnicode(QString::fromUtf8(s.name));
        r->UploaderID = QByteArray(s.uploader);
        r->Date = QByteArray(s.date);
        r->Size = s.size;
        r->RefCount = s.refCount;
        r->State = s.state;
        r->ForumName = QByteArray(s.forum);
        r->LibraryNo = s.library;
        records_.push_back(std::move(r));
        slots_.push_back(s.slot);
        return *records_.back();
    }
    // Builds fresh rows in the order of the add calls, pairing record i with slot i. The two
    // vectors must therefore grow together, as they do in add.
    std::vector<FileTrayRow> rows()
    {
        std::vector<FileTrayRow> out;
        for (size_t i = 0; i < records_.size(); ++i)
            out.push_back(FileTrayModel::rowFor(*records_[i], slots_[i]));
        return out;
    }
    DataRecord& operator[](size_t i) { return *records_[i]; }

private:
    // Held by pointer so that addresses are stable: tests compare &recs[i] with what recordAt
    // returns and look it up with rowOf.
    std::vector<std::unique_ptr<DataRecord>> records_;
    std::vector<qint32> slots_;
};

// Reads from the top row down, so the result shows the current sort order as well as the texts.
QStringList columnTexts(const FileTrayModel& m, int column)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.text(r, column);
    return out;
}

// sortRows and CompareItems take column and direction in one int: size descending is SizeColumn +
// DescendingFlag. Ascending adds nothing, which is why some calls below pass a bare column
// constant.
int sortArgument(int column, bool descending) { return column + (descending ? FileTrayModel::DescendingFlag : 0); }

} // namespace

TEST(FileTrayModel, CaptionsAlignmentsAndTexts)
{
    Records recs;
    // Marked and ExplYes show that the icon has two independent parts: the mark gives overlay 2
    // over image 4, while ExplYes gives image 6 and no overlay (-1).
    recs.add({"SAMPLE.LZH", "XYZ00000", "97/01/23", 12345, 67, 1234, State::Marked});
    recs.add({"ﾃｽﾄ", "ABC", "97/09/02", 0, 0, 7, State::ExplYes, "FGO", 12});
    FileTrayModel m;
    m.setRows(recs.rows());

    const QStringList captions{"ﾃﾞｰﾀ名", "登録者", "登録日", "ｻｲｽﾞ", "参照数", "番号", "ﾌｫｰﾗﾑ", "LIB"};
    // Fatal on a mismatch, since the loop below relies on the eight columns.
    ASSERT_EQ(m.columnCount(), 8);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), captions[c]);
        const auto align = m.data(m.index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>();
        // Only columns 3 to 5, the size, the reference count and the number, are right-aligned.
        // The library column holds digits too but is not.
        EXPECT_EQ(bool(align & Qt::AlignRight), c >= 3 && c <= 5) << "column " << c;
    }
    EXPECT_EQ(columnTexts(m, 0), QStringList({"SAMPLE.LZH", "ﾃｽﾄ"}));
    EXPECT_EQ(columnTexts(m, 1), QStringList({"XYZ00000", "ABC"}));
    EXPECT_EQ(columnTexts(m, 2), QStringList({"97/01/23", "97/09/02"}));
    EXPECT_EQ(columnTexts(m, 3), QStringList({"12345", "0"}));
    EXPECT_EQ(columnTexts(m, 4), QStringList({"67", "0"}));
    EXPECT_EQ(columnTexts(m, 5), QStringList({"1234", "7"}));
    EXPECT_EQ(columnTexts(m, 6), QStringList({"", "FGO"}));
    EXPECT_EQ(columnTexts(m, 7), QStringList({"", "12"})); // empty when 0
    // setRows writes each row's index back into its record, so a record can tell where it is
    // listed.
    EXPECT_EQ(recs[0].ListItem, 0);
    EXPECT_EQ(recs[1].ListItem, 1);
    EXPECT_EQ(m.rowAt(0).image, 4);
    EXPECT_EQ(m.rowAt(0).overlay, 2);
    EXPECT_EQ(m.rowAt(1).image, 6);
    EXPECT_EQ(m.rowAt(1).overlay, -1);
    EXPECT_FALSE(m.data(m.index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
}

TEST(FileTrayModel, UpdateRecordRowKeepsOverlayAndSetsTheForumAndLibrary)
{
    Records recs;
    recs.add({"A", "U", "97/01/01", 1, 1, 1, State::Marked});
    FileTrayModel m;
    m.setRows(recs.rows());
    // Created after setRows, so it counts only what the update announces.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // The record is changed behind the model's back; the row takes it over in updateRecordRow.
    // Going from Marked to MarkedExplYes moves the image from 4 to 6 and leaves overlay 2.
    recs[0].State = State::MarkedExplYes;
    recs[0].ForumName = QByteArray("FGOWORD");
    recs[0].LibraryNo = 12;
    m.updateRecordRow(0);
    // Icon, forum and library change together in a single announcement.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m.rowAt(0).image, 6);
    EXPECT_EQ(m.rowAt(0).overlay, 2);
    EXPECT_EQ(m.text(0, FileTrayModel::ForumColumn), "FGOWORD");
    EXPECT_EQ(m.text(0, FileTrayModel::LibraryColumn), "12");
}

TEST(FileTrayModel, TheLibraryColumnShowsOneTextPerValueWhoeverSetIt)
{
    // A row the explanation reader updated reads as a row filled with the same record.
    for (const quint16 library : {quint16(0), quint16(1), quint16(65535)}) {
        SCOPED_TRACE(library);
        Records recs;
        recs.add({"FILLED", "U", "97/01/01", 1, 1, 2, State::Listed, "FGO", library});
        recs.add({"UPDATED", "U", "97/01/01", 1, 1, 1, State::Listed, "FGO", 7});
        FileTrayModel m;
        m.setRows(recs.rows());
        // The row was filled with library 7, so the update has to replace a text that is already
        // there, and for 0 has to blank it.
        recs[1].LibraryNo = library;
        m.updateRecordRow(1);
        EXPECT_EQ(m.text(1, FileTrayModel::LibraryColumn), m.text(0, FileTrayModel::LibraryColumn));
        EXPECT_EQ(m.text(1, FileTrayModel::LibraryColumn), library == 0 ? QString() : QString::number(library));
    }
}

TEST(FileTrayModel, ClearAndRefillResetListItems)
{
    Records recs;
    recs.add({"A", "U", "d", 1, 1, 1});
    recs.add({"B", "U", "d", 1, 1, 2});
    FileTrayModel m;
    m.setRows(recs.rows());
    // The second record is in both the old and the new rows and must end at 0. Resetting the old
    // rows after numbering the new ones would leave it at -1.
    std::vector<FileTrayRow> onlySecond{FileTrayModel::rowFor(recs[1], 2)};
    m.setRows(std::move(onlySecond));
    // A record dropped by the refill must not keep its old row index, which now belongs to another
    // record.
    EXPECT_EQ(recs[0].ListItem, -1);
    EXPECT_EQ(recs[1].ListItem, 0);
    EXPECT_EQ(m.rowOf(&recs[0]), -1);
    m.clear();
    EXPECT_EQ(recs[1].ListItem, -1);
    EXPECT_EQ(m.rowCount(), 0);
}

TEST(FileTrayModel, CompareItemsByColumn)
{
    Records recs;
    // The sizes are the two ends of int. Comparing them by subtraction would need 4294967295,
    // which an int cannot hold. The equal reference counts give the one tie among the columns that
    // do order.
    recs.add({"beta", "U2", "97/02/01", INT_MAX, 5, 10, State::Listed, "FB", 3});
    recs.add({"Alpha", "U1", "97/01/01", INT_MIN, 5, 2, State::Listed, "FA", 1});
    FileTrayModel m;
    m.setRows(recs.rows());
    struct Case {
        int column;
        int expected; // sign of CompareItems(row 0, row 1) ascending
    } cases[] = {
        {FileTrayModel::NameColumn, 1},     // Alpha before beta (collation, not bytes)
        {FileTrayModel::UploaderColumn, 1}, // U1 before U2
        {FileTrayModel::DateColumn, 1},
        {FileTrayModel::SizeColumn, 1}, // INT_MAX against INT_MIN: no overflow
        {FileTrayModel::RefCountColumn, 0},
        {FileTrayModel::NumberColumn, 1},
        {FileTrayModel::ForumColumn, 1},
        {FileTrayModel::LibraryColumn, 0}, // "LIB" orders nothing
        {42, 0},
    };
    for (const Case& c : cases) {
        const int asc = m.CompareItems(0, 1, sortArgument(c.column, false));
        const int desc = m.CompareItems(0, 1, sortArgument(c.column, true));
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1. Descending must give
        // the exact opposite, and a tie stays 0 both ways.
        EXPECT_EQ((asc > 0) - (asc < 0), c.expected) << "column " << c.column;
        EXPECT_EQ((desc > 0) - (desc < 0), -c.expected) << "column " << c.column;
    }
}

// Sorts seven names from two opposite starting orders and expects one result. A comparison that
// returned 0 for two different names would let the starting order show through.
TEST(FileTrayModel, TextOrderIsCaseSensitiveJapaneseAndTotal)
{
    Records recs;
    // Kana of different widths and scripts that the collation may call equal: the CP932 bytes
    // break the tie, so the order is total and the same for every input order.
    const char* names[] = {"ﾊﾛｰ", "ハロー", "はろー", "b", "B", "a", "A"};
    for (int i = 0; i < 7; ++i)
        recs.add({names[i], "U", "d", 0, 0, i + 1});
    FileTrayModel m;
    m.setRows(recs.rows());
    m.sortRows(sortArgument(FileTrayModel::NameColumn, false));
    const QStringList sorted = columnTexts(m, 0);
    // Every adjacent pair is strictly ordered.
    for (int r = 0; r + 1 < m.rowCount(); ++r)
        EXPECT_LT(m.CompareItems(r, r + 1, FileTrayModel::NameColumn), 0) << r;
    // Case-sensitive: "a" and "A" differ and stay next to each other, before "b"/"B".
    EXPECT_LT(sorted.indexOf("a"), sorted.indexOf("b"));
    EXPECT_LT(sorted.indexOf("A"), sorted.indexOf("B"));
    // Either case may come first, but no other name may stand between them: the letter weighs more
    // than its case.
    EXPECT_EQ(std::abs(sorted.indexOf("a") - sorted.indexOf("A")), 1);
    // Latin before kana in the Japanese collation.
    EXPECT_LT(sorted.indexOf("B"), sorted.indexOf("ハロー"));

    // The same order from the reverse start.
    Records reversed;
    // Each name keeps the slot it had in the first run, so the two runs differ in nothing but the
    // input order.
    for (int i = 6; i >= 0; --i)
        reversed.add({names[i], "U", "d", 0, 0, i + 1});
    FileTrayModel m2;
    m2.setRows(reversed.rows());
    m2.sortRows(sortArgument(FileTrayModel::NameColumn, false));
    EXPECT_EQ(columnTexts(m2, 0), sorted);
}

// Listed dates have two-digit years; 00 to 50 are of the 2000s, as the date search reads them.
// As plain text "00/01/01" would sort before "89/01/01".
TEST(FileTrayModel, DatesSortByTheirCenturyFirst)
{
    Records recs;
    // Both sides of the century boundary are here: "50" counts as 2050 and sorts last, "51" counts
    // as 1951 and sorts first.
    const char* dates[] = {"00/01/01", "98/12/31", "05/03/07", "89/01/01", "50/12/31", "51/01/01", ""};
    for (int i = 0; i < 7; ++i)
        recs.add({"N", "U", dates[i], 0, 0, i + 1});
    FileTrayModel m;
    m.setRows(recs.rows());
    m.sortRows(sortArgument(FileTrayModel::DateColumn, false));
    // The empty date falls between the centuries, after "98/12/31" and before "00/01/01".
    EXPECT_EQ(columnTexts(m, FileTrayModel::DateColumn),
              QStringList({"51/01/01", "89/01/01", "98/12/31", "", "00/01/01", "05/03/07", "50/12/31"}));
    m.sortRows(sortArgument(FileTrayModel::DateColumn, true));
    // Descending is the full mirror image, so the empty date stays in the middle instead of moving
    // to an end.
    EXPECT_EQ(columnTexts(m, FileTrayModel::DateColumn),
              QStringList({"50/12/31", "05/03/07", "00/01/01", "", "98/12/31", "89/01/01", "51/01/01"}));
}

TEST(FileTrayModel, SortFollowsRecordsAndKeepsLibOrder)
{
    Records recs;
    // The library numbers 2, 9, 1 would order the names B, C, A, or A, C, B descending. Neither is
    // the C, B, A left by the last size sort, so a sort by library could not go unnoticed.
    recs.add({"C", "U", "d", 30, 1, 3, State::Listed, "", 2});
    recs.add({"A", "U", "d", 10, 1, 1, State::Listed, "", 9});
    recs.add({"B", "U", "d", 20, 1, 2, State::Listed, "", 1});
    FileTrayModel m;
    m.setRows(recs.rows());
    QSignalSpy layout(&m, &QAbstractItemModel::layoutChanged);

    m.sortRows(sortArgument(FileTrayModel::SizeColumn, false));
    EXPECT_EQ(columnTexts(m, 3), QStringList({"10", "20", "30"}));
    // The sort has to renumber ListItem, or the records would still name the rows they had before
    // it.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(m.recordAt(r)->ListItem, r);
    m.sortRows(sortArgument(FileTrayModel::SizeColumn, true));
    EXPECT_EQ(columnTexts(m, 3), QStringList({"30", "20", "10"}));
    EXPECT_EQ(layout.count(), 2);

    const QStringList before = columnTexts(m, 0);
    m.sortRows(sortArgument(FileTrayModel::LibraryColumn, false));
    m.sortRows(sortArgument(FileTrayModel::LibraryColumn, true));
    EXPECT_EQ(columnTexts(m, 0), before);
    EXPECT_EQ(layout.count(), 2); // nothing moved, nothing announced
}

TEST(FileTray, SelectionFollowsSortedRowsAndMuteSilencesChanges)
{
    Records recs;
    recs.add({"C", "U", "d", 3, 1, 3});
    recs.add({"A", "U", "d", 1, 1, 1});
    recs.add({"B", "U", "d", 2, 1, 2});
    FileTray tray;
    tray.trayModel().setRows(recs.rows());
    QSignalSpy changes(&tray, &FileTray::itemChanged);
    {
        // The guard needs a name: it mutes until the end of this block, whereas an unnamed
        // temporary would be gone at the semicolon, before the selection is made.
        auto mute = tray.muteChange();
        tray.selectRow(0); // "C"
        tray.focusRow(0);
    }
    EXPECT_EQ(changes.count(), 0);
    // By name the order becomes A, B, C, so the selected and focused "C" moves from row 0 to row
    // 2, and both have to move with it.
    tray.trayModel().sortRows(FileTrayModel::NameColumn);
    ASSERT_EQ(tray.selectedRows(), QList<int>({2}));
    EXPECT_EQ(tray.trayModel().recordAt(2), &recs[0]);
    EXPECT_EQ(tray.focusedRow(), 2);
    EXPECT_EQ(changes.count(), 0); // sorting is no change of a row

    // Adds to the selection instead of replacing it: row 0 joins row 2, which makes two selected
    // rows with 0 as the first.
    tray.selectRow(0);
    // One selection may report more than one change, so only a minimum is required, and the first
    // report must name row 0.
    ASSERT_GE(changes.count(), 1);
    EXPECT_EQ(changes.first().first().toInt(), 0);
    EXPECT_EQ(tray.selectedCount(), 2);
    EXPECT_EQ(tray.firstSelectedRow(), 0);
}

TEST(FileTray, ShiftF10AndTheMenuKeyAskForThePopupAtTheFocusedRow)
{
    Records recs;
    recs.add({"A", "U", "d", 1, 1, 1});
    recs.add({"B", "U", "d", 2, 1, 2});
    FileTray tray;
    tray.trayModel().setRows(recs.rows());
    tray.resize(400, 200);
    tray.show();
    tray.selectRow(1);
    // The focus is on the second row, so a popup position taken from the top row would not match.
    tray.focusRow(1);
    const QPoint atRow = tray.visualRect(tray.currentIndex()).center();
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
        // A new spy for each key, so that one key's request cannot count for the other.
        QSignalSpy asked(&tray, &QWidget::customContextMenuRequested);
        QTest::keyClick(&tray, key, modifiers);
        ASSERT_EQ(asked.size(), 1) << key;
        EXPECT_EQ(asked[0][0].toPoint(), atRow);
    }
    EXPECT_EQ(tray.selectedRows(), QList<int>({1})) << "the keys move nothing";
}

TEST(FileTray, ColumnsAndStyle)
{
    FileTray tray;
    EXPECT_EQ(tray.objectName(), "FileTray");
    EXPECT_EQ(tray.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(tray.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(tray.editTriggers(), QAbstractItemView::NoEditTriggers);
    tray.setColumnWidths({300, 100, 100, 50, 50, 50, 100, 50});
    const std::array<int, 8> expected{300, 100, 100, 50, 50, 50, 100, 50};
    EXPECT_EQ(tray.columnWidths(), expected);
    // The background colour comes before the text colour: red must arrive as Base and blue as
    // Text.
    tray.applyStyle(QFont("IPAGothic", 11), QColor(255, 0, 0), QColor(0, 0, 255));
    EXPECT_EQ(tray.palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(tray.palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(tray.font().pointSize(), 11);
    // The selection stays visible without the focus.
    EXPECT_EQ(tray.palette().color(QPalette::Inactive, QPalette::Highlight),
              tray.palette().color(QPalette::Active, QPalette::Highlight));
}

TEST(FileImage, SevenDistinctImagesAndComposedOverlays)
{
    FileImage images;
    std::vector<QImage> drawn;
    for (int i = 0; i < FileImage::Count; ++i) {
        const QPixmap& pm = images.image(i);
        // Fatal, because the loops below read a fixed 16 by 16 area.
        ASSERT_EQ(pm.size(), QSize(16, 16)) << i;
        QImage img = pm.toImage();
        bool painted = false;
        for (int y = 0; y < 16 && !painted; ++y)
            for (int x = 0; x < 16 && !painted; ++x)
                painted = qAlpha(img.pixel(x, y)) > 0;
        EXPECT_TRUE(painted) << i;
        // Image i is compared with the i images drawn before it, so each pair is checked once.
        for (const QImage& other : drawn)
            EXPECT_NE(img, other) << i;
        drawn.push_back(img);
    }
    // The red corner overlay changes the top-left pixel of the teal ball and little else.
    const QImage plain = images.icon(FileImage::TealBall, -1).pixmap(16, 16).toImage();
    const QImage marked = images.icon(FileImage::TealBall, 2).pixmap(16, 16).toImage();
    EXPECT_NE(plain.pixel(1, 1), marked.pixel(1, 1));
    EXPECT_EQ(plain.pixel(12, 12), marked.pixel(12, 12));
    // An image index outside the set gives a null icon, not some default picture.
    EXPECT_TRUE(images.icon(99, -1).isNull());
}
