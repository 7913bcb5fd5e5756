// The data list with a full listing of 9,999 records: filling the rows, sorting them by a text
// column (collation keys made on the first sort after a fill) and by a number column, and the
// main window's FillDataList as the user meets it.
#include "app/TQmapMain.h"
#include "app/datalist/DataListPresenter.h"
#include "core/DataTable.h"
#include "core/ui/FileTray.h"
#include "platform/Cp932.h"
#include "platform/RecordingPrompt.h"
#include "platform/RecordingShell.h"
#include "platform/WorkerPool.h"
#include "session/ListingSession.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

using namespace qm;

namespace {

// A full table with names like the host's: ASCII file names, half-width and full-width kana.
void fillTable(DataTable& table)
{
    std::mt19937 rng(12345);
    const QStringList stems{
        QStringLiteral("ﾃｽﾄ"),  QStringLiteral("ゲーム"), QStringLiteral("TOOL"),           QStringLiteral("ﾕｰﾃｨﾘﾃｨ"),
        QStringLiteral("画像"), QStringLiteral("data"),   QStringLiteral("ハローワールド"), QStringLiteral("Sample")};
    for (int slot = DataTable::FirstSlot; slot <= DataTable::LastSlot; ++slot) {
        DataRecord& r = table.create(slot);
        const QString name =
            stems[static_cast<int>(rng() % stems.size())] + QString::number(rng() % 100000) + QStringLiteral(".LZH");
        r.Name = cp932::fromUnicode(name);
        r.UploaderID = QByteArray("ABC") + QByteArray::number(static_cast<int>(rng() % 100000)).rightJustified(5, '0');
        r.Date = QByteArray("97/") + QByteArray::number(1 + static_cast<int>(rng() % 12)).rightJustified(2, '0') + "/"
            + QByteArray::number(1 + static_cast<int>(rng() % 28)).rightJustified(2, '0');
        r.Size = static_cast<qint32>(rng() % 2000000);
        r.RefCount = static_cast<qint32>(rng() % 1000);
        r.State = State::Listed;
    }
}

std::vector<FileTrayRow> rowsOf(DataTable& table)
{
    std::vector<FileTrayRow> rows;
    table.forEachInDisplayOrder(false,
                                [&](int slot, DataRecord& r) { rows.push_back(FileTrayModel::rowFor(r, slot)); });
    return rows;
}

DataTable& sharedTable()
{
    static DataTable table;
    if (table.isEmpty())
        fillTable(table);
    return table;
}

void BM_Fill(benchmark::State& state)
{
    FileTray tray;
    tray.resize(600, 400);
    for (auto _ : state)
        tray.trayModel().setRows(rowsOf(sharedTable()));
    state.SetItemsProcessed(state.iterations() * sharedTable().count());
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);

// Fill, then the first sort by a text column, which makes the collation keys.
void BM_FillAndSortByName(benchmark::State& state)
{
    FileTray tray;
    tray.resize(600, 400);
    for (auto _ : state) {
        tray.trayModel().setRows(rowsOf(sharedTable()));
        tray.trayModel().sortRows(FileTrayModel::NameColumn);
    }
}
BENCHMARK(BM_FillAndSortByName)->Unit(benchmark::kMillisecond);

// A sort by a column whose keys exist already (the second click on it).
void BM_SortByNameAgain(benchmark::State& state)
{
    FileTray tray;
    tray.trayModel().setRows(rowsOf(sharedTable()));
    tray.trayModel().sortRows(FileTrayModel::NameColumn);
    bool descending = true;
    for (auto _ : state) {
        tray.trayModel().sortRows(FileTrayModel::NameColumn + (descending ? FileTrayModel::DescendingFlag : 0));
        descending = !descending;
    }
}
BENCHMARK(BM_SortByNameAgain)->Unit(benchmark::kMillisecond);

void BM_SortBySize(benchmark::State& state)
{
    FileTray tray;
    tray.trayModel().setRows(rowsOf(sharedTable()));
    bool descending = false;
    for (auto _ : state) {
        tray.trayModel().sortRows(FileTrayModel::SizeColumn + (descending ? FileTrayModel::DescendingFlag : 0));
        descending = !descending;
    }
}
BENCHMARK(BM_SortBySize)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The data list's fill on a shown window (wait cursor, styles, status texts), as the session asks for it.
void BM_MainWindowFillDataList(benchmark::State& state)
{
    RecordingPrompt prompt;
    RecordingShell shell;
    WorkerPool workers;
    TQmapMain window(AppServices{prompt, shell, workers, QStringLiteral("quillmap"), {}});
    fillTable(window.session().table());
    window.show();
    QCoreApplication::processEvents();
    DataListPresenter& dataList = *window.findChild<DataListPresenter*>();
    for (auto _ : state) {
        dataList.fillDataList();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_MainWindowFillDataList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Settings and the window bus of the benchmark stay in a folder of their own.
    QTemporaryDir sandbox;
    const QByteArray root = sandbox.path().toLocal8Bit();
    ::setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", root.constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
