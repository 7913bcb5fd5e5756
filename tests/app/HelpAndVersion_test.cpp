// The help window and its pages, the help command, and the version dialog.
#include "AppTestSupport.h"
#include "app/help/HelpPresenter.h"

#include "settings/ui/HelpWindow.h"
#include "settings/ui/TAboutForm.h"

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// A resource that cannot be opened gives an empty string, so a contains() check on its text fails
// instead of reading from a closed file.
QString pageText(const QString& resource)
{
    QFile f(resource);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(HelpWindow, OpensAtTheDialogsTopicsAndAtTheContents)
{
    // The topic doubles as the expected URL fragment: "SetEnv" must end at settings.html with the
    // fragment SetEnv, while the empty topic must end at index.html with no fragment.
    struct Case {
        const char* topic;
        const char* page;
        const char* heading; // text the page shows
    };
    const Case cases[] = {
        {"SetEnv", "settings.html", "環境設定ダイアログ"},
        {"SearchDialog", "search.html", "検索ダイアログ"},
        {"", "index.html", "クイルマップ ヘルプ 目次"},
    };
    TestWindow w;
    // The cases share one TestWindow, so from the second case on the request meets a help window
    // that is already open and has to move it to the new page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        w.part<HelpPresenter>("HelpPresenter").showHelp(QString::fromLatin1(c.topic));
        auto* help = w->findChild<HelpWindow*>(QStringLiteral("HelpWindow"));
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->currentPage().fileName(), QString::fromLatin1(c.page));
        EXPECT_EQ(help->currentPage().fragment(), QString::fromLatin1(c.topic));
        auto* browser = help->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->toPlainText().contains(QString::fromUtf8(c.heading)))
            << browser->toPlainText().left(200).toStdString();
    }
    // One window serves every request.
    EXPECT_EQ(w->findChildren<HelpWindow*>().size(), 1);
}

// The history is walked as index, settings by topic, back to index, forward to settings, then
// index again through the contents button. The order matters, since each check starts from the
// page the step before it left.
TEST(HelpWindow, TheHelpCommandOpensTheContentsAndItsButtonsGoBackAndForth)
{
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    w.command(Command::ShowHelp)->trigger();
    auto* help = w->findChild<HelpWindow*>(QStringLiteral("HelpWindow"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), "ｸｲﾙﾏｯﾌﾟ ﾍﾙﾌﾟ");
    EXPECT_EQ(help->currentPage(), QUrl(QStringLiteral("qrc:/help/index.html")));
    auto* back = help->findChild<QPushButton*>(QStringLiteral("BackButton"));
    auto* forward = help->findChild<QPushButton*>(QStringLiteral("ForwardButton"));
    // The contents page is the first one shown, so there is nothing to go back to yet.
    EXPECT_FALSE(back->isEnabled());
    w.part<HelpPresenter>("HelpPresenter").showHelp(QStringLiteral("SetEnv"));
    EXPECT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(help->currentPage().fileName(), "index.html");
    EXPECT_TRUE(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(help->currentPage().fileName(), "settings.html");
    QTest::mouseClick(help->findChild<QPushButton*>(QStringLiteral("ContentsButton")), Qt::LeftButton);
    EXPECT_EQ(help->currentPage().fileName(), "index.html");
}

TEST(HelpPages, EveryLinkLeadsToAPageAndAnchorThatExist)
{
    QStringList pages;
    // The iterator does not descend into subfolders. It yields full paths, and the last section is
    // kept, so ":/help/tray.html" becomes "tray.html".
    QDirIterator it(QStringLiteral(":/help"), {QStringLiteral("*.html")});
    while (it.hasNext())
        pages.append(it.next().section(u'/', -1));
    // Names the pages that must exist, because the loop below visits only what was found and would
    // pass over an absent page that nothing links to.
    for (const char* required : {"index.html", "listing.html", "viewer.html", "inspector.html", "search.html",
                                 "reservations.html", "tray.html", "organizer.html", "settings.html"})
        EXPECT_TRUE(pages.contains(QLatin1String(required))) << required;

    // Group 1 is the file and group 2 the anchor: "search.html#SearchDialog" gives both, "#top"
    // gives an empty file and "top". A web address would land in group 1 and fail the file check
    // below, so pages may link only to one another.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)(?:#([^\"]*))?\""));
    int links = 0;
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        const QString text = pageText(QStringLiteral(":/help/") + page);
        EXPECT_TRUE(text.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            // A link with no file part points into the page that holds it.
            const QString target = match.captured(1).isEmpty() ? page : match.captured(1);
            ++links;
            ASSERT_TRUE(QFile::exists(QStringLiteral(":/help/") + target)) << target.toStdString();
            const QString anchor = match.captured(2);
            if (!anchor.isEmpty()) {
                // Only an anchor written as name="..." counts; a target marked with id="..." would
                // not be found.
                EXPECT_TRUE(
                    pageText(QStringLiteral(":/help/") + target).contains(QStringLiteral("name=\"%1\"").arg(anchor)))
                    << target.toStdString() << "#" << anchor.toStdString();
            }
        }
    }
    // Guards the loop above: if the pattern matched nothing, no link would have been checked and
    // the test would still pass.
    EXPECT_GT(links, 0);
}

