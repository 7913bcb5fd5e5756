#pragma once
// A fresh sandbox for every test: its own home, settings, window-bus, cache, data and state
// folders, pointed at through the environment (so child processes share them), and afterwards
// the environment as it was before the test. A new folder also gives each test new settings
// paths, so QSettings' per-file cache cannot carry one test's settings into the next.
#include "EnvironmentSnapshot.h"

#include <QString>
#include <gtest/gtest.h>

namespace qm::test {

class TestSandbox final : public testing::EmptyTestEventListener {
public:
    // Sandboxes are made under `root`, which outlives every test.
    explicit TestSandbox(QString root);

    // Makes the folder `name` under the root the current sandbox; false when it cannot be made.
    bool enter(const QString& name);

    void OnTestStart(const testing::TestInfo& test) override;
    void OnTestEnd(const testing::TestInfo& test) override;

private:
    QString root_;
    QString current_;
    QString outer_; // the sandbox of the process outside any test
    int serial_ = 0;
    EnvironmentSnapshot beforeTest_;
    EnvironmentSnapshot atTestStart_;
};

} // namespace qm::test
