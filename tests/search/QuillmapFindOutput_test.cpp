// quillmap-find's three ways of printing hits: the locale's encoding (default), --raw, --json.
#include "QuillmapFindRun.h"
#include "SearchTestUtil.h"

#include "core/DataRecord.h"
#include "platform/Cp932.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using qm::test::crlf;
using qm::test::FindRun;
using qm::test::listingLine;
using qm::test::runFind;
using qm::test::sampleLog;
using qm::test::sj;
using qm::test::writeLog;

namespace {

// Each run searches one log given as FSAMPLE and library 7, which is why the expected lines end in
// those two columns. LC_ALL takes precedence over the other locale variables, so the caller's
// environment cannot change the result.
FindRun findIn(const char* locale, const QString& log, const QStringList& options = {})
{
    return runFind(options + QStringList{QStringLiteral("--log"), log + QStringLiteral(":FSAMPLE:7")},
                   {{QStringLiteral("LC_ALL"), QString::fromLatin1(locale)}});
}

// The bytes of a literal, NUL bytes inside included, the closing one not.
template <qsizetype N> QByteArray bytes(const char (&text)[N]) { return QByteArray(text, N - 1); }

// Names that a terminal would show wrongly or not at all if printed as they are.
const QList<QByteArray> AwkwardNames = {sj("ソフト表示.LZH"),  // 0x83 0x5C: a trail byte that is a backslash in ASCII
                                        sj("ｿﾌﾄ") + "\\DOS\\", // half-width katakana, backslashes
                                        bytes("bad\x85\x40pair"),         // a lead and trail that are no character
                                        bytes("A\x80\xA0\xFD\xFF"),       // bytes that are no character at all
                                        bytes("esc\x1b[31mred\tTAB\x7f"), // control bytes inside a name
                                        bytes("lead at end\x81")};

QString awkwardLog()
{
    QList<QByteArray> lines;
    // Items count down from 6 for the first name to 1 for the last, so hit i belongs to
    // AwkwardNames[i]. The raw test counts the same way when it builds its expected lines.
    int number = static_cast<int>(AwkwardNames.size());
    for (const QByteArray& name : AwkwardNames)
        lines << listingLine(number--, "XYZ00001", "97/01/23", 1, 1, name);
    return writeLog(QStringLiteral("LIB01.LOG"), crlf(lines));
}

// The stored bytes of terminal text (UTF-8 or ASCII): escapes read back, the rest converted
// to CP932. A backslash that starts no escape is itself (none of the names holds "\\x" and two
// hex digits, which the default output cannot tell from an escape).
QByteArray unescape(const QByteArray& text)
{
    QByteArray stored;
    QByteArray run;
    const auto endRun = [&] {
        stored += qm::cp932::fromUnicode(QString::fromUtf8(run));
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            run += text[i];
            continue;
        }
        endRun();
        bool hex = false;
        const int byte = i + 3 < text.size() && text[i + 1] == 'x' ? text.mid(i + 2, 2).toInt(&hex, 16) : 0;
        if (hex) {
            stored += static_cast<char>(byte);
            i += 3;
        } else {
            stored += '\\';
        }
    }
    endRun();
    return stored;
}

TEST(QuillmapFindOutput, ByDefaultHitsAreInTheLocalesEncoding)
{
    const FindRun r = findIn("C.UTF-8", sampleLog());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The log opens with a heading line that is no item; comparing the whole output also shows
    // that it is not printed.
    EXPECT_EQ(QString::fromUtf8(r.out),
              QStringLiteral("   3  XYZ00001 97/01/23   12345   67 B ソフト表示.LZH\tFSAMPLE\t7\n"
                             "   2       ABC 96/12/01     999    5 T GAME.LZH\tFSAMPLE\t7\n"
                             "   1  XYZ00001 95/01/01     100    1 B readme.txt\tFSAMPLE\t7\n"));
}

