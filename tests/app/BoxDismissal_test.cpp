// A termination while a box is open: the box, the boxes its answer brings up and every box of
// the close take their Esc answers, so the command ends and the window closes.
#include "AppTestSupport.h"

#include "app/BoxDismissal.h"
#include "platform/ui/QtPrompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Closes any box left open after `ms`, so that a box nobody dismisses fails the test instead
// of holding it for ever.
struct Watchdog {
    bool fired = false;
    QTimer timer;
    explicit Watchdog(int ms)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            fired = true;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible())
                    d->done(QDialog::Rejected);
            timer.start(100); // and any box after it
        });
        timer.start(ms);
    }
};

} // namespace

TEST(BoxDismissal, TheReservationQuestionAndTheWarningAfterItGiveWayToATermination)
{
    const QString upload = sandboxDir() + QStringLiteral("/upload/");
    const QString download = sandboxDir() + QStringLiteral("/download/");
    ASSERT_TRUE(QDir().mkpath(upload) && QDir().mkpath(download));
    Registry tidewire(QStringLiteral("Tidewire"));
    tidewire.writeString(QStringLiteral("Env"), QStringLiteral("UploadFolder"), upload);
    tidewire.writeString(QStringLiteral("Env"), QStringLiteral("DownloadFolder"), download);
    tidewire.writeString(QStringLiteral("Env"), QStringLiteral("PAD"), QStringLiteral("QMAP.PAD"));
    writeSandboxFile(QStringLiteral("download/ONE.LZH "), "taken");
    const QString listing = writeListing(QStringLiteral("logs/pad.log"), {listingLine(1, "ONE.LZH first", 1024)});

    QtPrompt prompt;
    RecordingShell shell;
    WorkerPool workers;
    auto window = std::make_unique<TQmapMain>(
        AppServices{prompt, shell, workers, QStringLiteral("/opt/quillmap/bin/quillmap"), {listing}});
    prompt.setParent(window.get());
    QSignalSpy settled(window.get(), &TQmapMain::firstShowFinished);
    window->show();
    ASSERT_TRUE(settled.wait(10000));
    ListingSession& session = window->session();
    session.context().CurrentForumName = "FSAMPLE";
    ASSERT_EQ((*window->findChild<FileTray*>(QStringLiteral("FileTray"))).rowCount(), 1);

    BoxDismissal dismissal;
    QString asked;
    QTimer::singleShot(0, [&] {
        // The question "… が存在します。削除しますか？" is open when the signal comes.
        if (!waitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 10000))
            return;
        asked = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->text();
        dismissal.engage();
        window->terminate();
    });
    QSignalSpy done(window.get(), &TQmapMain::terminationDone);
    Watchdog watchdog(15000);
    window->commands()[Command::ReserveDownload]->trigger();
    EXPECT_EQ(asked, QStringLiteral("ONE.LZH  が存在します。削除しますか？"));
    EXPECT_FALSE(watchdog.fired) << "a box after the question held the command";
    EXPECT_FALSE((*window->findChild<FileTray*>(QStringLiteral("FileTray"))).trayModel().recordAt(0)->reservation);
    EXPECT_EQ(readAll(download + QStringLiteral("ONE.LZH ")), QByteArray("taken")) << "Esc deletes nothing";

    // The close follows once the command has ended; a box it would show does not wait either.
    ASSERT_TRUE(done.count() > 0 || done.wait(10000));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(prompt.message(BoxKind::Warning, QStringLiteral("あとの箱"), BoxButtons::OkCancel), BoxAnswer::Cancel);
    EXPECT_FALSE(watchdog.fired);
}
