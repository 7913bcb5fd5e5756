#pragma once
// Sets or unsets one environment variable for a scope and puts back what was there before,
// so a test leaves the process environment as it found it even when an assertion returns early.
#include <QByteArray>

#include <cstdlib>
#include <optional>
#include <string>

namespace qm::test {

class ScopedEnv final {
public:
    // Sets `name` to `value`, or unsets it when `value` is empty-optional (std::nullopt).
    ScopedEnv(const char* name, const std::optional<QByteArray>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            previous_ = std::string(old);
        apply(value ? std::optional<std::string>(value->toStdString()) : std::nullopt);
    }
    ~ScopedEnv() { apply(previous_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void apply(const std::optional<std::string>& value) const
    {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

    std::string name_;
    std::optional<std::string> previous_;
};

} // namespace qm::test