TEST(QuillmapFindOutput, RawPrintsTheStoredBytesWhateverTheLocale)
{
    const QString log = awkwardLog();
    QByteArray expected;
    int number = static_cast<int>(AwkwardNames.size());
    for (const QByteArray& name : AwkwardNames)
        expected += listingLine(number--, "XYZ00001", "97/01/23", 1, 1, name) + "\tFSAMPLE\t7\n";
    // One expected text serves both locales, so any conversion that depends on the locale would
    // show as a difference.
    for (const char* locale : {"C.UTF-8", "C"}) {
        const FindRun r = findIn(locale, log, {QStringLiteral("--raw")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, expected) << locale;
    }
}

// Every byte survives the default output: what does not convert and control bytes are
// escaped, a backslash stays one backslash as the name reads, so the raw line can be read back
// from it; only the two column TABs and the line end are control bytes.
TEST(QuillmapFindOutput, BytesThatDoNotConvertAreEscapedNeverDropped)
{
    const QString log = awkwardLog();
    const QList<QByteArray> raw = findIn("C", log, {QStringLiteral("--raw")}).out.split('\n');
    for (const char* locale : {"C.UTF-8", "C"}) {
        const FindRun r = findIn(locale, log);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QList<QByteArray> shown = r.out.split('\n');
        ASSERT_EQ(shown.size(), raw.size()) << locale;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(unescape(shown[i]), raw[i]) << locale << ": " << shown[i].toStdString();
            EXPECT_EQ(shown[i].count('\t'), shown[i].isEmpty() ? 0 : 2) << shown[i].toStdString();
            for (const char c : shown[i])
                EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\t') << shown[i].toStdString();
            EXPECT_TRUE(QString::fromUtf8(shown[i]).toUtf8() == shown[i]) << "not UTF-8: " << shown[i].toStdString();
            if (QByteArrayView(locale) == "C") {
                for (const char c : shown[i])
                    EXPECT_LT(static_cast<unsigned char>(c), 0x80) << shown[i].toStdString();
            }
        }
    }
    const QString utf8 = QString::fromUtf8(findIn("C.UTF-8", log).out);
    EXPECT_TRUE(utf8.contains(QStringLiteral("ソフト表示.LZH"))) << utf8.toStdString();
    EXPECT_TRUE(utf8.contains(QStringLiteral("ｿﾌﾄ\\DOS\\\t"))) << utf8.toStdString();
    EXPECT_TRUE(utf8.contains(QStringLiteral("bad\\x85@pair"))) << utf8.toStdString();
    EXPECT_TRUE(utf8.contains(QStringLiteral("esc\\x1b[31mred\\x09TAB\\x7f"))) << utf8.toStdString();
    EXPECT_TRUE(utf8.contains(QStringLiteral("lead at end\\x81\t"))) << utf8.toStdString();
}

// Where the locale cannot show a character, both of its bytes are escaped: its second byte
// alone would read as ASCII, a backslash or a bracket. A pair that is no character, a lone
// byte and a real backslash are shown as before.
TEST(QuillmapFindOutput, ACharacterTheLocaleCannotShowIsEscapedWhole)
{
    struct Case {
        QByteArray name;
        QByteArray shownInC;
    };
    const Case cases[] = {
        {sj("ソ.LZH"), "\\x83\\x5c.LZH"},          // a trail byte that is a backslash in ASCII
        {sj("ー1"), "\\x81\\x5b1"},                // one that is a bracket
        {sj("アA"), "\\x83\\x41A"},                // one that is a letter
        {sj("ｿ\\ﾌ"), "\\xbf\\\\xcc"},              // half-width katakana, a real backslash
        {bytes("no\x85\x40pair"), "no\\x85@pair"}, // a lead and trail that are no character
        {bytes("lone\x81!x"), "lone\\x81!x"},      // a lead before a byte that is no trail
        {bytes("end\x81"), "end\\x81"},            // a lead at the end
        {bytes("x\x80\xfd"), "x\\x80\\xfd"},       // bytes that are no character at all
    };
    QList<QByteArray> lines;
    int number = 1;
    for (const Case& c : cases)
        lines << listingLine(number++, "XYZ00001", "97/01/23", 1, 1, c.name);
    const QString log = writeLog(QStringLiteral("LIB01.LOG"), crlf(lines));
    const FindRun r = findIn("C", log);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const Case& c : cases) {
        EXPECT_TRUE(r.out.contains(" " + c.shownInC + "\tFSAMPLE\t7\n")) << c.shownInC.toStdString() << " in\n"
                                                                         << r.out.toStdString();
    }
    const QList<QByteArray> shown = r.out.split('\n');
    const QList<QByteArray> raw = findIn("C", log, {QStringLiteral("--raw")}).out.split('\n');
    ASSERT_EQ(shown.size(), raw.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        EXPECT_EQ(unescape(shown[i]), raw[i]) << shown[i].toStdString();
}

// Parses one object per line. The checks do not stop the test, and a line that fails to parse
// still adds an empty object, so later hits keep their positions.
QList<QJsonObject> jsonLines(const QByteArray& out)
{
    QList<QJsonObject> objects;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(doc.isObject()) << line.toStdString();
        objects << doc.object();
    }
    return objects;
}

