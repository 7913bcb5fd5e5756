#include "CriteriaMatcher.h"

#include "RegexLibrary.h"
#include "SearchRange.h"
#include "core/DataName.h"
#include "core/ListingLine.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

// Byte-wise comparison of short texts (a loop: a library call costs more at these sizes).
int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool isRegexSyntax(unsigned char b) { return std::strchr("\\^$.|?*+()[]{}", b) != nullptr && b != 0; }

bool isQuantifier(unsigned char b) { return b == '?' || b == '*' || b == '+' || b == '{'; }

} // namespace

QByteArray requiredRegexLiteral(QByteArrayView pattern)
{
    // Inline options such as "(?i)" or "(?x)" change how literals match: find nothing then.
    for (qsizetype i = 0; i + 2 < pattern.size(); ++i) {
        if (pattern[i] == '(' && pattern[i + 1] == '?' && pattern[i + 2] != ':')
            return {};
    }
    QByteArray best;
    QByteArray run;
    qsizetype lastChar = 0; // where the run's last character starts
    const auto endRun = [&](bool quantified) {
        if (quantified) // the quantifier binds the run's last character
            run.truncate(lastChar);
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    int depth = 0;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const auto b = static_cast<unsigned char>(pattern[i]);
        if (cp932::isLeadByte(b) && i + 1 < pattern.size()) {
            if (depth == 0) {
                lastChar = run.size();
                run.append(pattern.sliced(i, 2));
            }
            i += 2;
            continue;
        }
        if (!isRegexSyntax(b)) {
            if (depth == 0) {
                lastChar = run.size();
                run.append(static_cast<char>(b));
            }
            ++i;
            continue;
        }
        if (depth == 0)
            endRun(isQuantifier(b));
        if (b == '\\') {
            // An escape: skip it and the character it escapes.
            i += (i + 1 < pattern.size() && cp932::isLeadByte(static_cast<unsigned char>(pattern[i + 1]))) ? 3 : 2;
            continue;
        }
        if (b == '[') {
            // A character class, perhaps nested; "]" right after "[" or "[^" is a member.
            int classDepth = 0;
            while (i < pattern.size()) {
                const auto c = static_cast<unsigned char>(pattern[i]);
                if (c == '\\' || cp932::isLeadByte(c)) {
                    i += 2;
                    continue;
                }
                if (c == '[') {
                    ++classDepth;
                    ++i;
                    if (i < pattern.size() && pattern[i] == '^')
                        ++i;
                    if (i < pattern.size() && pattern[i] == ']')
                        ++i;
                    continue;
                }
                ++i;
                if (c == ']' && --classDepth == 0)
                    break;
            }
            continue;
        }
        if (b == '(')
            ++depth;
        else if (b == ')')
            depth = std::max(0, depth - 1);
        else if (b == '|' && depth == 0)
            return {}; // an alternative at the top: no literal every match holds
        ++i;
    }
    if (depth == 0)
        endRun(false);
    return best;
}

CriteriaMatcher::CriteriaMatcher(const SearchCriteria& criteria, RegexPattern* pattern)
    : criteria_(criteria),
      name_(criteria.Substring, criteria, pattern),
      testName_(!criteria.Substring.isEmpty()),
      testUploader_(!criteria.UploaderId.isEmpty()),
      testDate_(criteria.DateAlwaysTested || criteria.Date != NoDateCriterion),
      dateFirst_(testDate_ && criteria.RefCountLimit < 1 && criteria.SizeLimit < 1)
{
    // Every passing line holds the name's needle (or the uploader ID) somewhere in its bytes.
    if (testName_) {
        needle_ = name_.needle().toByteArray();
        needleUpper_ = name_.needleNeedsUpperText();
    }
    if (needle_.isEmpty() && testUploader_) {
        needle_ = criteria.UploaderId;
        needleUpper_ = false;
    }
}

bool CriteriaMatcher::nameTest(QByteArrayView wholeName) { return name_.matches(NameKey(wholeName)); }

bool CriteriaMatcher::dateTest(QByteArrayView date) const
{
    char full[10];
    std::memcpy(full, listedDateCentury(date).data(), 2);
    const qsizetype rest = std::min<qsizetype>(date.size(), 8);
    if (rest > 0) // an empty date may have no bytes at all (a null view)
        std::memcpy(full + 2, date.data(), size_t(rest));
    const int c = compareBytes(QByteArrayView(full, 2 + rest), criteria_.Date);
    return criteria_.DateOnOrAfter ? c >= 0 : c <= 0;
}

bool CriteriaMatcher::matchFields(QByteArrayView name, QByteArrayView uploaderID, QByteArrayView date, qint32 size,
                                  qint32 refCount)
{
    // Cheap tests first; the name test (possibly a regular expression) last.
    if (criteria_.RefCountLimit >= 1) {
        if (criteria_.RefCountAtLeast ? refCount < criteria_.RefCountLimit : refCount > criteria_.RefCountLimit)
            return false;
    }
    if (criteria_.SizeLimit >= 1) {
        if (criteria_.SizeAtLeast ? size < criteria_.SizeLimit : size > criteria_.SizeLimit)
            return false;
    }
    if (testUploader_ && uploaderID != QByteArrayView(criteria_.UploaderId))
        return false;
    if (testDate_ && !dateTest(date))
        return false;
    return !testName_ || nameTest(name);
}

bool CriteriaMatcher::MatchCriteria(const DataRecord& r)
{
    return matchFields(r.Name.view(), r.UploaderID.view(), r.Date.view(), r.Size, r.RefCount);
}

bool CriteriaMatcher::matchLine(const ListingLine& line)
{
    // The fields as a record would hold them: the name whole, the others cut as FixedText cuts.
    return matchFields(line.name, cp932::prefixOnBoundary(line.uploaderID, FixedText<8>::capacity()),
                       cp932::prefixOnBoundary(line.date, FixedText<8>::capacity()), line.size, line.refCount);
}

void fillHitRecord(const ListingLine& line, const RangeEntry& entry, DataRecord& record)
{
    storeListingFields(line, record);
    record.ForumName = entry.goWord;
    record.LibraryNo = static_cast<quint16>(entry.libraryNo);
    record.ExplStart = -1;
    record.ExplEnd = -1;
    record.ListItem = -1;
    record.reservation.reset();
    record.State = State::Listed;
    record.ListingPath = entry.logPath;
    record.ExplanationMatch.reset();
}

} // namespace qm
