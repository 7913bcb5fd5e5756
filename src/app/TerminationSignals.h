#pragma once
// SIGTERM and SIGHUP (logout) turned into a Qt signal on the user-interface thread, so that the
// window closes through its normal close path and the listing is written back. The handler only
// writes one byte to a pipe; the rest runs in the event loop.
#include <QObject>

class QSocketNotifier;

namespace qm {

class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one instance per process.
    explicit TerminationSignals(QObject* parent = nullptr);
    // Restores the default handlers.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or the handlers could not be set up.
    bool isActive() const { return notifier_ != nullptr; }

signals:
    // A termination signal arrived (`number` is the signal).
    void terminationRequested(int number);

private:
    void readPipe();
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace qm
