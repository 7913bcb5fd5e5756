#include "ReservationFlush.h"

#include "ScriptEntry.h"

#include "core/DataTable.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"
#include "search/HitList.h"

#include <QFile>
#include <QFileInfo>
#include <vector>

namespace qm {

std::vector<DataRecord*> PendingReservations(DataTable* table, const std::vector<HitList*>& hitLists)
{
    std::vector<DataRecord*> pending;
    if (table) {
        for (int slot = DataTable::FirstSlot; slot <= table->MaxDataNo(); ++slot)
            if (DataRecord* r = table->at(slot); r && r->reservation)
                pending.push_back(r);
    }
    for (HitList* hits : hitLists) {
        if (!hits)
            continue;
        for (int position = 1; position <= hits->HitCount(); ++position)
            if (DataRecord* r = hits->at(position); r && r->reservation)
                pending.push_back(r);
    }
    return pending;
}

namespace {

QString failureText(const QString& text) { return text + QStringLiteral("\n予約はそのまま残っています"); }

// The script as it is now; a missing script reads as empty.
QByteArray oldScript(const QString& path)
{
    // A link to a file that is not there yet gets its first entries, as a new script does.
    if (!QFileInfo::exists(path))
        return {};
    QFile script(path);
    if (!script.open(QIODevice::ReadOnly))
        throw FileError::cannotOpen(path, fileErrorText(script));
    QByteArray bytes = script.readAll();
    if (script.error() != QFileDevice::NoError)
        throw FileError::cannotRead(path, fileErrorText(script));
    return bytes;
}

void deleteIfEmpty(const QString& path)
{
    const QFileInfo script(path);
    // isFile follows links, so links are excluded separately; an empty script reached through a
    // link stays.
    if (script.isFile() && !script.isSymLink() && script.size() == 0)
        QFile::remove(path);
}

} // namespace

FlushResult FlushReservations(const QString& path, DataTable* table, HitList* hits,
                              const std::function<void(DataRecord&)>& flushed)
{
    return FlushReservations(path, table, std::vector<HitList*>{hits}, flushed);
}

FlushResult FlushReservations(const QString& path, DataTable* table, const std::vector<HitList*>& hitLists,
                              const std::function<void(DataRecord&)>& flushed)
{
    FlushResult result;
    if (path.isEmpty())
        return result;
    const std::vector<DataRecord*> pending = PendingReservations(table, hitLists);
    // Nothing to write: the script is not opened, so a folder that is missing or read-only
    // does not stop every switch of the listing.
    if (pending.empty()) {
        deleteIfEmpty(path);
        return result;
    }
    QByteArray bytes;
    for (const DataRecord* r : pending)
        bytes += ScriptEntryBytes(*r->reservation);

    try {
        const QByteArray old = oldScript(path);
        AtomicTextFile script(path);
        script.write(old);
        script.write(bytes);
        script.commit();
    } catch (const FileError& e) {
        result.written = false;
        result.failure = failureText(e.text());
        return result;
    }
    for (DataRecord* r : pending) {
        r->reservation.reset();
        if (flushed)
            flushed(*r);
    }
    result.entries = static_cast<int>(pending.size());
    deleteIfEmpty(path);
    return result;
}

} // namespace qm
