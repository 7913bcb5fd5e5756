#pragma once
// The whole process environment at one moment: what a test changed in it, and putting it back.
#include <map>
#include <string>
#include <vector>

namespace qm::test {

class EnvironmentSnapshot final {
public:
    // Reads every variable of the process environment now.
    static EnvironmentSnapshot take();

    // One line per variable that differs in `later` ("NAME: \"old\" -> unset"), sorted by name.
    std::vector<std::string> differencesTo(const EnvironmentSnapshot& later) const;

    // Makes the process environment equal to this snapshot again.
    void restore() const;

private:
    std::map<std::string, std::string> variables_;
};

} // namespace qm::test
