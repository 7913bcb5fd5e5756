/*
 * Builds manifest text as a list of lines, section by section, then joins them with LF and encodes
 * the result as UTF-8. The current context and the presets go through one helper, so both carry
 * the same keys. Tree entries are written in list order, because an entry's place in the list is
 * its number. A key or section name changed here has to change in the parser too.
 */
#include "ManifestText.h"

#include "platform/Cp932.h"

#include <QStringList>

namespace qm::standin {

namespace {

// Values with blanks at either end, or starting with a quote, are written in quotes.
QString value(const QString& v)
{
    // Inner quotes are not escaped: a leading-quote value such as "x" comes out as ""x"", and one
    // with a leading blank gains just the outer pair.
    if (v != v.trimmed() || v.startsWith(u'"'))
        return u'"' + v + u'"';
    return v;
}

void contextLines(QStringList& out, const Context& c)
{
    out << QStringLiteral("kind=") + value(c.kind) << QStringLiteral("forumTitle=") + value(c.forumTitle)
        << QStringLiteral("forum=") + value(c.forum) << QStringLiteral("log=") + value(c.log)
        << QStringLiteral("libraryTitle=") + value(c.libraryTitle) << QStringLiteral("library=") + value(c.library)
        << QStringLiteral("closeNotice=%1").arg(c.closeNotice);
}

} // namespace

QByteArray manifestText(const Manifest& m, const QString& heading)
{
    QStringList out;
    if (!heading.isEmpty())
        for (const QString& line : heading.split(u'\n'))
            out << QStringLiteral("# ") + line;
    out << QStringLiteral("[folders]");
    // A name missing from the map gets no line, so it stays missing after a round trip; a name
    // with an empty value is written as "NAME=".
    for (const QString& name : Manifest::folderNames())
        if (const auto it = m.folders.constFind(name); it != m.folders.cend())
            out << name + u'=' + value(*it);

    out << QString() << QStringLiteral("[tidewire]") << QStringLiteral("treeKey=") + value(m.treeKey)
        << QStringLiteral("scriptName=") + value(m.scriptName);
    switch (m.processCheck.mode) {
    case ProcessCheck::Mode::Requester: out << QStringLiteral("processCheck=requester"); break;
    case ProcessCheck::Mode::Other: out << QStringLiteral("processCheck=other"); break;
    case ProcessCheck::Mode::Fixed: out << QStringLiteral("processCheck=%1").arg(m.processCheck.pid); break;
    }

    out << QString() << QStringLiteral("[context]");
    contextLines(out, m.context);
    for (auto it = m.presets.cbegin(); it != m.presets.cend(); ++it) {
        out << QString() << QStringLiteral("[context %1]").arg(it.key());
        contextLines(out, it.value());
    }

    if (m.countOverride)
        out << QString() << QStringLiteral("[tree]") << QStringLiteral("count=%1").arg(*m.countOverride);
    for (const TreeEntry& e : m.tree) {
        out << QString() << QStringLiteral("[entry %1]").arg(e.id) << QStringLiteral("kind=%1").arg(e.kind)
            << QStringLiteral("name=") + value(e.name) << QStringLiteral("go=") + value(e.go)
            << QStringLiteral("logfile=") + value(e.logFile) << QStringLiteral("parent=") + e.parentId;
        // Overrides are written when set, even when the value is -1: an absent line means the link
        // is computed, while -1 forces "none".
        const auto raw = [&](const char* key, const std::optional<qint32>& v) {
            if (v)
                out << QLatin1String(key) + QStringLiteral("=%1").arg(*v);
        };
        raw("link.parent", e.rawParent);
        raw("link.firstChild", e.rawFirstChild);
        raw("link.prev", e.rawPrev);
        raw("link.next", e.rawNext);
    }

    out << QString() << QStringLiteral("[libraries]");
    for (auto it = m.libraries.cbegin(); it != m.libraries.cend(); ++it)
        out << cp932::toUnicode(it.key()) + u'=' + value(it.value());
    return (out.join(u'\n') + u'\n').toUtf8();
}

} // namespace qm::standin
