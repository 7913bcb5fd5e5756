#include "NamedMutex.h"

#include "EndpointSocket.h"

#include <unistd.h>

namespace qm {

namespace {
// A mutex is only probed, never accepted from: probes that linger fill the backlog, and a full
// backlog still reads as held.
constexpr int Backlog = 16;

// Mutexes share the endpoint folder with windows; the prefix keeps the two name spaces apart.
QString socketOf(const QString& name) { return endpointsocket::pathOf(QStringLiteral("mutex.") + name); }
} // namespace

struct NamedMutex::Impl {
    int fd = -1;
    QString path;
    endpointsocket::FileId file;
};

NamedMutex::NamedMutex() : d(std::make_unique<Impl>()) {}

NamedMutex::~NamedMutex() { close(); }

bool NamedMutex::exists(const QString& name)
{
    const QString path = socketOf(name);
    return !path.isEmpty() && endpointsocket::probe(path) == endpointsocket::State::Live;
}

bool NamedMutex::create(const QString& name)
{
    close();
    return endpointsocket::claim(socketOf(name), [this](const QString& path) {
        const int fd = endpointsocket::listenAt(path, Backlog);
        const auto file = fd >= 0 ? endpointsocket::fileIdOf(path) : std::nullopt;
        if (!file) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        d->fd = fd;
        d->path = path;
        d->file = *file;
        return true;
    });
}

bool NamedMutex::isHeld() const { return d->fd >= 0; }

void NamedMutex::close()
{
    if (d->fd < 0)
        return;
    // Removed while still listening: nobody else can have claimed the name meanwhile, but
    // someone may have deleted our file, and then the one there now is not ours.
    endpointsocket::removeIfSame(d->path, d->file);
    ::close(d->fd);
    d->fd = -1;
    d->path.clear();
}

} // namespace qm