TEST(VersionDialog, ItsPartsSitWhereItsCreationPutsThem)
{
    TAboutForm about;
    about.setVersion(QStringLiteral("2.01"));
    EXPECT_EQ(about.windowTitle(), "ｸｲﾙﾏｯﾌﾟのﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(about.minimumSize(), about.maximumSize()) << "a fixed dialog frame";
    const auto* panel = about.findChild<QWidget*>(QStringLiteral("Panel1"));
    const auto* image = about.findChild<QWidget*>(QStringLiteral("ImagePanel"));
    const auto* title = about.findChild<QLabel*>(QStringLiteral("TitleLable"));
    const auto* label1 = about.findChild<QLabel*>(QStringLiteral("Label1"));
    const auto* version = about.findChild<QLabel*>(QStringLiteral("VersionLabel"));
    const auto* ok = about.findChild<QPushButton*>(QStringLiteral("Button1"));
    // findChild gives null for a missing name, so the pointers are checked together before the
    // first is used.
    ASSERT_TRUE(panel && image && title && label1 && version && ok);

    // A 320-wide dialog holds the 296 × 240 panel: the picture panel at ((296 − 245) / 2,
    // 240 × 15 / 40 − 95 / 2) = (25, 90 − 47).
    EXPECT_EQ(about.width(), 320);
    EXPECT_EQ(panel->geometry(), QRect(12, 8, 296, 240));
    // Integer division drops the halves: 51 / 2 gives 25 and 95 / 2 gives 47, so the top is 90 −
    // 47 = 43. The position is relative to the parent, which the next check pins to the panel.
    EXPECT_EQ(image->geometry(), QRect(25, 43, 245, 95));
    EXPECT_EQ(image->parentWidget(), panel);
    const auto* picture = about.findChild<QLabel*>(QStringLiteral("Image1"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull()) << "the product picture is compiled in";

    // x() counts from the widget's own parent, so this holds only for direct children of the
    // panel. An odd remainder rounds down, as 51 / 2 = 25 does for the picture.
    const auto centredInPanel = [&](const QWidget* w) { return w->x() == (panel->width() - w->width()) / 2; };
    EXPECT_TRUE(centredInPanel(title)) << title->x();
    EXPECT_TRUE(centredInPanel(version)) << version->x();
    for (int i = 1; i <= 3; ++i) {
        const auto* credit = about.findChild<QLabel*>(QStringLiteral("CreditLabel%1").arg(i));
        ASSERT_NE(credit, nullptr) << i;
        EXPECT_FALSE(credit->text().isEmpty());
        EXPECT_TRUE(centredInPanel(credit)) << i;
    }
    EXPECT_EQ(version->text(), "2.01");
    EXPECT_EQ(label1->text(), "Version.");
    // Measures from the first pixel right of "Version." to the version text. It is a lambda so
    // that the checks after the second setVersion read the new positions.
    const auto gap = [&] { return version->x() - (label1->x() + label1->width()); };
    EXPECT_GT(gap(), 0);
    EXPECT_LE(gap(), 8) << "just left of the version";
    EXPECT_EQ(label1->y(), version->y());
    EXPECT_EQ(title->font().bold(), true);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->x(), (about.width() - ok->width()) / 2);

    // A longer version text is centred again, and "Version." follows it.
    about.setVersion(QStringLiteral("2.01 beta 3"));
    EXPECT_TRUE(centredInPanel(version));
    EXPECT_GT(gap(), 0);
    EXPECT_LE(gap(), 8);
}

TEST(VersionDialog, TheCommandShowsVersion201ModallyAndOkClosesIt)
{
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    // The dialog is gone by the time the checks run, so the timer copies what it saw into these
    // locals.
    QString shownVersion;
    bool modal = false;
    // Queued before the command because the trigger below blocks in the dialog's own event loop;
    // the timer fires inside that loop and clicks OK, which lets the trigger return.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        modal = about->isModal();
        shownVersion = about->findChild<QLabel*>(QStringLiteral("VersionLabel"))->text();
        QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    w.command(Command::ShowVersion)->trigger();
    EXPECT_TRUE(modal);
    EXPECT_EQ(shownVersion, "2.01");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A dialog that was merely hidden and still belonged to the window would be found here.
    EXPECT_TRUE(w->findChildren<TAboutForm*>().isEmpty()) << "released after it closed";
}

TEST(HelpWindow, HelpAskedForFromAModalDialogCanBeUsedWhileTheDialogIsOpen)
{
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    QDialog dialog(w.window.get());
    // These starting values make the checks at the end fail if no help window turns up.
    QUrl afterClick;
    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&] {
        w.part<HelpPresenter>("HelpPresenter").showHelp(QStringLiteral("SetEnv"));
        HelpWindow* help = nullptr;
        // Looks through the top-level windows, whoever owns them, so that the owner can be read
        // from the one found. Hidden windows are listed too, hence the visibility test.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<HelpWindow*>(top); h && h->isVisible())
                help = h;
        if (help) {
            owner = help->parentWidget();
            // Help was opened at settings.html, so reaching index.html proves that the click got
            // through.
            QTest::mouseClick(help->findChild<QPushButton*>(QStringLiteral("ContentsButton")), Qt::LeftButton);
            afterClick = help->currentPage();
        }
        // Runs whether or not help was found; otherwise exec() would not return.
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(owner, &dialog) << "a help window of the main window would be blocked by the dialog";
    EXPECT_EQ(afterClick.fileName(), "index.html") << "the help window took no click";
}

TEST(HelpWindow, OpensWholeOverTheWindowThatAskedAndEscClosesIt)
{
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    const QRect room = w->screen()->availableGeometry();
    // A small dialog in the screen's bottom-right corner asks: the help cannot be centred on it
    // without leaving the screen, so it is pushed back on, over the dialog.
    QDialog dialog(w.window.get());
    dialog.resize(160, 100);
    // With a 1024 × 768 room at the origin, right() is 1023 and bottom() 767, so the dialog goes
    // to (823, 627) and its 160 × 100 area ends about 40 pixels short of both edges.
    dialog.move(room.right() - 200, room.bottom() - 140);
    QRect helpFrame, dialogFrame;
    bool visibleAfterEsc = true;
    QTimer::singleShot(0, [&] {
        w.part<HelpPresenter>("HelpPresenter").showHelp(QStringLiteral("SetEnv"));
        // The search starts at the dialog, so a help window owned by the main window would count
        // as missing.
        auto* help = dialog.findChild<HelpWindow*>();
        if (help) {
            // Both frames are read while the windows are still open, before Esc and accept() close
            // them.
            helpFrame = help->frameGeometry();
            dialogFrame = dialog.frameGeometry();
            // The key goes to the text browser rather than the window, so Esc has to work from
            // inside the page.
            QTest::keyClick(help->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser")), Qt::Key_Escape);
            visibleAfterEsc = help->isVisible();
        }
        dialog.accept();
    });
    dialog.exec();
    ASSERT_FALSE(helpFrame.isEmpty()) << "no help window";
    EXPECT_TRUE(room.contains(helpFrame))
        << helpFrame.x() << "," << helpFrame.y() << " " << helpFrame.width() << "x" << helpFrame.height();
    EXPECT_TRUE(helpFrame.contains(dialogFrame.center()));
    EXPECT_FALSE(visibleAfterEsc);
}
