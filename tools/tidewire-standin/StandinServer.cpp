/*
 * Answers bus messages from a manifest held in memory and lets control commands change that
 * manifest while it is served. start() writes the settings and then listens; from then on each
 * message enters through handle(), which records it, runs an armed command, moves a running walk
 * on, and then builds the answer. Since the answer comes last, changes made by the earlier steps
 * already show in it. Control commands arrive as a message of their own or from the armed list,
 * and both go through control().
 */
#include "StandinServer.h"

#include "TidewireSettings.h"

#include "comms/CommsMessages.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"

#include <QCoreApplication>

namespace qm::standin {

namespace {

// Sends issued by a control command wait this long: the peer may open a listing first.
constexpr int ControlSendTimeoutMs = 10000;

BusAnswer report(qint64 result, const QString& text)
{
    return BusAnswer{result, cp932::fromUnicode(text).left(MaxAtomText)};
}

// The longest start of `bytes` of at most MaxAtomText bytes that does not split a character.
QByteArray atomText(const QByteArray& bytes)
{
    if (bytes.size() <= MaxAtomText)
        return bytes;
    // CP932 characters are one or two bytes long, so a pair lying across the limit moves the cut
    // back by one byte.
    qsizetype cut = MaxAtomText;
    while (cut > 0 && !cp932::isCharBoundary(bytes, cut))
        --cut;
    return bytes.left(cut);
}

} // namespace

StandinServer::StandinServer(Manifest manifest, MessageRecord& record, QObject* parent)
    : QObject(parent),
      manifest_(std::move(manifest)),
      record_(record),
      endpoint_(comms::TidewireWindowClass)
{
    endpoint_.setHandler([this](const BusMessage& m) { return handle(m); });
}

bool StandinServer::start(QString* error)
{
    // Checked before the settings are written, so a second instance does not overwrite those of
    // the one already running.
    if (WindowBus::findWindow(comms::TidewireWindowClass)) {
        if (error)
            *error = QStringLiteral("another %1 is running").arg(comms::TidewireWindowClass);
        return false;
    }
    // Settings first: a peer that finds the window may read them at once.
    try {
        writeTidewireSettings(manifest_);
    } catch (const CommandError& e) {
        if (error)
            *error = e.text();
        return false;
    }
    if (!endpoint_.listen()) {
        if (error)
            *error = QStringLiteral("cannot listen as %1").arg(comms::TidewireWindowClass);
        return false;
    }
    return true;
}

void StandinServer::stop() { endpoint_.close(); }

bool StandinServer::reload(QString* error)
{
    // A source function, when set, takes precedence over the path, so a manifest without a file
    // can still be reloaded.
    if (manifest_.path.isEmpty() && !source_) {
        if (error)
            *error = QStringLiteral("no manifest file to reread");
        return false;
    }
    try {
        Manifest next = source_ ? source_() : readManifest(manifest_.path);
        // Still given the old tree key, as manifest_ is replaced only after this succeeds. If
        // reading or writing throws, the manifest being served stays as it was.
        writeTidewireSettings(next, manifest_.treeKey);
        // Changes made by control commands to the context, libraries and other values are lost
        // here; armed commands and a running walk are kept.
        manifest_ = std::move(next);
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

BusAnswer StandinServer::handle(const BusMessage& message)
{
    record_.write(message);
    // The asker waits for this answer meanwhile, as it would while Tidewire sends it a message
    // of its own.
    if (const auto it = armed_.find(message.number); it != armed_.end()) {
        // Taken off the list before it runs, because the command may itself arm or use up others
        // and so change the map; the iterator is not used after that. One command runs per
        // message, in the order they were armed, and its own result is dropped.
        const QString command = it->takeFirst();
        if (it->isEmpty())
            armed_.erase(it);
        control(command);
    }
    // Advanced before the answer, so requests that follow the notice see the next context. When
    // the walk has no further name the current context stays.
    if (message.number == comms::CloseNotice && walk_.running()) {
        if (const auto next = walk_.advance())
            showInWalk(*next);
    }
    return answer(message);
}

BusAnswer StandinServer::textAnswer(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Atoms live in 0xC000–0xFFFF: the low 16 bits of a text answer are never 0.
    const quint16 atom = nextAtom_;
    // Goes up by one per non-empty text answer and wraps from 0xFFFF to 0xC000, staying in the
    // atom range.
    nextAtom_ = nextAtom_ == 0xFFFF ? 0xC000 : quint16(nextAtom_ + 1);
    return BusAnswer{atom, atomText(cp932::fromUnicode(text))};
}

BusAnswer StandinServer::libraryLogAnswer(const std::optional<QByteArray>& query)
{
    if (!query)
        return {};
    // Compared byte for byte in CP932; a query that differs in blanks or letter case is not found.
    // A known query with an empty path gives the same answer as an unknown one.
    const auto it = manifest_.libraries.constFind(*query);
    if (it == manifest_.libraries.cend())
        return {};
    return textAnswer(it.value());
}

BusAnswer StandinServer::answer(const BusMessage& m)
{
    const Context& c = manifest_.context;
    switch (m.number) {
    case comms::TreeKey: return textAnswer(manifest_.treeKey);
    case comms::ScriptName: return textAnswer(manifest_.scriptName);
    case comms::ProcessCheck:
        switch (manifest_.processCheck.mode) {
        case ProcessCheck::Mode::Requester: return BusAnswer{m.senderPid, {}};
        case ProcessCheck::Mode::Other: {
            const qint64 self = QCoreApplication::applicationPid();
            // Adding 1 covers a requester living in this very process, so the answer differs from
            // the sender's id in either case.
            return BusAnswer{self != m.senderPid ? self : self + 1, {}};
        }
        case ProcessCheck::Mode::Fixed: return BusAnswer{manifest_.processCheck.pid, {}};
        }
        return {};
    case comms::ForumTitle: return textAnswer(c.forumTitle);
    case comms::ForumGo: return textAnswer(c.forum);
    case comms::ContextKind: return textAnswer(c.kind);
    case comms::LogFilePath: return textAnswer(c.log);
    case comms::LibraryTitle: return textAnswer(c.libraryTitle);
    case comms::LibraryNumber: return textAnswer(c.library);
    case comms::CloseNoticeWanted: return BusAnswer{c.closeNotice, {}};
    case comms::LibraryLogPath: return libraryLogAnswer(m.text);
    case comms::StandinControl: return control(m.text ? cp932::toUnicode(*m.text) : QString());
    default:
        // 1024, 1031, 1032 and anything unknown: recorded, nothing to answer.
        return {};
    }
}

BusAnswer StandinServer::control(const QString& command)
{
    // Split at the first '=', so the value may hold more of them: "on.1037=context=A" gives the
    // key "on.1037" and the value "context=A", a command in itself. The key is trimmed, the value
    // is passed on as written.
    const qsizetype eq = command.indexOf(u'=');
    const QString key = (eq < 0 ? command : command.left(eq)).trimmed();
    const QString value = eq < 0 ? QString() : command.mid(eq + 1);
    // Tells "quit" from "quit=": a command that takes no value is refused as unknown when it has a
    // '='.
    const bool hasValue = eq >= 0;

    if (key.startsWith(u"context.") && hasValue) {
        if (!manifest_.context.set(key.mid(8), value))
            return report(ControlFailed, QStringLiteral("bad context value: %1").arg(command));
        return report(ControlDone, QStringLiteral("ok"));
    }
    if (key == u"context" && hasValue) {
        const auto it = manifest_.presets.constFind(value);
        if (it == manifest_.presets.cend())
            return report(ControlFailed, QStringLiteral("no context named %1").arg(value));
        // A copy, so later "context.KEY" commands change the current context and leave the preset
        // as it was.
        manifest_.context = it.value();
        return report(ControlDone, QStringLiteral("ok"));
    }
    if (key.startsWith(u"library.") && hasValue) {
        bool ok = true;
        // A character CP932 cannot express would give a key that no query could match, so it is
        // refused.
        const QByteArray query = cp932::fromUnicode(key.mid(8), &ok);
        if (!ok || query.isEmpty())
            return report(ControlFailed, QStringLiteral("bad library query: %1").arg(key.mid(8)));
        manifest_.libraries.insert(query, value);
        return report(ControlDone, QStringLiteral("ok"));
    }
    if (key == u"processCheck" && hasValue) {
        const auto pc = ProcessCheck::parse(value);
        if (!pc)
            return report(ControlFailed, QStringLiteral("processCheck is requester, other or a number"));
        manifest_.processCheck = *pc;
        return report(ControlDone, QStringLiteral("ok"));
    }
    if (key == u"scriptName" && hasValue) {
        manifest_.scriptName = value;
        return report(ControlDone, QStringLiteral("ok"));
    }
    if ((key == u"send" || key == u"post") && hasValue)
        return deliver(value, key == u"send");
    if (key.startsWith(u"on.") && hasValue) {
        bool ok = false;
        const quint32 number = key.mid(3).toUInt(&ok);
        // The control number itself cannot be armed, since each control message would then set off
        // another command. The armed command is not checked here beyond being non-blank; a mistake
        // in it shows no error when it runs.
        if (!ok || number == comms::StandinControl || value.trimmed().isEmpty())
            return report(ControlFailed, QStringLiteral("expected on.NUMBER=COMMAND: %1").arg(command));
        armed_[number].append(value);
        return report(ControlDone, QStringLiteral("ok"));
    }
    if (key == u"browse" && hasValue)
        return startWalk(value);
    if (key == u"browse.stop" && !hasValue) {
        walk_.stop();
        return report(ControlDone, QStringLiteral("ok"));
    }
    if (key == u"reload" && !hasValue) {
        QString error;
        if (!reload(&error))
            return report(ControlFailed, error);
        return report(ControlDone, QStringLiteral("ok"));
    }
    if (key == u"quit" && !hasValue) {
        emit quitRequested();
        return report(ControlDone, QStringLiteral("ok"));
    }
    return report(ControlFailed, QStringLiteral("unknown command: %1").arg(command));
}

// "NAME|NAME|...": preset names, which hold commas themselves.
BusAnswer StandinServer::startWalk(const QString& names)
{
    QStringList walk;
    for (const QString& name : names.split(u'|')) {
        const QString trimmed = name.trimmed();
        // Every name is checked before the walk starts, so a bad one leaves the current context
        // and any running walk alone. "A||B" asks for a preset with an empty name.
        if (!manifest_.presets.contains(trimmed))
            return report(ControlFailed, QStringLiteral("no context named %1").arg(trimmed));
        walk.append(trimmed);
    }
    QString error;
    if (!walk_.start(walk, &error))
        return report(ControlFailed, error);
    // Splitting gives at least one name, so there is a first one to show.
    showInWalk(walk.first());
    return report(ControlDone, QStringLiteral("ok"));
}

void StandinServer::showInWalk(const QString& name)
{
    // Looked up afresh at each step: a preset lost in a reload during the walk gives an empty
    // context. The change to closeNotice below touches this copy, not the preset.
    manifest_.context = manifest_.presets.value(name);
    // Browsing goes on only when Quillmap says it is done with a library.
    manifest_.context.closeNotice = 1;
    // Posted: Quillmap fetches the context from us while it handles the activation. A Quillmap
    // not running yet takes the context when it starts.
    if (const auto quillmap = WindowBus::findWindow(comms::QuillmapWindowClass)) {
        BusMessage activate;
        activate.number = comms::ActivateMessage;
        WindowBus::post(*quillmap, std::move(activate));
    }
}

// "CLASS,NUMBER[,WPARAM[,LPARAM[,TEXT]]]"; the text may hold commas.
BusAnswer StandinServer::deliver(const QString& spec, bool wait)
{
    const QStringList parts = spec.split(u',');
    if (parts.size() < 2)
        return report(ControlFailed, QStringLiteral("expected CLASS,NUMBER[,WPARAM[,LPARAM[,TEXT]]]"));
    BusMessage m;
    bool ok = false;
    m.number = parts[1].trimmed().toUInt(&ok);
    // True from the start, because a parameter left out is no error. One that is present but
    // empty, as in "CLASS,5,,0", is a bad number.
    bool okW = true, okL = true;
    if (parts.size() > 2)
        m.wParam = parts[2].trimmed().toULongLong(&okW);
    if (parts.size() > 3)
        m.lParam = parts[3].trimmed().toULongLong(&okL);
    if (!ok || !okW || !okL)
        return report(ControlFailed, QStringLiteral("bad number in %1").arg(spec));
    // Rejoins what the split took apart: "CLASS,5,0,0,a,b" sends "a,b". With a trailing comma and
    // nothing after it the message carries an empty text; without that comma it carries none.
    if (parts.size() > 4)
        m.text = cp932::fromUnicode(parts.mid(4).join(u','));
    const QString windowClass = parts[0].trimmed();
    const auto target = WindowBus::findWindow(windowClass);
    if (!target)
        return report(ControlFailed, QStringLiteral("no window %1").arg(windowClass));
    // Posting reports just that the message was handed over. Sending waits for the reply, for up
    // to ControlSendTimeoutMs, and puts its result and text in the report.
    if (!wait) {
        if (!WindowBus::post(*target, std::move(m)))
            return report(ControlFailed, QStringLiteral("no window %1").arg(windowClass));
        return report(ControlDone, QStringLiteral("posted"));
    }
    const auto answer = WindowBus::send(*target, std::move(m), ControlSendTimeoutMs);
    if (!answer)
        return report(ControlFailed, QStringLiteral("no answer from %1").arg(windowClass));
    QString text = QStringLiteral("result=%1").arg(answer->result);
    if (!answer->text.isEmpty())
        text += QStringLiteral(" text=") + cp932::toUnicode(answer->text);
    return report(ControlDone, text);
}

} // namespace qm::standin
