#pragma once
// One end of a local stream connection of the window bus, served by the event loop of the
// thread that owns it: the part of QLocalSocket the bus uses, on a plain Unix socket. Qt
// Network, with the Kerberos and proxy libraries it loads, costs every start of the program
// some milliseconds, and the bus needs nothing else of it.
//
// Reading stops while the bytes read and not taken reach the read-buffer size (when one is
// set), so a peer that sends faster than it is served is held back by the system's buffer.
// Writing never blocks: what the system does not take at once waits here and goes out as the
// socket takes it. Signals come from the event loop (connected and errorOccurred also from
// connectToServer itself); none comes from abort().
#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace qm {

class BusSocket final : public QObject {
    Q_OBJECT
public:
    enum State { UnconnectedState, ConnectingState, ConnectedState };

    explicit BusSocket(QObject* parent = nullptr);
    ~BusSocket() override;
    BusSocket(const BusSocket&) = delete;
    BusSocket& operator=(const BusSocket&) = delete;

    // Connects to the socket file at `path`; a listener whose backlog is full is tried again
    // until it takes the connection or abort() ends the attempt. connected or errorOccurred
    // follows.
    void connectToServer(const QString& path);
    // Takes over a connected, non-blocking descriptor (from accept); false when it is none.
    bool setSocketDescriptor(int fd);

    State state() const { return state_; }
    int socketDescriptor() const { return fd_; }

    // 0: no limit.
    void setReadBufferSize(qint64 size);
    qint64 bytesAvailable() const { return readBuffer_.size(); }
    QByteArray read(qint64 maxSize);
    QByteArray readAll();

    // Queues `bytes` and sends what the system takes now; false when not connected.
    bool write(const QByteArray& bytes);
    // Sends what the system takes now of what waits.
    void flush();
    qint64 bytesToWrite() const { return writeBuffer_.size() - written_; }

    // Closes at once; what waits to be written is dropped.
    void abort();

signals:
    void connected();
    void readyRead();
    void bytesWritten(qint64 bytes);
    void disconnected();
    void errorOccurred();

private:
    void tryConnect();
    void adopt(int fd);
    void readMore();
    void sendWaiting(bool fromNotifier);
    void fail(); // the connection broke: closed, then disconnected (or errorOccurred before it was up)
    void closeDescriptor();

    State state_ = UnconnectedState;
    int fd_ = -1;
    QString path_;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QTimer* retry_ = nullptr;
    QByteArray readBuffer_;
    QByteArray writeBuffer_;
    qsizetype written_ = 0; // of writeBuffer_, already sent
    qint64 readLimit_ = 0;
};

} // namespace qm
