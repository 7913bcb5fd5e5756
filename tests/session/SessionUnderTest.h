#pragma once
// A listing session with a recording view and prompt, and the open that the first show makes.
#include "RecordingView.h"

#include "platform/RecordingPrompt.h"
#include "platform/WorkerPool.h"
#include "session/ListingSession.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace qm::test {

struct SessionUnderTest {
    RecordingView view;
    RecordingPrompt prompt;
    WorkerPool workers;
    ListingSession session{workers, view, prompt};

    // Opens the listing at `path` of the given library as the first show would, and forgets the
    // calls it made.
    void open(const QString& path, const QByteArray& forum = {}, qint32 library = 0)
    {
        ListingContext& context = session.context();
        context.CurrentLogFile = path;
        context.CurrentForumName = forum;
        context.CurrentLibraryNo = library;
        session.openListing();
        ASSERT_TRUE(session.listingOpen());
        view.calls.clear();
    }
};

} // namespace qm::test
