#include "NamedMutex.h"

#include "WindowBus.h"

namespace qm {

namespace {
// Mutexes share the endpoint folder with windows; the prefix keeps the two name spaces apart.
QString endpointClass(const QString& name)
{
    return QStringLiteral("mutex.") + name;
}
} // namespace

struct NamedMutex::Impl {
    std::unique_ptr<WindowEndpoint> endpoint;
};

NamedMutex::NamedMutex() : d(std::make_unique<Impl>()) {}

NamedMutex::~NamedMutex() = default;

bool NamedMutex::exists(const QString& name)
{
    return WindowBus::endpointExists(endpointClass(name));
}

bool NamedMutex::create(const QString& name)
{
    close();
    auto endpoint = std::make_unique<WindowEndpoint>(endpointClass(name));
    if (!endpoint->listen())
        return false;
    d->endpoint = std::move(endpoint);
    return true;
}

bool NamedMutex::isHeld() const
{
    return d->endpoint != nullptr;
}

void NamedMutex::close()
{
    d->endpoint.reset();
}

} // namespace qm
