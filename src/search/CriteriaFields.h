#pragma once
// The criteria dialog's fields as the user left them, and the SearchCriteria they give.
#include "SearchCriteria.h"

#include <QString>
#include <optional>

namespace qm {

struct CriteriaFields {
    QString substring;
    QString explanation; // looked for in the item's explanation
    bool caseSensitive = false;
    bool useRegex = false;
    bool fuzzy = false;
    QString uploaderId;
    QString year = QStringLiteral("1988");
    QString month = QStringLiteral("12");
    QString day = QStringLiteral("31");
    bool dateBefore = false; // "この日より前"
    QString refCount = QStringLiteral("0");
    bool refAtMost = false; // "この参照数以下"
    QString fileSizeKb = QStringLiteral("0");
    bool sizeAtMost = false; // "このﾌｧｲﾙｻｲｽﾞ以下"
    bool narrow = false;
};

// A field whose text the criteria cannot do without.
enum class CriteriaField { Year, Month, Day, FileSize };

// The field's name as the user reads it in a message.
QString criteriaFieldName(CriteriaField field);

// The dialog's reading of a number: blanks around an optional sign and decimal digits, within
// 32 bits; nothing otherwise.
std::optional<qint32> fieldInteger(const QString& text);

// The result of reading the fields: the criteria, or the first field (in the order the
// criteria are built) whose text is not a usable integer.
struct CriteriaBuild {
    std::optional<SearchCriteria> criteria;
    std::optional<CriteriaField> invalidField;
};

// Builds the criteria in their order: the name test (Substring cut to 255 bytes of CP932, the
// explanation text likewise),
// the first 8 bytes of the uploader ID (both cut between characters), the date "%4.4d/%2.2d/%2.2d" cut to 10 bytes, the
// reference count (0 when not an integer), the size in KB times 1024, the narrowing flag.
// The year, month, day and size must be integers (a size whose bytes do not fit 32 bits
// counts as none); otherwise nothing is built.
CriteriaBuild BuildSearchCriteria(const CriteriaFields& fields);

} // namespace qm
