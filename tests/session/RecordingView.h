/*
 * Turns the session's calls on its view into short strings, so a test checks which calls came and
 * in what order by comparing one list. Calls that matter to such a list go through record(), which
 * appends the string and then runs onCall. A flag argument picks the string, as in "opened"
 * against "opened+showFirst". The wait calls only move a counter, and progress and record changes
 * leave no trace, so an expected list needs no entries for them.
 */
#pragma once
// The window as the listing session sees it: records every call in order and does nothing else.
#include "session/SessionView.h"

#include <QStringList>
#include <functional>

namespace qm::test {

class RecordingView final : public SessionView {
public:
    QStringList calls;
    // Back at 0 once each beginWait() has been matched by an endWait(); a positive value after an
    // operation means a wait was left open.
    int waitDepth = 0;
    // Runs at each call, after it is recorded (for example to look at the files meanwhile).
    std::function<void(const QString& call)> onCall;

    void beginWait() override { ++waitDepth; }
    void endWait() override { --waitDepth; }
    void fillDataList() override { record(QStringLiteral("fill")); }
    void emptyDataList() override { record(QStringLiteral("empty")); }
    void clearListingDisplay() override { record(QStringLiteral("clearDisplay")); }
    void listingOpened(bool showFirst) override
    {
        record(showFirst ? QStringLiteral("opened+showFirst") : QStringLiteral("opened"));
    }
    void readerStarted() override { record(QStringLiteral("readerStarted")); }
    void readerProgress(int) override {}
    void recordChanged(int) override {}
    void readerFinished() override { record(QStringLiteral("readerFinished")); }
    void activated(bool contextChanged) override
    {
        record(contextChanged ? QStringLiteral("activated+changed") : QStringLiteral("activated"));
    }
    void terminationDue() override { record(QStringLiteral("terminationDue")); }
    void clearStatusPanels() override { record(QStringLiteral("clearStatus")); }
    void closeExplanationViewer() override { record(QStringLiteral("closeViewer")); }
    void repaintDataList() override { record(QStringLiteral("repaint")); }
    void showMainWindow(bool activate) override
    {
        record(activate ? QStringLiteral("show+activate") : QStringLiteral("show"));
    }
    QFont inspectorFont() const override { return {}; }

private:
    void record(const QString& call)
    {
        calls << call;
        if (onCall)
            onCall(call);
    }
};

} // namespace qm::test
