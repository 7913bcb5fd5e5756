// The tests' listing lines are the lines the write-back writes for the same record.
#include "core/DataRecord.h"
#include "core/ListingFile.h"

#include "support/ListingLines.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qm;
using qm::test::listingLine;

// Both lines are compared byte for byte, so padding, column order, star and line end have to agree
// between the helper and appendListingLine.
TEST(TestListingLines, AreTheWriteBacksLines)
{
    struct Case {
        const char* label;
        int number;
        QByteArray uploader, date;
        qint32 size, refs;
        QByteArray name, kind;
        bool starred;
    };
    // The wide numbers and the short uploader try values that do not fit a column exactly; in the
    // CP932 name the trail byte of the first character is 0x5C, the code of an ASCII backslash.
    const Case cases[] = {
        {"usual", 12, "ABC12345", "97/09/02", 100, 3, "TEXT.TXT", "T", false},
        {"starred", 1234, "XYZ00000", "97/01/23", 12345, 67, "SAMPLE.LZH", "B", true},
        {"short uploader", 7, "ABC", "96/12/01", 999, 5, "GAME.LZH", "B", false},
        {"numbers wider than their columns", 3, "ABC00003", "97/01/03", 123456789, 123456, "WIDE", "K", false},
        {"negative size", 2, "ID7", "97/09/02", -5, 0, "N", "B", false},
        {"CP932 name", 1, "ABC00001", "97/01/23", 1, 1, "\x95\x5C\x8E\xA6.LZH", "B", false},
    };
    for (const Case& c : cases) {
        DataRecord r;
        r.UploaderID = c.uploader;
        r.Date = c.date;
        r.Size = c.size;
        r.RefCount = c.refs;
        r.Kind = c.kind;
        r.Name = c.name;
        r.State = c.starred ? State::Marked : State::Listed;
        // Starts empty for each case because appendListingLine adds to what is there.
        QByteArray written;
        appendListingLine(written, c.number, r, false);
        EXPECT_EQ(listingLine(c.number, c.uploader, c.date, c.size, c.refs, c.name, c.kind, c.starred), written)
            << c.label;
    }
}
