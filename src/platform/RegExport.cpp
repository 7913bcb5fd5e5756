/*
 * Turns the bytes of a registry export into a RegExport: keys, their values, and notes on what
 * could not be read. parseRegExport decodes the bytes to text, splits it into lines and takes the
 * format from the first one. Parser then walks the remaining lines in order, because a value line
 * belongs to the key line before it and a later line may replace or delete what an earlier one
 * stored. Data is kept as little-endian bytes, which text() and integer() decode on request.
 * Lookups by key path go through a lower-case index that must match the positions in `keys`.
 */
#include "RegExport.h"

#include "Cp932.h"

#include <QHash>
#include <QtEndian>

#include <limits>

namespace qm {

namespace {

const QString UnicodeHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString Regedit4Header = QStringLiteral("REGEDIT4");

QString fromUtf16Le(QByteArrayView bytes)
{
    // Halving the size drops an odd last byte, so the loop never reads past the end;
    // parseRegExport reports such a file as truncated.
    QString s(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = QChar(qFromLittleEndian<quint16>(bytes.data() + 2 * i));
    return s;
}

QByteArray toUtf16Le(const QString& s)
{
    QByteArray out(s.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        qToLittleEndian<quint16>(s[i].unicode(), out.data() + 2 * i);
    return out;
}

// Lines without their ends; CR LF, LF and a lone CR each end one.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end still counts as a line, but a final line end adds no empty one:
    // "a\r\nb\r\n" gives two lines. Parser relies on this when it takes the last entry for the end
    // of the file.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

std::optional<quint32> hexNumber(QStringView digits, int maxDigits)
{
    // The callers' limits keep the number in range: 2 digits fit a byte, 8 digits fit 32 bits.
    if (digits.isEmpty() || digits.size() > maxDigits)
        return std::nullopt;
    bool ok = false;
    const quint32 v = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return v;
}

// A quoted text starting at s[i] == '"': \" and \\ stand for themselves, any other backslash is
// kept. True when the closing quote was found; i is then just past it.
bool readQuoted(const QString& s, qsizetype& i, QString& out)
{
    ++i;
    while (i < s.size()) {
        const QChar c = s[i];
        // The two-character step keeps an escaped quote from ending the text: `"a\"b"` gives
        // `a"b`, while in `"a\b"` the backslash stays.
        if (c == u'\\' && i + 1 < s.size() && (s[i + 1] == u'\\' || s[i + 1] == u'"')) {
            out += s[i + 1];
            i += 2;
        } else if (c == u'"') {
            ++i;
            return true;
        } else {
            out += c;
            ++i;
        }
    }
    return false;
}

// The qMin keeps sliced() within its precondition when i is already at or past the end.
bool restIsBlank(const QString& s, qsizetype i) { return QStringView(s).sliced(qMin(i, s.size())).trimmed().isEmpty(); }

// Fills the RegExport it was given by reference, which must outlive it. current_ and skipping_
// carry the outcome of the latest key line over to the value lines that follow.
class Parser {
public:
    explicit Parser(RegExport& out) : out_(out) {}
    void run(const QStringList& lines);

private:
    void problem(int line, const QString& what) { out_.problems << QStringLiteral("line %1: %2").arg(line).arg(what); }
    void keyLine(const QString& t, int line, bool last);
    void valueLine(const QStringList& lines, qsizetype& n);
    std::optional<QByteArray> hexBytes(QStringView list, int line);
    void store(RegValue v, bool remove);
    void reindex();

    RegExport& out_;
    qsizetype current_ = -1; // key the values go to; -1 none
    bool skipping_ = false;  // values after a bad or deleting key line are dropped
};

// Rebuilds the whole index, since removing keys shifts the positions of those behind them.
void Parser::reindex()
{
    out_.index.clear();
    for (qsizetype i = 0; i < out_.keys.size(); ++i)
        out_.index.insert(out_.keys[i].path.toLower(), i);
}

void Parser::keyLine(const QString& t, int line, bool last)
{
    // Set before anything can fail, so that every early return below leaves the following values
    // dropped rather than added to the previous key. Only a usable, non-deleting key line clears
    // skipping_ again.
    current_ = -1;
    skipping_ = true;
    if (!t.endsWith(u']')) {
        if (last)
            out_.truncated = true;
        problem(line, QStringLiteral("a key line without its closing ']'; its values are passed over"));
        return;
    }
    QString path = t.mid(1, t.size() - 2).trimmed();
    const bool remove = path.startsWith(u'-');
    if (remove)
        path = path.mid(1).trimmed();
    while (path.endsWith(u'\\'))
        path.chop(1);
    if (path.isEmpty()) {
        problem(line, QStringLiteral("a key line without a key name"));
        return;
    }
    const QString lower = path.toLower();
    if (remove) {
        // The added backslash limits the match to real subkeys: deleting `A\B` also takes `A\B\C`
        // but leaves `A\BC`.
        const QString below = lower + u'\\';
        out_.keys.removeIf([&](const RegKey& k) {
            const QString l = k.path.toLower();
            return l == lower || l.startsWith(below);
        });
        reindex();
        return;
    }
    skipping_ = false;
    // A key named again, in whatever letter case, is continued: its new values join the earlier
    // ones and the first spelling of the path stays.
    if (const auto it = out_.index.constFind(lower); it != out_.index.cend()) {
        current_ = *it;
        return;
    }
    out_.keys.append(RegKey{path, {}});
    current_ = out_.keys.size() - 1;
    out_.index.insert(lower, current_);
}

std::optional<QByteArray> Parser::hexBytes(QStringView list, int line)
{
    QByteArray bytes;
    const QList<QStringView> parts = list.split(u',');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView p = parts[i].trimmed();
        // "61,00," ends in an empty part and gives two bytes, and an empty list gives none. An
        // empty part elsewhere, as in "61,,00" or a lone ",", reaches hexNumber and rejects the
        // whole value.
        if (p.isEmpty() && i + 1 == parts.size() && (i > 0 || parts.size() == 1))
            break; // a trailing comma, or no bytes at all
        const auto b = hexNumber(p, 2);
        if (!b) {
            problem(line, QStringLiteral("'%1' is not a hexadecimal byte; the value is passed over").arg(p.toString()));
            return std::nullopt;
        }
        bytes.append(char(*b));
    }
    return bytes;
}

// Needs current_ to be a valid position in `keys`; valueLine checks that first. Names match
// without regard to letter case. A replacement keeps the old position in the list but brings its
// own spelling and line number, and deleting a name that is not there does nothing.
void Parser::store(RegValue v, bool remove)
{
    RegKey& key = out_.keys[current_];
    const qsizetype at = [&] {
        for (qsizetype i = 0; i < key.values.size(); ++i)
            if (key.values[i].name.compare(v.name, Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    }();
    if (remove) {
        if (at >= 0)
            key.values.removeAt(at);
    } else if (at >= 0) {
        key.values[at] = std::move(v);
    } else {
        key.values.append(std::move(v));
    }
}

// Parses one value, starting at lines[n]. n is a reference because a hexadecimal value may take up
// several lines; it is left on the last one used, and the loop in run() steps on from there.
void Parser::valueLine(const QStringList& lines, qsizetype& n)
{
    // Taken before n can move, so problems and RegValue::line refer to the line the value starts
    // on.
    const int line = int(n + 1);
    const bool last = n + 1 == lines.size();
    QString s = lines[n].trimmed();
    RegValue v;
    v.line = line;
    qsizetype i = 0;
    if (s.startsWith(u'@')) {
        i = 1;
    } else if (!readQuoted(s, i, v.name)) {
        if (last)
            out_.truncated = true;
        problem(line, QStringLiteral("a value name without its closing quote"));
        return;
    }
    while (i < s.size() && s[i].isSpace())
        ++i;
    if (i >= s.size() || s[i] != u'=') {
        // Only a last line that stops right after the name counts as cut off; other text in place
        // of the '=' is merely malformed.
        if (last && i >= s.size())
            out_.truncated = true;
        problem(line, QStringLiteral("no '=' after the value name"));
        return;
    }
    ++i;
    while (i < s.size() && s[i].isSpace())
        ++i;
    QString data = s.mid(i);

    bool remove = false;
    if (data.startsWith(u'"')) {
        qsizetype j = 0;
        QString text;
        if (!readQuoted(data, j, text)) {
            if (last)
                out_.truncated = true;
            problem(line, QStringLiteral("a text value without its closing quote; it is passed over"));
            return;
        }
        if (!restIsBlank(data, j)) {
            problem(line, QStringLiteral("something after the closing quote; the value is passed over"));
            return;
        }
        v.type = RegValue::String;
        // The NUL is part of the stored data: "ab" becomes the bytes 61 00 62 00 00 00.
        v.data = toUtf16Le(text + QChar(0));
    } else if (data == u"-") {
        remove = true;
    } else if (data.startsWith(QStringLiteral("dword:"), Qt::CaseInsensitive)) {
        // Skips the 6 characters of "dword:". Fewer than 8 digits are accepted: "dword:10" is 16,
        // stored as 10 00 00 00.
        const auto d = hexNumber(QStringView(data).sliced(6).trimmed(), 8);
        if (!d) {
            problem(line, QStringLiteral("'%1' is not a dword value; it is passed over").arg(data));
            return;
        }
        v.type = RegValue::Dword;
        v.data.resize(4);
        qToLittleEndian<quint32>(*d, v.data.data());
    } else if (data.startsWith(QStringLiteral("hex"), Qt::CaseInsensitive)) {
        // The byte list may go on over lines that end with a backslash.
        while (data.endsWith(u'\\')) {
            data.chop(1);
            if (n + 1 >= lines.size()) {
                out_.truncated = true;
                problem(line, QStringLiteral("the file ends inside a hexadecimal value; it is passed over"));
                return;
            }
            // Both lines are trimmed, so the indentation of a continuation line does not end up
            // between the bytes.
            data += lines[++n].trimmed();
        }
        const qsizetype colon = data.indexOf(u':');
        const QStringView head = QStringView(data).first(colon < 0 ? data.size() : colon);
        if (colon < 0) {
            problem(line, QStringLiteral("a hexadecimal value without ':'; it is passed over"));
            return;
        }
        if (head.compare(u"hex", Qt::CaseInsensitive) == 0) {
            v.type = RegValue::Binary;
        } else if (head.size() > 5 && head[3] == u'(' && head.endsWith(u')')) {
            const auto t = hexNumber(head.sliced(4, head.size() - 5), 8);
            if (!t) {
                problem(line,
                        QStringLiteral("'%1' names no registry type; the value is passed over").arg(head.toString()));
                return;
            }
            v.type = *t;
        } else {
            problem(line, QStringLiteral("'%1' is no value form; the value is passed over").arg(head.toString()));
            return;
        }
        auto bytes = hexBytes(QStringView(data).sliced(colon + 1), line);
        if (!bytes)
            return;
        // REGEDIT4 holds texts in the ANSI code page; the registry holds them in UTF-16.
        if (out_.format == RegExport::Format::Regedit4
            && (v.type == RegValue::String || v.type == RegValue::ExpandString || v.type == RegValue::MultiString)) {
            QByteArray wide;
            // Splitting at NUL cannot cut a character in two, as no CP932 trail byte is zero. Each
            // NUL between parts comes back as two zero bytes: 61 00 62 00 00 splits into "a", "b"
            // and two empty parts, and becomes a, NUL, b, NUL, NUL in UTF-16.
            for (const QByteArray& part : bytes->split('\0')) {
                if (!wide.isEmpty())
                    wide += QByteArray(2, '\0');
                wide += toUtf16Le(cp932::toUnicode(part));
            }
            *bytes = wide;
        }
        v.data = *bytes;
    } else {
        problem(line, QStringLiteral("'%1' is no value form; the value is passed over").arg(data.left(40)));
        return;
    }

    // Tested only after the whole value was parsed, so that its continuation lines are consumed
    // and not taken for lines of their own. Problems in values under a skipped key are therefore
    // still reported.
    if (skipping_)
        return;
    if (current_ < 0) {
        problem(line, QStringLiteral("a value before any key; it is passed over"));
        return;
    }
    store(std::move(v), remove);
}

void Parser::run(const QStringList& lines)
{
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QString t = lines[n].trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        if (t.startsWith(u'['))
            keyLine(t, int(n + 1), n + 1 == lines.size());
        else if (t.startsWith(u'"') || t.startsWith(u'@'))
            valueLine(lines, n);
        else
            problem(int(n + 1), QStringLiteral("not a key, a value or a comment; passed over"));
    }
}

} // namespace

std::optional<QString> RegValue::text() const
{
    if (type != String && type != ExpandString && type != MultiString)
        return std::nullopt;
    const QString all = fromUtf16Le(data);
    if (type != MultiString)
        return all.left(all.indexOf(QChar(0)) < 0 ? all.size() : all.indexOf(QChar(0)));
    QStringList parts = all.split(QChar(0));
    // Removes the terminators and any empty strings at the end; empty strings between others stay
    // as empty lines.
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts.join(u'\n');
}

std::optional<qint32> RegValue::integer() const
{
    if (type == Dword && data.size() == 4)
        return qFromLittleEndian<qint32>(data.constData());
    if (type == Qword && data.size() == 8) {
        const qint64 v = qFromLittleEndian<qint64>(data.constData());
        if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
            return qint32(v);
        return std::nullopt;
    }
    if (type == String || type == ExpandString) {
        bool ok = false;
        // text() always holds a value for these two types, so the dereference is valid. toInt
        // clears ok when the number exceeds 32 bits, and the result is then nothing.
        const qint32 v = text()->trimmed().toInt(&ok, 10);
        if (ok)
            return v;
    }
    return std::nullopt;
}

// The pointer refers into `values` and does not survive a change to that list.
const RegValue* RegKey::value(const QString& name) const
{
    for (const RegValue& v : values)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

const RegKey* RegExport::key(const QString& path) const
{
    // Relies on the index being in step with `keys`; code that adds or removes keys must update
    // both. The pointer returned refers into `keys`.
    const auto it = index.constFind(path.toLower());
    return it == index.cend() ? nullptr : &keys[*it];
}

RegExport parseRegExport(const QByteArray& bytes)
{
    RegExport out;
    QString text;
    // The encoding is settled before the header is compared: a byte-order mark decides first, then
    // the version 5 header in plain bytes means UTF-8, and everything else is read as CP932.
    if (bytes.startsWith("\xFF\xFE")) {
        if (bytes.size() % 2 != 0) {
            out.truncated = true;
            out.problems << QStringLiteral("the file ends inside a character");
        }
        text = fromUtf16Le(QByteArrayView(bytes).sliced(2));
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.sliced(3));
    } else if (bytes.startsWith(UnicodeHeader.toLatin1())) {
        text = QString::fromUtf8(bytes);
    } else {
        text = cp932::toUnicode(bytes);
    }
    const QStringList lines = splitLines(text);
    const QString header = lines.isEmpty() ? QString() : lines.first().trimmed();
    // The format follows from the decoded header, not from the encoding, so a REGEDIT4 file saved
    // as UTF-16 still has its hexadecimal texts converted from CP932.
    if (header == UnicodeHeader) {
        out.format = RegExport::Format::Unicode;
    } else if (header == Regedit4Header) {
        out.format = RegExport::Format::Regedit4;
    } else {
        out.problems << QStringLiteral("line 1: not a registry export (it starts neither with \"%1\" nor with \"%2\")")
                            .arg(UnicodeHeader, Regedit4Header);
        return out;
    }
    Parser(out).run(lines);
    return out;
}

} // namespace qm
