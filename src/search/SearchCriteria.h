#pragma once
// What a search looks for. Written by the criteria dialog (or the command-line tool) and only
// read by the worker. Texts are CP932 bytes.
#include <QByteArray>

namespace qm {

// The date that switches the date test off (the dialog's initial date).
inline constexpr char NoDateCriterion[] = "1988/12/31";

struct SearchCriteria {
    QByteArray Substring;       // looked for in the data name (at most 255 bytes); empty: no test
    bool CaseSensitive = false; // plain test compares bytes as they are; false: upper-cased first
    bool Fuzzy = false;         // fuzzy regular expression (only with UseRegex)
    bool UseRegex = false;      // Substring (and ExplanationText) is a regular expression
    // Looked for, with the options above, in the explanation blocks linked to an item that
    // passes every other test (at most 255 bytes); empty: no test.
    QByteArray ExplanationText;
    QByteArray UploaderId;             // exact uploader ID (at most 8 bytes); empty: no test
    QByteArray Date = NoDateCriterion; // YYYY/MM/DD; NoDateCriterion: no test (unless DateAlwaysTested)
    bool DateAlwaysTested = false;     // true: Date is a bound even when it is NoDateCriterion
    bool DateOnOrAfter = true;         // keep items dated on or after Date; false: on or before
    qint32 RefCountLimit = 0;          // 0 or less: no test
    bool RefCountAtLeast = true;       // keep counts of at least the bound; false: at most
    qint32 SizeLimit = 0;              // bytes; 0 or less: no test
    bool SizeAtLeast = true;           // keep sizes of at least the bound; false: at most
    bool Narrow = false;               // re-test the previous hits instead of reading listings
};

// Longest Substring, ExplanationText and UploaderId the criteria hold; longer texts are cut when stored.
inline constexpr int MaxSubstringBytes = 255;
inline constexpr int MaxExplanationTextBytes = 255;
inline constexpr int MaxUploaderIdBytes = 8;

} // namespace qm
