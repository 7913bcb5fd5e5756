#pragma once
// Plays Tidewire's main window: writes its settings, listens as TTidewireMain, answers every
// CommsLink message from the manifest and takes control commands that change what it serves.
#include "AutoBrowseWalk.h"
#include "Manifest.h"
#include "MessageRecord.h"

#include "platform/WindowBus.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <functional>

namespace qm::standin {

// Results of a control message: the answer text says what happened.
inline constexpr qint64 ControlDone = 1;
inline constexpr qint64 ControlFailed = 2;

class StandinServer final : public QObject {
    Q_OBJECT
public:
    StandinServer(Manifest manifest, MessageRecord& record, QObject* parent = nullptr);

    // Writes the settings and starts listening; false (with *error) when another live
    // TTidewireMain exists.
    bool start(QString* error);
    // Closes the endpoint; the settings stay, as Tidewire leaves them.
    void stop();
    // Rereads the manifest file (or builds the manifest again with the source given) and
    // rewrites the settings; on failure everything stays.
    bool reload(QString* error);
    // Where reload takes the manifest from instead of its file: a folder scanned again.
    void setSource(std::function<Manifest()> source) { source_ = std::move(source); }

    // The answer to one received message (recorded first); a command armed for its number
    // runs before it is answered.
    BusAnswer handle(const BusMessage& message);
    // Applies one control command "key=value" (or a bare word); the answer's text reports.
    BusAnswer control(const QString& command);

    const Manifest& manifest() const { return manifest_; }
    const AutoBrowseWalk& walk() const { return walk_; }

signals:
    // A control command asked the stand-in to end.
    void quitRequested();

private:
    BusAnswer answer(const BusMessage& message);
    BusAnswer textAnswer(const QString& text);
    BusAnswer libraryLogAnswer(const std::optional<QByteArray>& query);
    BusAnswer deliver(const QString& spec, bool wait);
    BusAnswer startWalk(const QString& names);
    // Makes the preset `name` the current context of the walk and tells Quillmap.
    void showInWalk(const QString& name);

    Manifest manifest_;
    MessageRecord& record_;
    WindowEndpoint endpoint_;
    quint16 nextAtom_ = 0xC000;
    // Control commands armed by "on.NUMBER=COMMAND", each for the next message of its number.
    QMap<quint32, QStringList> armed_;
    AutoBrowseWalk walk_;
    std::function<Manifest()> source_;
};

} // namespace qm::standin
