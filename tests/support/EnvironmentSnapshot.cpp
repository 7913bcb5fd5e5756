/*
 * Copies the process environment into a map sorted by name, compares two such copies and writes
 * one back. A comparison walks the names of both sides together, so added, removed and altered
 * variables are all reported. Restoring takes a fresh copy first and touches just the variables
 * that differ from it.
 */
#include "EnvironmentSnapshot.h"

#include <cstdlib>
#include <cstring>
#include <set>

extern char** environ;

namespace qm::test {

namespace {
// The quotes keep a variable set to nothing (`""`) apart from a missing one (`unset`).
std::string describe(const std::map<std::string, std::string>& vars, const std::string& name)
{
    const auto it = vars.find(name);
    return it == vars.end() ? std::string("unset") : '"' + it->second + '"';
}
} // namespace

EnvironmentSnapshot EnvironmentSnapshot::take()
{
    EnvironmentSnapshot s;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* eq = std::strchr(*entry, '=');
        // Splits at the first '=', so `A=b=c` gives the name `A` and the value `b=c`.
        if (eq)
            s.variables_.emplace(std::string(*entry, static_cast<std::size_t>(eq - *entry)), std::string(eq + 1));
    }
    return s;
}

std::vector<std::string> EnvironmentSnapshot::differencesTo(const EnvironmentSnapshot& later) const
{
    std::set<std::string> names;
    for (const auto& [name, value] : variables_)
        names.insert(name);
    for (const auto& [name, value] : later.variables_)
        names.insert(name);
    std::vector<std::string> lines;
    for (const std::string& name : names) {
        const std::string before = describe(variables_, name);
        const std::string after = describe(later.variables_, name);
        if (before != after)
            lines.push_back(name + ": " + before + " -> " + after);
    }
    return lines;
}

void EnvironmentSnapshot::restore() const
{
    // Both loops walk copies, because unsetenv and setenv change `environ` itself.
    const EnvironmentSnapshot now = take();
    for (const auto& [name, value] : now.variables_) {
        if (!variables_.count(name))
            ::unsetenv(name.c_str());
    }
    for (const auto& [name, value] : variables_) {
        const auto it = now.variables_.find(name);
        if (it == now.variables_.end() || it->second != value)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
}

} // namespace qm::test