TEST(QuillmapFindOutput, JsonHasEveryFieldDecoded)
{
    const QString log = sampleLog();
    const FindRun r = findIn("C", log, {QStringLiteral("--json")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Counted on the output itself, because jsonLines skips empty lines and would not notice extra
    // ones.
    EXPECT_EQ(r.out.count('\n'), 3);
    const QList<QJsonObject> hits = jsonLines(r.out);
    ASSERT_EQ(hits.size(), 3);
    // Comparing whole objects makes a missing or additional key fail too. The Japanese name is
    // expected in full although the locale is C.
    const QJsonObject expected{{QStringLiteral("number"), 3},
                               {QStringLiteral("uploader"), QStringLiteral("XYZ00001")},
                               {QStringLiteral("date"), QStringLiteral("1997-01-23")},
                               {QStringLiteral("dateListed"), QStringLiteral("97/01/23")},
                               {QStringLiteral("size"), 12345},
                               {QStringLiteral("references"), 67},
                               {QStringLiteral("kind"), QStringLiteral("B")},
                               {QStringLiteral("name"), QStringLiteral("ソフト表示.LZH")},
                               {QStringLiteral("go"), QStringLiteral("FSAMPLE")},
                               {QStringLiteral("library"), 7},
                               {QStringLiteral("log"), log}};
    EXPECT_EQ(hits[0], expected) << r.out.toStdString();
    EXPECT_EQ(hits[1][QStringLiteral("uploader")].toString(), QStringLiteral("ABC"));
    EXPECT_EQ(hits[1][QStringLiteral("kind")].toString(), QStringLiteral("T"));
    EXPECT_EQ(hits[2][QStringLiteral("name")].toString(), QStringLiteral("readme.txt"));
}

TEST(QuillmapFindOutput, JsonDatesTakeTheCenturyOfTheDateCriterion)
{
    const struct {
        const char* listed;
        QJsonValue iso;
    } cases[] = {{"51/01/01", QStringLiteral("1951-01-01")},
                 {"99/12/31", QStringLiteral("1999-12-31")},
                 {"00/01/01", QStringLiteral("2000-01-01")},
                 {"50/12/31", QStringLiteral("2050-12-31")},
                 {"00/02/29", QStringLiteral("2000-02-29")},
                 {"97/02/29", QJsonValue::Null},
                 {"97/13/01", QJsonValue::Null},
                 {"9x/01/01", QJsonValue::Null}};
    QList<QByteArray> lines;
    int number = static_cast<int>(std::size(cases));
    for (const auto& c : cases)
        lines << listingLine(number--, "A", c.listed, 1, 1, "X");
    const FindRun r = findIn("C", writeLog(QStringLiteral("LIB01.LOG"), crlf(lines)), {QStringLiteral("--json")});
    const QList<QJsonObject> hits = jsonLines(r.out);
    ASSERT_EQ(hits.size(), static_cast<qsizetype>(std::size(cases))) << r.out.toStdString();
    for (qsizetype i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i][QStringLiteral("date")], cases[i].iso) << cases[i].listed;
        EXPECT_EQ(hits[i][QStringLiteral("dateListed")].toString(), QLatin1String(cases[i].listed));
    }
}

TEST(QuillmapFindOutput, JsonKeepsTheBytesOfTextThatDoesNotDecode)
{
    const FindRun r = findIn("C.UTF-8", awkwardLog(), {QStringLiteral("--json")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QJsonObject> hits = jsonLines(r.out);
    ASSERT_EQ(hits.size(), AwkwardNames.size());
    for (qsizetype i = 0; i < hits.size(); ++i) {
        const QByteArray& stored = AwkwardNames[i];
        const QString name = hits[i][QStringLiteral("name")].toString();
        EXPECT_EQ(name, qm::cp932::toUnicode(stored)) << stored.toHex().toStdString();
        // A replacement character means the decoded name has lost bytes, so the hex of the stored
        // name must come with it; otherwise the key must be absent.
        if (name.contains(QChar::ReplacementCharacter))
            EXPECT_EQ(hits[i][QStringLiteral("nameBytes")].toString().toLatin1(), stored.toHex());
        else
            EXPECT_FALSE(hits[i].contains(QStringLiteral("nameBytes"))) << name.toStdString();
    }
    // Decoding turns the pair 0x85 0x40 into a single U+FFFD, whereas the default output shows
    // \x85@.
    EXPECT_EQ(hits[2][QStringLiteral("name")].toString(), QStringLiteral("bad\uFFFDpair"));
    // Control bytes decode without loss, so they come back from the JSON as they were.
    EXPECT_EQ(hits[4][QStringLiteral("name")].toString(), QString::fromLatin1("esc\x1b[31mred\tTAB\x7f"));
}

TEST(QuillmapFindOutput, NamesArePrintedWhole)
{
    // 22 bytes of Japanese, 60 of x and 10 for the ending make 92 bytes, so a shortened name would
    // lose its ending.
    const QByteArray name = sj("とても長い名前のデータ") + QByteArray(60, 'x') + sj("終わり.LZH");
    const QString log = writeLog(QStringLiteral("LIB01.LOG"), crlf({listingLine(1, "A", "97/01/01", 1, 1, name)}));
    EXPECT_EQ(findIn("C", log, {QStringLiteral("--raw")}).out,
              listingLine(1, "A", "97/01/01", 1, 1, name) + "\tFSAMPLE\t7\n");
    // The plain search for the name works because nothing in it needs an escape.
    EXPECT_TRUE(QString::fromUtf8(findIn("C.UTF-8", log).out).contains(qm::cp932::toUnicode(name)));
    const QList<QJsonObject> hits = jsonLines(findIn("C", log, {QStringLiteral("--json")}).out);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0][QStringLiteral("name")].toString(), qm::cp932::toUnicode(name));
}

} // namespace
