/*
 * Turns the lines of a forum's library list file into child entries of that forum. A line is
 * parsed to a number and a title, the number is put to Tidewire as a query, and an entry is
 * created only when the log path in the answer is an existing file. The entries belong to the tree
 * passed in, so pointers to them last until that tree is freed.
 */
#include "LibraryList.h"

#include "CommsLink.h"
#include "ListingContext.h"
#include "ObjectTree.h"
#include "platform/Cp932.h"
#include "platform/TextFile.h"

#include <QFileInfo>

namespace qm {

// "*  12 AB/CD Chess" loses the star and the blanks, gives 12 from the text before the first
// space, then "CD Chess" after the slash and "Chess" as the title. "12 AB/Chess" has no space
// after the slash and gives "Chess" too.
std::optional<LibraryListLine> ParseLibraryListLine(QByteArrayView line)
{
    if (line.startsWith('*'))
        line = line.sliced(1);
    qsizetype start = 0;
    // Without the unsigned cast, CP932 lead bytes could compare as negative and be skipped as
    // blanks.
    while (start < line.size() && static_cast<unsigned char>(line[start]) <= 0x20)
        ++start;
    line = line.sliced(start);

    const qsizetype space = line.indexOf(' ');
    if (space < 0)
        return std::nullopt;
    const auto number = parseDecimal(line.first(space));
    if (!number)
        return std::nullopt;

    // '/' and ' ' are never the second byte of a CP932 character, so byte searches are safe.
    const qsizetype slash = line.indexOf('/');
    if (slash < 0)
        return std::nullopt;
    QByteArrayView title = line.sliced(slash + 1);
    const qsizetype titleSpace = title.indexOf(' ');
    if (titleSpace >= 0)
        title = title.sliced(titleSpace + 1);
    return LibraryListLine{*number, title.toByteArray()};
}

QByteArray LibraryLabel(qint32 number, QByteArrayView title)
{
    QByteArray label = "LIB(" + QByteArray::number(number) + ')';
    label.append(title);
    return cp932::cut(label, decltype(InspectorObject::Name)::capacity());
}

QString ForumLogBase(const QString& logFolder, QByteArrayView forumLogFile)
{
    const QString logFile = cp932::toUnicode(forumLogFile);
    return logFolder + logFile + QLatin1Char('/') + logFile;
}

int ExpandForumObject(ObjectTree& tree, InspectorObject& forum, const QString& logFolder, const ListingContext& context,
                      const LibraryAdded& added)
{
    const QString base = ForumLogBase(logFolder, forum.LogFile.view());
    const QString listPath = base + QLatin1Char('#');
    if (!QFileInfo(listPath).isFile())
        return 0;

    TextReader reader(listPath);
    std::optional<CommsLink> link;
    InspectorObject* prev = nullptr;
    int count = 0;
    QByteArray line;
    while (reader.readLine(line)) {
        const auto library = ParseLibraryListLine(line);
        if (!library)
            continue;
        const QByteArray number = QByteArray::number(library->number);
        // Looked up at the first library line, so a list without one never contacts Tidewire;
        // later lines reuse the link.
        if (!link) {
            link = CommsLink::find();
            if (!link)
                break;
        }
        std::optional<QString> path;
        try {
            path = link->libraryLogPath(LibraryQuery(forum.Go.view(), number));
        } catch (const CommsError&) {
            // A Tidewire that stopped answering would make every further line wait out its
            // time-out; keep what was added.
            break;
        }
        if (!path || !QFileInfo(*path).isFile())
            continue;

        InspectorObject& e = tree.create();
        e.Name = LibraryLabel(library->number, library->title);
        e.Go = forum.Go.view();
        e.Kind = ObjectKind::Library;
        // The forum's common prefix is stored, not the path just reported, which serves only the
        // existence test.
        e.LogFile = cp932::fromUnicode(base);
        e.Parent = &forum;
        e.Prev = prev;
        e.LibraryNo = number;
        if (!forum.FirstChild)
            forum.FirstChild = &e;
        if (prev)
            prev->Next = &e;
        prev = &e;
        ++count;
        const bool isCurrent =
            forum.Go.view() == QByteArrayView(context.CurrentForumName) && library->number == context.CurrentLibraryNo;
        // Runs last so that the callback sees a filled entry already linked to its parent and
        // predecessor; its Next is still null.
        if (added)
            added(e, isCurrent);
    }
    return count;
}

} // namespace qm
