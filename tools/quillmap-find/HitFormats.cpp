#include "HitFormats.h"

#include "TerminalText.h"
#include "core/ListingFile.h"
#include "platform/Cp932.h"
#include "search/CriteriaMatcher.h"

#include <QDate>

namespace qm::find {

namespace {

// A JSON string: quote, backslash and control characters escaped, the rest as UTF-8 (whose
// bytes of characters beyond ASCII are all 0x80 or more, so they need no escape).
void appendJsonString(QByteArray& out, QStringView text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out.append('"');
    for (const char c : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '"' || b == '\\') {
            out.append('\\');
            out.append(c);
        } else if (b < 0x20) {
            out.append("\\u00");
            out.append(Hex[b >> 4]);
            out.append(Hex[b & 0xF]);
        } else {
            out.append(c);
        }
    }
    out.append('"');
}

// Builds one JSON object, fields in the order they are added.
class JsonObject final {
public:
    explicit JsonObject(QByteArray& out) : out_(out) { out_.append('{'); }
    void number(const char* key, qint64 value)
    {
        name(key);
        out_.append(QByteArray::number(value));
    }
    void string(const char* key, QStringView value)
    {
        name(key);
        appendJsonString(out_, value);
    }
    void stringOrNull(const char* key, QByteArrayView ascii)
    {
        name(key);
        if (ascii.isEmpty())
            out_.append("null");
        else
            appendJsonString(out_, QString::fromLatin1(ascii));
    }
    // A CP932 field decoded; when the text does not give the stored bytes back (bytes that
    // show as U+FFFD, or one of the characters CP932 holds under two codes), the stored bytes
    // follow in hexadecimal under the key with "Bytes" appended, so a reader gets them exactly.
    void cp932Text(const char* key, QByteArrayView bytes)
    {
        const QString text = cp932::toUnicode(bytes);
        string(key, text);
        bool ok = true;
        if (text.contains(QChar::ReplacementCharacter) || cp932::fromUnicode(text, &ok) != bytes || !ok) {
            name((QByteArray(key) + "Bytes").constData());
            out_.append('"');
            out_.append(bytes.toByteArray().toHex());
            out_.append('"');
        }
    }
    void end() { out_.append("}\n"); }

private:
    void name(const char* key)
    {
        if (!first_)
            out_.append(',');
        first_ = false;
        out_.append('"');
        out_.append(key);
        out_.append("\":");
    }

    QByteArray& out_;
    bool first_ = true;
};

} // namespace

QByteArray isoDateOfListed(QByteArrayView listed)
{
    const auto digits = [&](qsizetype at) {
        const char a = listed[at];
        const char b = listed[at + 1];
        return (a >= '0' && a <= '9' && b >= '0' && b <= '9') ? (a - '0') * 10 + (b - '0') : -1;
    };
    if (listed.size() != 8 || listed[2] != '/' || listed[5] != '/')
        return {};
    const int yy = digits(0);
    const int month = digits(3);
    const int day = digits(6);
    if (yy < 0 || month < 0 || day < 0)
        return {};
    const int year = (listedDateCentury(listed) == QByteArrayView("20") ? 2000 : 1900) + yy;
    const QDate date(year, month, day);
    return date.isValid() ? date.toString(Qt::ISODate).toLatin1() : QByteArray();
}

void appendRawHit(QByteArray& out, const DataRecord& hit)
{
    appendListingLine(out, hit.Number, hit, false);
    out.append('\t');
    out.append(hit.ForumName.view());
    out.append('\t');
    out.append(QByteArray::number(hit.LibraryNo));
    out.append('\n');
}

void appendTerminalHit(QByteArray& out, const DataRecord& hit, TerminalText& text)
{
    // Field by field, so that the TABs between the columns are never escaped.
    QByteArray line;
    appendListingLine(line, hit.Number, hit, false);
    text.append(out, line);
    out.append('\t');
    text.append(out, hit.ForumName.view());
    out.append('\t');
    out.append(QByteArray::number(hit.LibraryNo));
    out.append('\n');
}

void appendJsonHit(QByteArray& out, const DataRecord& hit, const QString& logPath)
{
    JsonObject object(out);
    object.number("number", hit.Number);
    object.cp932Text("uploader", hit.UploaderID.view());
    object.stringOrNull("date", isoDateOfListed(hit.Date.view()));
    object.cp932Text("dateListed", hit.Date.view());
    object.number("size", hit.Size);
    object.number("references", hit.RefCount);
    object.cp932Text("kind", hit.Kind.view());
    object.cp932Text("name", hit.Name.view());
    object.cp932Text("go", hit.ForumName.view());
    object.number("library", hit.LibraryNo);
    object.string("log", logPath);
    if (hit.ExplanationMatch) {
        object.cp932Text("explanationLine", hit.ExplanationMatch->line);
        object.number("explanationOffset", hit.ExplanationMatch->offset);
    }
    object.end();
}

} // namespace qm::find
