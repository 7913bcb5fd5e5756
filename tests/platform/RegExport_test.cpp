// The registry editor's export files, in both of their forms: texts with their escapes, dword
// and hex values, continued lines, comments, deleted keys and values, and damaged files.
#include "platform/Cp932.h"
#include "platform/RegExport.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// The two file forms differ in header and encoding: UTF-16 with a byte order mark, or CP932 bytes.
enum class Form { Unicode, Regedit4 };

QByteArray exportFile(Form form, const QString& body)
{
    if (form == Form::Regedit4)
        return cp932::fromUnicode(QStringLiteral("REGEDIT4\r\n\r\n") + body);
    const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n") + body;
    // The two bytes are the little-endian byte order mark. They are written by hand because the
    // loop below encodes the text alone.
    QByteArray out("\xFF\xFE");
    for (const QChar c : text) {
        // Low byte first, then high byte: ソ is U+30BD and becomes BD 30. Working by QChar means a
        // surrogate pair would come out as its two units in order.
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

// One line per key and value: "[path]", then "name=kind:value" ("@" for the default value).
QString dump(const RegExport& r)
{
    QStringList out;
    for (const RegKey& k : r.keys) {
        out << u'[' + k.path + u']';
        for (const RegValue& v : k.values) {
            // The default value of a key has an empty name, which the file spells as a bare @.
            const QString name = v.name.isEmpty() ? QStringLiteral("@") : v.name;
            // The parts of a multi-string come from text() separated by newlines. They are shown
            // with a bar, so \"a\" and \"b\" give a|b and the dump keeps one line per value. An
            // integer that cannot be read shows as a question mark.
            if (v.type == RegValue::String)
                out << name + QStringLiteral("=sz:") + *v.text();
            else if (v.type == RegValue::ExpandString)
                out << name + QStringLiteral("=expand:") + *v.text();
            else if (v.type == RegValue::MultiString)
                out << name + QStringLiteral("=multi:") + v.text()->replace(u'\n', u'|');
            else if (v.type == RegValue::Dword || v.type == RegValue::Qword)
                out << name
                        + QStringLiteral("=#%1").arg(v.integer() ? QString::number(*v.integer()) : QStringLiteral("?"));
            else
                out << name + QStringLiteral("=hex(%1):").arg(v.type) + QString::fromLatin1(v.data.toHex(','));
        }
    }
    return out.join(u'\n');
}

// The expected text is compared with the whole dump, so a row also fixes the order of keys and
// values and proves that nothing extra was kept.
struct Case {
    const char* name;
    std::optional<Form> only; // none: both forms
    QString body;
    QString expected;
    int problems = 0;
    bool truncated = false;
};

TEST(RegExport, KeysValuesAndDamageInBothForms)
{
    // Some rows need tracing. [k\\] is the same key as [K]: the key keeps its first spelling and
    // place, while the value takes the later spelling, a. [-k] removes K and K\\Sub but not KK, so
    // a shared prefix is not enough to be a subkey. In the damage row nine lines yield nothing,
    // yet the problems number eight. The bytes 83,5c are one character, ソ, though 5c alone is a
    // backslash.
    const QList<Case> cases = {
        {"texts with escaped quotes and backslashes, the default value",
         {},
         "[HKEY_CURRENT_USER\\Software\\A]\r\n@=\"def\"\r\n\"Path\"=\"C:\\\\ソフト\\\\表\\\\\"\r\n"
         "\"Say\"=\"he said \\\"hi\\\"\"\r\n\"Name \\\"q\\\"\" = \"x\"\r\n\"Empty\"=\"\"\r\n",
         "[HKEY_CURRENT_USER\\Software\\A]\n@=sz:def\nPath=sz:C:\\ソフト\\表\\\nSay=sz:he said \"hi\"\nName "
         "\"q\"=sz:x\nEmpty=sz:"},
        {"dword values, any letter case",
         {},
         "[K]\r\n\"One\"=dword:00000001\r\n\"Minus\"=dword:ffffffff\r\n\"Ten\"=DWORD:0000000A\r\n",
         "[K]\nOne=#1\nMinus=#-1\nTen=#10"},
        {"hex values continued over lines, a qword, an empty one",
         {},
         "[K]\r\n\"Bin\"=hex:01,02,\\\r\n  03,04,\\\r\n  "
         "05\r\n\"Q\"=hex(b):ff,ff,ff,ff,ff,ff,ff,ff\r\n\"None\"=hex:\r\n",
         "[K]\nBin=hex(3):01,02,03,04,05\nQ=#-1\nNone=hex(3):"},
        {"comments and blank lines; CR, LF and CR LF end lines",
         {},
         "; exported\r\n\r\n[K]\n  ; indented comment\r\"V\"=\"1\"\r\n\r\n",
         "[K]\nV=sz:1"},
        {"a key named twice is one key; a later value replaces one; '-' deletes one",
         {},
         "[K]\r\n\"A\"=\"1\"\r\n\"B\"=\"2\"\r\n[L]\r\n[k\\]\r\n\"a\"=\"3\"\r\n\"B\"=-\r\n",
         "[K]\na=sz:3\n[L]"},
        {"[-KEY] deletes a key and its subkeys, and the values after it go nowhere",
         {},
         "[K]\r\n\"A\"=\"1\"\r\n[K\\Sub]\r\n\"B\"=\"2\"\r\n[KK]\r\n\"C\"=\"3\"\r\n[-k]\r\n\"D\"=\"4\"\r\n",
         "[KK]\nC=sz:3"},
        {"texts in hex in UTF-16", Form::Unicode,
         "[K]\r\n\"E\"=hex(2):25,00,41,00,00,00\r\n\"M\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n",
         "[K]\nE=expand:%A\nM=multi:a|b"},
        {"texts in hex in the ANSI code page", Form::Regedit4,
         "[K]\r\n\"E\"=hex(2):25,41,83,5c,00\r\n\"M\"=hex(7):61,00,62,00,00\r\n", "[K]\nE=expand:%Aソ\nM=multi:a|b"},
        {"what does not parse is named and passed over",
         {},
         "\"Early\"=\"x\"\r\n[K]\r\nnonsense\r\n\"D\"=dword:xyz\r\n\"H\"=hex:0g\r\n\"T\"=\"text\" "
         "junk\r\n\"U\"=unknown\r\n"
         "\"Ok\"=\"1\"\r\n[Bad\r\n\"Lost\"=\"1\"\r\n[]\r\n[L]\r\n\"Fine\"=\"2\"\r\n",
         "[K]\nOk=sz:1\n[L]\nFine=sz:2",
         8},
        {"cut inside a text", {}, "[K]\r\n\"A\"=\"1\"\r\n\"B\"=\"cu", "[K]\nA=sz:1", 1, true},
        {"cut inside a continued hex value",
         {},
         "[K]\r\n\"A\"=\"1\"\r\n\"B\"=hex:01,02,\\\r\n",
         "[K]\nA=sz:1",
         1,
         true},
        {"cut inside a key line", {}, "[K]\r\n\"A\"=\"1\"\r\n[K\\Su", "[K]\nA=sz:1", 1, true},
        {"cut inside a value name", {}, "[K]\r\n\"A\"=\"1\"\r\n\"Na", "[K]\nA=sz:1", 1, true},
    };
    for (const Case& c : cases) {
        for (const Form form : {Form::Unicode, Form::Regedit4}) {
            // Hex texts carry the encoding of their form, so those rows fit one form and are
            // skipped for the other.
            if (c.only && *c.only != form)
                continue;
            SCOPED_TRACE(std::string(c.name) + (form == Form::Unicode ? " (UTF-16)" : " (REGEDIT4)"));
            const RegExport r = parseRegExport(exportFile(form, c.body));
            EXPECT_EQ(r.format, form == Form::Unicode ? RegExport::Format::Unicode : RegExport::Format::Regedit4);
            EXPECT_EQ(dump(r), c.expected);
            // On a mismatch the parser's own messages are printed, which tells which line was
            // counted or missed.
            EXPECT_EQ(r.problems.size(), c.problems) << r.problems.join(u'\n').toStdString();
            EXPECT_EQ(r.truncated, c.truncated);
        }
    }
}

TEST(RegExport, ProblemsNameTheirLinesAndLookupsIgnoreLetterCase)
{
    const RegExport r =
        parseRegExport(exportFile(Form::Unicode, "[K\\Sub]\r\n\"Name\"=\"v\"\r\n\"D\"=dword:nothex\r\n"));
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_TRUE(r.problems.first().startsWith(QStringLiteral("line 5: "))) << r.problems.first().toStdString();
    ASSERT_NE(r.key(QStringLiteral("k\\SUB")), nullptr);
    const RegValue* v = r.key(QStringLiteral("k\\SUB"))->value(QStringLiteral("NAME"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->line, 4);
    // The file names K\\Sub alone. Its parent K is not made up, so looking it up gives null.
    EXPECT_EQ(r.key(QStringLiteral("K")), nullptr);
}

TEST(RegExport, NotAnExportAndAFileCutInsideACharacter)
{
    // Empty input, a body without a header, a header with the wrong digit and a bare byte order
    // mark are all rejected whole: no keys, and exactly one problem to say so.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("[K]\r\n\"A\"=\"1\"\r\n"), QByteArray("REGEDIT5\r\n"), QByteArray("\xFF\xFE")}) {
        const RegExport r = parseRegExport(bytes);
        EXPECT_EQ(r.format, RegExport::Format::Unknown) << bytes.toStdString();
        EXPECT_TRUE(r.keys.isEmpty());
        EXPECT_EQ(r.problems.size(), 1);
    }
    QByteArray cut = exportFile(Form::Unicode, "[K]\r\n\"A\"=\"1\"\r\n");
    // The last byte is the high half of the final LF, so half a character is left. The CR before
    // it has already ended the line, which is why the value survives while the file still counts
    // as truncated.
    cut.chop(1);
    const RegExport r = parseRegExport(cut);
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(dump(r), QStringLiteral("[K]\nA=sz:1"));
    // Strings that name a number read as one, as the registry's integer reads do.
    const RegExport s = parseRegExport(exportFile(Form::Regedit4, "[K]\r\n\"N\"=\" -12 \"\r\n\"X\"=\"12a\"\r\n"));
    // The pointer is dereferenced below, so a missing key has to stop the test here.
    ASSERT_NE(s.key(QStringLiteral("K")), nullptr);
    // Spaces around the number are ignored, giving -12, but trailing letters make the whole text
    // no number: 12a is not read as 12.
    EXPECT_EQ(s.key(QStringLiteral("K"))->value(QStringLiteral("N"))->integer(), -12);
    EXPECT_EQ(s.key(QStringLiteral("K"))->value(QStringLiteral("X"))->integer(), std::nullopt);
}

} // namespace
