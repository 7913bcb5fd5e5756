#pragma once
// Where a search looks: listing logs in the order the range was built, each with its library.
#include <QByteArray>
#include <QString>
#include <vector>

namespace qm {

struct RangeEntry {
    QString logPath;      // a library listing log that existed when the range was built
    QByteArray goWord;    // the forum's GO word (CP932); hits take its first 10 bytes
    qint32 libraryNo = 0; // hits take its low 16 bits
};

// Walked front to back; first occurrence in this order wins among duplicates.
using SearchRange = std::vector<RangeEntry>;

} // namespace qm
