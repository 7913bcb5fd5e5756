/*
 * Rebuilds search hits from JSON lines so that a later search can narrow them. readPreviousHits
 * takes the device line by line and hands each line with content to hitOf, which parses it and
 * draws the values through integer and text, both resting on field. These helpers know neither the
 * input's name nor the line number: they throw BadHit with the reason alone, and readPreviousHits
 * turns that into a UsageError naming the place. Reading stops at the first bad line, with the
 * hits before it already in the caller's list.
 */
#include "WithinHits.h"

#include "FindOptions.h"
#include "FindText.h"
#include "platform/Cp932.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <limits>

namespace qm::find {

namespace {

// A line that is not a hit; the text says what is wrong with it.
struct BadHit {
    QString why;
};

QJsonValue field(const QJsonObject& hit, const char* key)
{
    const QJsonValue value = hit.value(QLatin1String(key));
    // A JSON null is not undefined: it passes here and is refused by the caller's type check.
    if (value.isUndefined())
        throw BadHit{FindText::tr("no \"%1\"").arg(QLatin1String(key))};
    return value;
}

qint64 integer(const QJsonObject& hit, const char* key, qint64 min, qint64 max)
{
    const QJsonValue value = field(hit, key);
    // JSON numbers arrive as doubles, so 1e3 is accepted as 1000, while 1.5 and the string "5" are
    // refused. The range test has to precede the cast, because casting a double outside qint64 is
    // undefined.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || number != std::floor(number) || number < double(min) || number > double(max))
        throw BadHit{
            FindText::tr("\"%1\" is not a whole number from %2 to %3").arg(QLatin1String(key)).arg(min).arg(max)};
    return static_cast<qint64>(number);
}

// The stored bytes of a text field: from "<key>Bytes" when the hit has it, else the text
// converted back to CP932; at most `capacity` bytes (-1: any).
QByteArray text(const QJsonObject& hit, const char* key, qsizetype capacity)
{
    // The readable field must be present and a string even when its Bytes twin supplies the value.
    const QJsonValue value = field(hit, key);
    if (!value.isString())
        throw BadHit{FindText::tr("\"%1\" is not a text").arg(QLatin1String(key))};
    QByteArray bytes;
    const QJsonValue stored = hit.value(QLatin1String(key) + QLatin1String("Bytes"));
    if (!stored.isUndefined()) {
        const QByteArray hex = stored.toString().toLatin1();
        static const QByteArray Digits = "0123456789abcdefABCDEF";
        // QByteArray::fromHex skips characters that are not hex digits, so a damaged string would
        // decode to other bytes without an error. "8341" gives the two bytes 83 and 41; an empty
        // string passes and gives none.
        const bool isHex = stored.isString() && hex.size() % 2 == 0
            && std::all_of(hex.begin(), hex.end(), [](char c) { return Digits.contains(c); });
        if (!isHex)
            throw BadHit{FindText::tr("\"%1Bytes\" is not hexadecimal").arg(QLatin1String(key))};
        bytes = QByteArray::fromHex(hex);
    } else {
        bool ok = true;
        bytes = cp932::fromUnicode(value.toString(), &ok);
        if (!ok)
            throw BadHit{FindText::tr("\"%1\" holds characters that CP932 cannot hold").arg(QLatin1String(key))};
    }
    if (capacity >= 0 && bytes.size() > capacity)
        throw BadHit{FindText::tr("\"%1\" is longer than %2 bytes").arg(QLatin1String(key)).arg(capacity)};
    return bytes;
}

std::unique_ptr<DataRecord> hitOf(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError)
        throw BadHit{FindText::tr("not JSON (%1)").arg(error.errorString())};
    if (!doc.isObject())
        throw BadHit{FindText::tr("not a JSON object")};
    const QJsonObject hit = doc.object();
    constexpr qint64 MaxInt = std::numeric_limits<qint32>::max();
    auto record = std::make_unique<DataRecord>();
    record->Number = static_cast<qint32>(integer(hit, "number", std::numeric_limits<qint32>::min(), MaxInt));
    record->UploaderID = text(hit, "uploader", decltype(DataRecord::UploaderID)::capacity());
    record->Date = text(hit, "dateListed", decltype(DataRecord::Date)::capacity());
    record->Size = static_cast<qint32>(integer(hit, "size", std::numeric_limits<qint32>::min(), MaxInt));
    record->RefCount = static_cast<qint32>(integer(hit, "references", std::numeric_limits<qint32>::min(), MaxInt));
    record->Kind = text(hit, "kind", decltype(DataRecord::Kind)::capacity());
    record->Name = text(hit, "name", -1);
    record->ForumName = text(hit, "go", decltype(DataRecord::ForumName)::capacity());
    record->LibraryNo = static_cast<quint16>(integer(hit, "library", 0, std::numeric_limits<quint16>::max()));
    const QJsonValue path = field(hit, "log");
    if (!path.isString())
        throw BadHit{FindText::tr("\"log\" is not a text")};
    record->ListingPath = path.toString();
    // The line and its offset come as a pair: once the line is there, a missing offset is an
    // error.
    if (hit.contains(QLatin1String("explanationLine"))) {
        auto found = std::make_shared<ExplanationHit>();
        found->line = text(hit, "explanationLine", -1);
        // Half the maximum rounds to 2^62 as a double, which qint64 holds; the full maximum would
        // round up to 2^63 and admit a value the cast cannot represent.
        found->offset = integer(hit, "explanationOffset", 0, std::numeric_limits<qint64>::max() / 2);
        record->ExplanationMatch = std::move(found);
    }
    return record;
}

} // namespace

void readPreviousHits(QIODevice& device, const QString& name, PreviousHits& previous)
{
    qint64 lineNo = 0;
    while (!device.atEnd()) {
        QByteArray line = device.readLine();
        // Blank lines count too, so the number in a message matches the input.
        ++lineNo;
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Tested after the blank-line skip: a full list may be followed by blank lines, but not by
        // another hit.
        if (previous.hits.isFull())
            throw UsageError(FindText::tr("--within %1:%2: more than %3 hits; a search finds at most %3")
                                 .arg(name)
                                 .arg(lineNo)
                                 .arg(MaxHits));
        try {
            previous.hits.append(hitOf(line));
        } catch (const BadHit& bad) {
            throw UsageError(
                FindText::tr("--within %1:%2: not a hit printed by --json: %3").arg(name).arg(lineNo).arg(bad.why));
        }
    }
}

} // namespace qm::find
