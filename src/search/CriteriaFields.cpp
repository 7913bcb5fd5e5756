/*
 * Turns the text typed into the criteria form into typed search criteria. BuildSearchCriteria
 * encodes the texts as CP932 and reads each number through fieldInteger. An unusable year, month,
 * day or size ends the build at once with that field's identifier, for which criteriaFieldName
 * gives the display text.
 */
#include "CriteriaFields.h"

#include "platform/Cp932.h"

#include <cstdio>
#include <limits>

namespace qm {

QString criteriaFieldName(CriteriaField field)
{
    switch (field) {
    case CriteriaField::Year: return QStringLiteral("日付の年");
    case CriteriaField::Month: return QStringLiteral("日付の月");
    case CriteriaField::Day: return QStringLiteral("日付の日");
    case CriteriaField::FileSize: return QStringLiteral("ﾌｧｲﾙｻｲｽﾞ");
    }
    return {};
}

std::optional<qint32> fieldInteger(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-'))
        ++i;
    // Empty text, blanks alone and a lone sign all end here.
    if (i == trimmed.size())
        return std::nullopt;
    // Only ASCII digits pass: full-width digits, a second sign or an inner blank as in "1 2" give
    // nothing.
    for (qsizetype j = i; j < trimmed.size(); ++j)
        if (trimmed[j] < u'0' || trimmed[j] > u'9')
            return std::nullopt;
    bool ok = false;
    // Read in 64 bits so that 2147483648 is still seen whole and refused by the range test; longer
    // digit runs clear ok.
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}

CriteriaBuild BuildSearchCriteria(const CriteriaFields& fields)
{
    CriteriaBuild build;
    const auto invalid = [&](CriteriaField field) {
        build.invalidField = field;
        return build;
    };
    SearchCriteria c;
    // Cut on a character boundary: half a double-byte character would match nothing it should.
    c.Substring = cp932::prefixOnBoundary(cp932::fromUnicode(fields.substring), MaxSubstringBytes).toByteArray();
    c.ExplanationText =
        cp932::prefixOnBoundary(cp932::fromUnicode(fields.explanation), MaxExplanationTextBytes).toByteArray();
    c.CaseSensitive = fields.caseSensitive;
    c.UseRegex = fields.useRegex;
    c.Fuzzy = fields.fuzzy;
    c.UploaderId = cp932::prefixOnBoundary(cp932::fromUnicode(fields.uploaderId), MaxUploaderIdBytes).toByteArray();

    const auto year = fieldInteger(fields.year);
    if (!year)
        return invalid(CriteriaField::Year);
    const auto month = fieldInteger(fields.month);
    if (!month)
        return invalid(CriteriaField::Month);
    const auto day = fieldInteger(fields.day);
    if (!day)
        return invalid(CriteriaField::Day);
    char date[48];
    // Zero padding makes byte order follow date order: 988, 3, 7 gives "0988/03/07".
    std::snprintf(date, sizeof date, "%4.4d/%2.2d/%2.2d", *year, *month, *day);
    c.Date = cp932::cut(QByteArrayView(date), 10);
    c.DateOnOrAfter = !fields.dateBefore;

    // The matcher skips this test for limits below 1, so unreadable text means no reference count
    // test.
    c.RefCountLimit = fieldInteger(fields.refCount).value_or(0);
    c.RefCountAtLeast = !fields.refAtMost;

    const auto sizeKb = fieldInteger(fields.fileSizeKb);
    constexpr qint32 bytesPerKb = 1024;
    // Compared by division, before multiplying, so the product cannot overflow: 2097151 KB passes,
    // 2097152 is refused.
    if (!sizeKb || *sizeKb > std::numeric_limits<qint32>::max() / bytesPerKb
        || *sizeKb < std::numeric_limits<qint32>::min() / bytesPerKb)
        return invalid(CriteriaField::FileSize);
    c.SizeLimit = *sizeKb * bytesPerKb;
    c.SizeAtLeast = !fields.sizeAtMost;

    c.Narrow = fields.narrow;
    build.criteria = c;
    return build;
}

} // namespace qm
