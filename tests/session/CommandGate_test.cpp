// No re-entry into a running command: the gate itself, and the session's messages, termination
// and error report through it.
#include "ListingFiles.h"
#include "RecordingView.h"

#include "comms/CommsMessages.h"
#include "platform/Errors.h"
#include "platform/RecordingPrompt.h"
#include "platform/WorkerPool.h"
#include "session/CommandGate.h"
#include "session/ListingSession.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Only the number is set, which is enough for receive() to know the message as an activation.
BusMessage activation()
{
    BusMessage m;
    m.number = comms::ActivateMessage;
    return m;
}

} // namespace

// With no Scope alive the work runs inside runOrDefer itself, so the count is checked without
// turning the event loop.
TEST(CommandGate, WorkRunsAtOnceWhileNoCommandRuns)
{
    CommandGate gate;
    int runs = 0;
    gate.runOrDefer(1, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(gate.busy());
}

// Scopes nest, and the end of the inner one must not release the work. Waiting work is known by
// its number: the second request under 1 is dropped in favour of the first, which also keeps its
// place, so the order is "one", "two" and "one again" never runs.
TEST(CommandGate, WorkAskedForDuringCommandsRunsOnceAfterTheLastHasEnded)
{
    CommandGate gate;
    QStringList order;
    {
        const CommandGate::Scope outer(gate);
        {
            const CommandGate::Scope inner(gate);
            gate.runOrDefer(1, [&] { order << QStringLiteral("one"); });
            gate.runOrDefer(2, [&] { order << QStringLiteral("two"); });
            gate.runOrDefer(1, [&] { order << QStringLiteral("one again"); });
        }
        // Only the inner scope has ended here. Turning the loop gives work released too early the
        // chance to show itself.
        QCoreApplication::processEvents();
        EXPECT_TRUE(order.isEmpty()) << "ran while the outer command still ran";
    }
    // Not on the stack of the command that ended: from the event loop.
    EXPECT_TRUE(order.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(order, QStringList({"one", "two"}));
}

// The end of a command only queues the work, so another command can begin before the queued run
// gets its turn. The run must then find the gate busy and leave the work waiting, neither running
// it nor losing it.
TEST(CommandGate, WorkWaitsAlsoForACommandThatStartedBeforeItsTurn)
{
    CommandGate gate;
    int runs = 0;
    {
        const CommandGate::Scope first(gate);
        gate.runOrDefer(1, [&] { ++runs; });
    }
    {
        // The queued run comes while another command waits in an event loop of its own.
        const CommandGate::Scope second(gate);
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 0);
    }
    // The end of the second scope has to queue the work anew, since its first turn has already
    // passed without running it.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

// Dropping takes the work out by its number while the command still runs, so the end of the scope
// finds nothing to queue.
TEST(CommandGate, DroppedWorkDoesNotRun)
{
    CommandGate gate;
    int runs = 0;
    {
        const CommandGate::Scope running(gate);
        gate.runOrDefer(1, [&] { ++runs; });
        EXPECT_TRUE(gate.isWaiting(1));
        gate.drop(1);
        EXPECT_FALSE(gate.isWaiting(1));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

TEST(ListingSessionMessages, AnActivationDuringACommandIsAnsweredAtOnceAndRunsOnceAfterIt)
{
    const QString path = writeListing(QStringLiteral("gate-activate.log"), {listingLine(1, "ONE.LZH"), ""});
    RecordingView view;
    RecordingPrompt prompt;
    WorkerPool workers;
    ListingSession session(workers, view, prompt);
    session.context().CurrentLogFile = path;
    session.openListing();
    QSignalSpy handled(&session, &ListingSession::activationHandled);

    // Both messages get their answer, 1, inside the command, although the work they ask for has
    // not run. As they ask for the same work, the two become one run afterwards.
    session.runCommand([&] {
        EXPECT_EQ(session.receive(activation()).result, 1);
        EXPECT_EQ(session.receive(activation()).result, 1);
        QCoreApplication::processEvents(); // as a wait for Tidewire's answer would
        EXPECT_EQ(handled.count(), 0);
        EXPECT_TRUE(session.listingOpen());
    });
    // The wait needs a signal emitted after runCommand has returned, so the activation comes from
    // the event loop and not from the end of the command itself.
    ASSERT_TRUE(handled.wait(5000));
    // One more turn of the loop, so that a second activation, if one were still queued, would be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(handled.count(), 1);
    // Without Tidewire the activation closes the listing, writing it back.
    EXPECT_FALSE(session.listingOpen());
    EXPECT_EQ(readAll(path), listingLine(1, "ONE.LZH") + "\r\n");
    EXPECT_EQ(session.receive(BusMessage{}).result, 0) << "a message the window does not know";
}

// The count is already 1 when receive() returns, without any turn of the event loop: an idle
// session does the work first and answers then.
TEST(ListingSessionMessages, AnActivationWithNoCommandRunningRunsBeforeItIsAnswered)
{
    RecordingView view;
    RecordingPrompt prompt;
    WorkerPool workers;
    ListingSession session(workers, view, prompt);
    QSignalSpy handled(&session, &ListingSession::activationHandled);
    EXPECT_EQ(session.receive(activation()).result, 1);
    EXPECT_EQ(handled.count(), 1);
    EXPECT_EQ(view.calls, QStringList({"activated"}));
}

// A termination needs two things before it is passed to the view: markStarted() must have been
// called and no command may be running. The test meets them one after the other and turns the loop
// after each, so that a termination coming too early would show in view.calls.
TEST(ListingSessionMessages, ATerminationWaitsForTheFirstShowAndTheRunningCommand)
{
    RecordingView view;
    RecordingPrompt prompt;
    WorkerPool workers;
    ListingSession session(workers, view, prompt);
    QSignalSpy handled(&session, &ListingSession::activationHandled);

    session.requestTermination();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.calls.isEmpty()) << "the first show has not taken its listing yet";

    session.runCommand([&] {
        // Marked as started inside the command, so that from here on the command alone holds the
        // termination back.
        session.markStarted();
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.calls.isEmpty()) << "a command still runs";
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(view.calls, QStringList({"terminationDue"}));

    // The program is ending: an activation is answered and dropped.
    EXPECT_EQ(session.receive(activation()).result, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled.count(), 0);
}

// The activation was asked for first, yet only the termination may run. The session is marked as
// started beforehand, so both wait for nothing but the end of the command.
TEST(ListingSessionMessages, ATerminationDropsAWaitingActivation)
{
    RecordingView view;
    RecordingPrompt prompt;
    WorkerPool workers;
    ListingSession session(workers, view, prompt);
    session.markStarted();
    QSignalSpy handled(&session, &ListingSession::activationHandled);
    session.runCommand([&] {
        session.receive(activation());
        session.requestTermination();
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(view.calls, QStringList({"terminationDue"}));
    EXPECT_EQ(handled.count(), 0);
}

// The activation is accepted while the window is still open and the window closes before its turn.
// Whether it may run is therefore settled when the command has ended, not when the message came
// in.
TEST(ListingSessionMessages, AnActivationThatWaitedForTheWindowsCloseDoesNotRun)
{
    RecordingView view;
    RecordingPrompt prompt;
    WorkerPool workers;
    ListingSession session(workers, view, prompt);
    QSignalSpy handled(&session, &ListingSession::activationHandled);
    session.runCommand([&] {
        session.receive(activation()); // a second start while the close asks its question
        session.markWindowClosed();
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(handled.count(), 0);
    EXPECT_TRUE(view.calls.isEmpty());
}

// No command runs, so an open window would handle this activation within receive(). The answer
// stays 1 all the same, but neither the signal nor a call to the view follows.
TEST(ListingSessionMessages, AClosedWindowAnswersActivationsAndRunsNone)
{
    RecordingView view;
    RecordingPrompt prompt;
    WorkerPool workers;
    ListingSession session(workers, view, prompt);
    session.markWindowClosed();
    QSignalSpy handled(&session, &ListingSession::activationHandled);
    EXPECT_EQ(session.receive(activation()).result, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled.count(), 0);
    EXPECT_TRUE(view.calls.isEmpty());
}

// runCommand catches what the command throws and shows its text in a box. This holds for the
// program's own FileError as well as for a plain standard exception, and the session takes further
// commands afterwards.
TEST(ListingSessionErrors, AnUnhandledErrorIsShownAndTheProgramGoesOn)
{
    RecordingView view;
    RecordingPrompt prompt;
    WorkerPool workers;
    ListingSession session(workers, view, prompt);
    session.runCommand([] { throw FileError(QStringLiteral("読めません")); });
    session.runCommand([] { throw std::runtime_error("plain failure"); });
    EXPECT_EQ(prompt.boxTexts(), QStringList({"読めません", "plain failure"}));
    EXPECT_EQ(prompt.boxes()[0].box, BoxKind::Error);

    // An activation arriving while the error box is open waits for the box.
    QSignalSpy handled(&session, &ListingSession::activationHandled);
    // Only sets up what happens inside the next box, which opens when the command below throws.
    // The box counts as part of that command, so the activation is still waiting in there.
    prompt.queueWhileOpen([&] {
        session.receive(activation());
        EXPECT_EQ(handled.count(), 0);
    });
    session.runCommand([] { throw FileError(QStringLiteral("三つ目")); });
    // The count is looked at first because wait() takes no notice of a signal emitted before it
    // was called and would then run into its timeout.
    ASSERT_TRUE(handled.count() == 1 || handled.wait(5000));

    // Once a termination is under way nobody is there to answer a box.
    session.requestTermination();
    // markStarted() was never called here, so the termination itself is still waiting. Having
    // asked for it is enough to keep the box away: the count stays at the three from before.
    session.runCommand([] { throw FileError(QStringLiteral("誰も見ない")); });
    EXPECT_EQ(prompt.boxes().size(), 3u);
}
