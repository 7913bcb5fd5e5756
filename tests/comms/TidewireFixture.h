#pragma once
// Test helpers for the Tidewire side: a small in-process Tidewire window, a recording
// ListingHost, and the object tree written into Tidewire's settings; tidewire-standin as a
// real process comes from StandinProcess.h.
#include "comms/CommsMessages.h"
#include "comms/ListingHost.h"
#include "platform/Cp932.h"
#include "platform/RecordingPrompt.h"
#include "platform/Registry.h"
#include "platform/WindowBus.h"

#include "support/StandinProcess.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <functional>
#include <vector>

namespace qm::test {

// A Tidewire window in this process: answers from tables, records what it receives.
class FakeTidewire final {
public:
    FakeTidewire() : endpoint_(comms::TidewireWindowClass)
    {
        endpoint_.setHandler([this](const BusMessage& m) { return answer(m); });
    }
    bool listen() { return endpoint_.listen(); }
    void close() { endpoint_.close(); }
    WindowHandle handle() const { return endpoint_.handle(); }

    // A text answer (empty text answers 0).
    void setText(quint32 number, const QByteArray& text) { texts_[number] = text; }
    // A numeric answer.
    void setNumber(quint32 number, qint64 value) { numbers_[number] = value; }
    // The log path 1045 answers for a "GO,number" query; queries not set answer 0.
    void setLibrary(const QByteArray& query, const QString& path) { libraries_[query] = path; }
    // Called after a message is recorded (for example to close the window mid-expansion).
    std::function<void(const BusMessage&)> onMessage;

    const std::vector<BusMessage>& received() const { return received_; }
    QList<quint32> numbers() const
    {
        QList<quint32> list;
        for (const auto& m : received_)
            list.append(m.number);
        return list;
    }
    QList<QByteArray> queries() const
    {
        QList<QByteArray> list;
        for (const auto& m : received_)
            if (m.number == comms::LibraryLogPath)
                list.append(m.text.value_or(QByteArray()));
        return list;
    }

private:
    BusAnswer answer(const BusMessage& m)
    {
        received_.push_back(m);
        if (onMessage)
            onMessage(m);
        if (m.number == comms::LibraryLogPath) {
            const auto it = libraries_.constFind(m.text.value_or(QByteArray()));
            if (it == libraries_.cend() || it->isEmpty())
                return {};
            return BusAnswer{0xC001, cp932::fromUnicode(*it)};
        }
        if (m.number == comms::ProcessCheck && !numbers_.contains(m.number))
            return BusAnswer{m.senderPid, {}};
        if (numbers_.contains(m.number))
            return BusAnswer{numbers_.value(m.number), {}};
        const QByteArray text = texts_.value(m.number);
        return text.isEmpty() ? BusAnswer{} : BusAnswer{0xC000, text};
    }

    WindowEndpoint endpoint_;
    QMap<quint32, QByteArray> texts_;
    QMap<quint32, qint64> numbers_;
    QMap<QByteArray, QString> libraries_;
    std::vector<BusMessage> received_;
};

// The main window as the listing switches see it: records every call in order.
class RecordingHost final : public ListingHost {
public:
    ListingContext context;
    RecordingPrompt prompts;
    QString folder;
    QFont font;
    bool reader = false;
    bool open = false;
    QStringList calls;

    ListingContext& listingContext() override { return context; }
    Prompt& prompt() override { return prompts; }
    QString logFolder() const override { return folder; }
    QFont inspectorFont() const override { return font; }
    bool readerRunning() const override { return reader; }
    bool listingOpen() const override { return open; }
    void closeListing() override
    {
        calls << QStringLiteral("close");
        open = false;
    }
    void clearStatusPanels() override { calls << QStringLiteral("clearStatus"); }
    void closeExplanationViewer() override { calls << QStringLiteral("closeViewer"); }
    void openListing() override
    {
        calls << QStringLiteral("open ") + context.CurrentLogFile;
        open = true;
    }
    void repaintDataList() override { calls << QStringLiteral("repaint"); }
    void reportError(const QString& text) override { calls << QStringLiteral("error ") + text; }
    void showMainWindow(bool activate) override
    {
        calls << (activate ? QStringLiteral("show+activate") : QStringLiteral("show"));
    }
};

// One entry of a tree written into Tidewire's settings; links are entry numbers, -1 none.
struct TreeRow {
    QByteArray name = {};
    QByteArray go = {};
    qint32 kind = 0;
    QByteArray logFile = {};
    qint32 parent = -1;
    qint32 firstChild = -1;
    qint32 prev = -1;
    qint32 next = -1;
};

// Writes `rows` under Tidewire's key `treeKey` ("Count" = rows' size unless given), in one
// rewrite of the store.
inline void writeTree(const QString& treeKey, const std::vector<TreeRow>& rows, std::optional<qint32> count = {})
{
    Registry(comms::TidewireProduct).edit([&](Registry::Editor& reg) {
        const QString base = treeKey + QStringLiteral("/NIFObj");
        reg.createKey(base);
        reg.writeInteger(base, QStringLiteral("Count"), count.value_or(qint32(rows.size())));
        for (size_t i = 0; i < rows.size(); ++i) {
            const QString key = base + QStringLiteral("/NIFObj") + QString::number(i);
            const TreeRow& r = rows[i];
            reg.writeBytes(key, QStringLiteral("Name"), r.name);
            reg.writeBytes(key, QStringLiteral("Go"), r.go);
            reg.writeBytes(key, QStringLiteral("LogFile"), r.logFile);
            reg.writeInteger(key, QStringLiteral("Kind"), r.kind);
            reg.writeInteger(key, QStringLiteral("Parent"), r.parent);
            reg.writeInteger(key, QStringLiteral("FirstChild"), r.firstChild);
            reg.writeInteger(key, QStringLiteral("Prev"), r.prev);
            reg.writeInteger(key, QStringLiteral("Next"), r.next);
        }
    });
}

} // namespace qm::test
