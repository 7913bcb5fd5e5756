#include "NamedMutex.h"

#include "EndpointSocket.h"

#include <QFile>

#include <unistd.h>

namespace qm {

namespace {
// Mutexes share the endpoint folder with windows; the prefix keeps the two name spaces apart.
QString socketOf(const QString& name)
{
    return endpointsocket::pathOf(QStringLiteral("mutex.") + name);
}
} // namespace

struct NamedMutex::Impl {
    int fd = -1;
    QString path;
};

NamedMutex::NamedMutex() : d(std::make_unique<Impl>()) {}

NamedMutex::~NamedMutex()
{
    close();
}

bool NamedMutex::exists(const QString& name)
{
    const QString path = socketOf(name);
    return !path.isEmpty() && endpointsocket::probe(path) == endpointsocket::State::Live;
}

bool NamedMutex::create(const QString& name)
{
    close();
    return endpointsocket::claim(socketOf(name), [this](const QString& path) {
        d->fd = endpointsocket::listenPlain(path);
        if (d->fd < 0)
            return false;
        d->path = path;
        return true;
    });
}

bool NamedMutex::isHeld() const
{
    return d->fd >= 0;
}

void NamedMutex::close()
{
    if (d->fd < 0)
        return;
    // Removed while still listening: nobody else can have claimed the name meanwhile.
    ::unlink(QFile::encodeName(d->path).constData());
    ::close(d->fd);
    d->fd = -1;
    d->path.clear();
}

} // namespace qm
