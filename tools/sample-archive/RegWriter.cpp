/*
 * Builds the text of a registry export holding Tidewire's settings and forum tree, and returns it
 * as the bytes of a .reg file. tidewireRegExport first works out the links between tree entries
 * from their parent indexes, then collects the lines, with quoted, dword and hexValue each forming
 * one value. The unicode flag has to act alike in three places: the header line, the bytes inside
 * the HelpFile value and the encoding of the whole text.
 */
#include "RegWriter.h"

#include "platform/Cp932.h"

#include <QStringList>

#include <algorithm>

namespace qm::sample {

namespace {

// Key paths in brackets keep single backslashes, so this never goes through quoted().
const QString Root = QStringLiteral("HKEY_CURRENT_USER\\Software\\Orrin\\Tidewire");

QString quoted(QString s)
{
    // Backslashes go first; otherwise those added before the quotes would be doubled as well.
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'"', QStringLiteral("\\\""));
    return u'"' + s + u'"';
}

QString dword(const QString& name, qint32 v)
{
    // The cast makes a negative number its two's complement: -1, used for "no entry", is written
    // as ffffffff.
    return quoted(name) + QStringLiteral("=dword:%1").arg(quint32(v), 8, 16, QLatin1Char('0'));
}

// `"name"=hex(N):bb,bb,...` wrapped as the registry editor wraps it: lines of at most 80
// characters, each but the last ending in ",\", the next one indented by two blanks.
QString hexValue(const QString& name, const QString& form, const QByteArray& bytes)
{
    QStringList lines;
    QString line = quoted(name) + u'=' + form + u':';
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QString token = QStringLiteral("%1").arg(quint8(bytes[i]), 2, 16, QLatin1Char('0'))
            + (i + 1 < bytes.size() ? QStringLiteral(",") : QString());
        // Leaves room for the closing backslash. For the 44 bytes of WindowPlacement the first
        // line starts with 22 characters and takes 18 bytes, the next takes 25 and the last takes
        // 1.
        if (line.size() + token.size() > 78) {
            lines << line + u'\\';
            line = QStringLiteral("  ");
        }
        line += token;
    }
    lines << line;
    return lines.join(QStringLiteral("\r\n"));
}

// Low byte first, with no byte order mark or terminator: callers add what their place needs.
QByteArray utf16(const QString& s)
{
    QByteArray out;
    for (const QChar c : s) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

} // namespace

QByteArray tidewireRegExport(const TidewireSettings& settings, bool unicode)
{
    // The links Tidewire keeps: children in entry order, chained by Prev and Next.
    const qsizetype n = settings.tree.size();
    // For parents -1, 0, 0 this gives firstChild[0] = 1, next[1] = 2 and prev[2] = 1. Entries
    // without a parent are not chained to each other. A parent index must be below n.
    QList<qint32> firstChild(n, -1), prev(n, -1), next(n, -1), last(n, -1);
    for (qsizetype i = 0; i < n; ++i) {
        const qint32 p = settings.tree[i].parent;
        if (p < 0)
            continue;
        if (last[p] < 0)
            firstChild[p] = qint32(i);
        else {
            prev[i] = last[p];
            next[last[p]] = qint32(i);
        }
        last[p] = qint32(i);
    }

    QStringList out;
    out << (unicode ? QStringLiteral("Windows Registry Editor Version 5.00") : QStringLiteral("REGEDIT4")) << QString();
    out << u'[' + Root + u']' << QString();
    out << u'[' + Root + QStringLiteral("\\Env]");
    for (const auto& [name, value] : settings.env)
        out << quoted(name) + u'=' + quoted(value);
    // Values Tidewire keeps that are neither text nor number.
    QByteArray place;
    for (int i = 0; i < 44; ++i)
        place += char(i * 37 + 11);
    out << hexValue(QStringLiteral("WindowPlacement"), QStringLiteral("hex"), place);
    const QString help = QStringLiteral("%WINDIR%\\HELP\\TIDEWIRE.HLP");
    out << hexValue(QStringLiteral("HelpFile"), QStringLiteral("hex(2)"),
                    unicode ? utf16(help) + QByteArray(2, '\0') : cp932::fromUnicode(help) + QByteArray(1, '\0'));
    out << QString();

    const QString tree = Root + u'\\' + settings.treeKey;
    out << u'[' + tree + u']' << QString();
    out << u'[' + tree + QStringLiteral("\\NIFObj]") << dword(QStringLiteral("Count"), qint32(n)) << QString();
    QList<qsizetype> order(n);
    for (qsizetype i = 0; i < n; ++i)
        order[i] = i;
    // Sections are ordered by the index as text, so 10 and 11 come before 2. Only their place in
    // the output changes; names and links keep the original indexes.
    std::sort(order.begin(), order.end(),
              [](qsizetype a, qsizetype b) { return QString::number(a) < QString::number(b); });
    for (const qsizetype i : order) {
        const RegTreeEntry& e = settings.tree[i];
        out << u'[' + tree + QStringLiteral("\\NIFObj\\NIFObj%1]").arg(i);
        out << quoted(QStringLiteral("Name")) + u'=' + quoted(e.name)
            << quoted(QStringLiteral("Go")) + u'=' + quoted(e.go)
            << quoted(QStringLiteral("LogFile")) + u'=' + quoted(e.logFile) << dword(QStringLiteral("Kind"), e.kind)
            << dword(QStringLiteral("Parent"), e.parent) << dword(QStringLiteral("FirstChild"), firstChild[i])
            << dword(QStringLiteral("Prev"), prev[i]) << dword(QStringLiteral("Next"), next[i]) << QString();
    }
    const QString text = out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (!unicode)
        return cp932::fromUnicode(text);
    // The byte order mark for little-endian UTF-16, matching the byte order of utf16().
    return QByteArray("\xFF\xFE") + utf16(text);
}

} // namespace qm::sample
