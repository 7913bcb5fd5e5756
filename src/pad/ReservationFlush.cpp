/*
 * Moves pending reservations from the records into the script file in four steps: collect the
 * records, join their entries in memory, append them, and only then discard the reservations.
 * Because discarding comes last, a failed open or write leaves them all for a later attempt. The
 * collected pointers are used until the end, so the callback must not remove records that are
 * still waiting.
 */
#include "ReservationFlush.h"

#include "ScriptEntry.h"

#include "core/DataTable.h"
#include "platform/Errors.h"
#include "search/HitList.h"

#include <QFile>
#include <QFileInfo>
#include <vector>

namespace qm {

namespace {

std::vector<DataRecord*> pendingRecords(DataTable* table, HitList* hits)
{
    std::vector<DataRecord*> pending;
    if (table) {
        for (int slot = DataTable::FirstSlot; slot <= table->MaxDataNo(); ++slot)
            if (DataRecord* r = table->at(slot); r && r->reservation)
                pending.push_back(r);
    }
    if (hits) {
        for (int position = 1; position <= hits->HitCount(); ++position)
            if (DataRecord* r = hits->at(position); r && r->reservation)
                pending.push_back(r);
    }
    return pending;
}

// A short write counts as a failure too.
bool appendWhole(QFile& file, const QByteArray& bytes) { return file.write(bytes) == bytes.size(); }

QString failureText(const QString& path, const QString& reason)
{
    return FileError::cannotWrite(path, reason).text() + QStringLiteral("\n予約はそのまま残っています");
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
                              const std::function<void(DataRecord&)>& flushed, const ScriptAppend& append)
{
    FlushResult result;
    if (path.isEmpty())
        return result;
    const std::vector<DataRecord*> pending = pendingRecords(table, hits);
    // Nothing to write: the script is not opened, so a folder that is missing or read-only
    // does not stop every switch of the listing.
    if (pending.empty()) {
        deleteIfEmpty(path);
        return result;
    }
    QByteArray bytes;
    for (const DataRecord* r : pending)
        bytes += ScriptEntryBytes(*r->reservation);

    QFile script(path);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        result.written = false;
        result.failure = failureText(path, fileErrorText(script));
        return result;
    }
    // Taken after opening, which creates a missing script, so the length to return to is 0 in that
    // case.
    const qint64 oldSize = script.size();
    const bool ok = (append ? append(script, bytes) : appendWhole(script, bytes)) && script.flush();
    if (!ok) {
        // Read before resize, which could replace the error with its own.
        QString reason = fileErrorText(script);
        // Half an entry would run as a broken command: the script goes back to what it was.
        if (!script.resize(oldSize))
            reason += QStringLiteral("; 元の長さに戻せませんでした");
        script.close();
        result.written = false;
        result.failure = failureText(path, reason);
        return result;
    }
    script.close();
    for (DataRecord* r : pending) {
        // Discarded before the callback, which therefore sees the record without a reservation.
        r->reservation.reset();
        if (flushed)
            flushed(*r);
    }
    result.entries = static_cast<int>(pending.size());
    // Matters when the entries came to no bytes at all and the script was empty before.
    deleteIfEmpty(path);
    return result;
}

} // namespace qm
