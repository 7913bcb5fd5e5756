/*
 * Checks the dialogs a prompt shows and what it answers for them. The message boxes are first
 * built without being shown, to look at their icon, captions, title and default button. The
 * prompt's own calls block in a modal loop until the dialog closes, so each test arms
 * whenModalShows beforehand, and the action it plans then clicks, types, accepts or rejects from
 * inside that loop. A cancelled input, colour, font or file dialog comes back as nullopt, while a
 * message box answers with a button or an index.
 */
#include "platform/ui/QtPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/TestEnv.h"

#include <functional>

using namespace qm;

namespace {
// Runs `act` on the modal dialog once it shows (polling the event loop the dialog runs).
void whenModalShows(std::function<void(QWidget*)> act)
{
    // The timer has no parent and outlives this function, holding its own copy of the action. It
    // releases itself once it has found a dialog.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped before the action runs: an action may process events itself, as choosing a
            // file does, and the timer would otherwise fire again and start the action a second
            // time.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// Chooses `path` in a file dialog as a user does, and accepts. The dialog is first let take the
// keys: QFileDialog::selectFile leaves the name field alone once that field has the focus, so
// choosing before or after the window's activation came in gave different answers.
void chooseInFileDialog(QFileDialog* dialog, const QString& path)
{
    // A failed step must not leave the modal dialog waiting for ever.
    struct CloseAnyway {
        // The destructor runs on every way out, including the early return a failed ASSERT makes.
        // After a successful accept the dialog is no longer visible, so nothing is rejected then.
        QDialog* dialog;
        ~CloseAnyway()
        {
            if (dialog->isVisible())
                dialog->reject();
        }
    } closeAnyway{dialog};
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    // This is the object name Qt's own widget dialog gives its name field; a native system dialog
    // has no such child.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(path);
    // Its file-system model fills in from a thread of its own meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->selectedFiles() == QStringList{path}; }, 10000))
        << dialog->selectedFiles().join(u',').toStdString();
    // QFileDialog makes accept protected, while QDialog has it public. The call is virtual, so the
    // file dialog's own checks still run.
    static_cast<QDialog*>(dialog)->accept();
}

QStringList buttonTexts(const QMessageBox& box)
{
    QStringList out;
    for (auto* b : box.buttons())
        out << b->text();
    // Only which captions are there is compared, since the order of standard buttons depends on
    // the platform's layout. Callers have to sort what they expect as well.
    out.sort();
    return out;
}
} // namespace

TEST(QtPrompt, BoxesCarryTheKindsIconAndJapaneseButtons)
{
    struct Row {
        BoxKind kind;
        BoxButtons buttons;
        QMessageBox::Icon icon;
        QStringList texts;
        QString title;
    };
    const Row rows[] = {
        {BoxKind::Information, BoxButtons::Ok, QMessageBox::Information, {"OK"}, "情報"},
        {BoxKind::Warning, BoxButtons::OkCancel, QMessageBox::Warning, {"OK", "ｷｬﾝｾﾙ"}, "警告"},
        {BoxKind::Error, BoxButtons::Ok, QMessageBox::Critical, {"OK"}, "ｴﾗｰ"},
        {BoxKind::Confirmation, BoxButtons::YesNo, QMessageBox::Question, {"いいえ(&N)", "はい(&Y)"}, "確認"},
        {BoxKind::Confirmation,
         BoxButtons::YesNoCancel,
         QMessageBox::Question,
         {"いいえ(&N)", "はい(&Y)", "ｷｬﾝｾﾙ"},
         "確認"},
    };
    for (const auto& row : rows) {
        std::unique_ptr<QMessageBox> box(QtPrompt::makeBox(nullptr, row.kind, QStringLiteral("本文"), row.buttons));
        EXPECT_EQ(box->icon(), row.icon);
        QStringList expected = row.texts;
        expected.sort();
        EXPECT_EQ(buttonTexts(*box), expected);
        EXPECT_EQ(box->windowTitle(), row.title);
        EXPECT_EQ(box->text(), QStringLiteral("本文"));
    }
    // A title passed in replaces the one that goes with the kind.
    std::unique_ptr<QMessageBox> titled(
        QtPrompt::makeBox(nullptr, BoxKind::Error, QStringLiteral("x"), BoxButtons::Ok, QStringLiteral("Quillmap")));
    EXPECT_EQ(titled->windowTitle(), QStringLiteral("Quillmap"));
}

TEST(QtPrompt, TheDefaultButtonIsTheOneAskedForElseTheFirst)
{
    struct Row {
        BoxButtons buttons;
        std::optional<BoxAnswer> requested;
        QMessageBox::StandardButton expected;
    };
    // With no request the first button of the set is taken, here Yes. A request for a button the
    // box lacks is ignored: No on a box with only OK leaves OK as the default.
    const Row rows[] = {
        {BoxButtons::YesNoCancel, {}, QMessageBox::Yes},
        {BoxButtons::YesNoCancel, BoxAnswer::No, QMessageBox::No},
        {BoxButtons::OkCancel, BoxAnswer::Cancel, QMessageBox::Cancel},
        {BoxButtons::Ok, BoxAnswer::No, QMessageBox::Ok},
    };
    for (const auto& row : rows) {
        std::unique_ptr<QMessageBox> box(
            QtPrompt::makeBox(nullptr, BoxKind::Warning, QStringLiteral("本文"), row.buttons, {}, row.requested));
        // Without this check, a box with neither the button nor a default would compare null with
        // null and pass.
        ASSERT_NE(box->button(row.expected), nullptr);
        EXPECT_EQ(box->defaultButton(), box->button(row.expected));
    }
}

TEST(QtPrompt, MessageAnswersTheClickedButton)
{
    QWidget parent;
    QtPrompt prompt(&parent);
    // Armed before the call below, which does not return until the box has been answered.
    whenModalShows([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(prompt.message(BoxKind::Confirmation, QStringLiteral("q"), BoxButtons::YesNoCancel), BoxAnswer::No);
}

TEST(QtPrompt, EscapeAnswersCancelOrNoOrOk)
{
    struct Row {
        BoxButtons buttons;
        BoxAnswer expected;
    };
    // Cancel wins where the box has one, even beside No. Without it Escape means No, and a box
    // with OK alone answers Ok, so closing a box by key always yields one of its own buttons.
    const Row rows[] = {{BoxButtons::OkCancel, BoxAnswer::Cancel},
                        {BoxButtons::YesNo, BoxAnswer::No},
                        {BoxButtons::Ok, BoxAnswer::Ok},
                        {BoxButtons::YesNoCancel, BoxAnswer::Cancel}};
    QtPrompt prompt;
    for (const auto& row : rows) {
        whenModalShows([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        EXPECT_EQ(prompt.message(BoxKind::Warning, QStringLiteral("q"), row.buttons), row.expected);
    }
}

TEST(QtPrompt, MessageBoxIsModalToTheParent)
{
    QWidget parent;
    QtPrompt prompt(&parent);
    // Filled in while the box is open and read after message has returned, when the box itself may
    // be gone; only the pointer value is compared.
    QWidget* seenParent = nullptr;
    whenModalShows([&](QWidget* w) {
        seenParent = w->parentWidget();
        qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(prompt.message(BoxKind::Information, QStringLiteral("i"), BoxButtons::Ok), BoxAnswer::Ok);
    EXPECT_EQ(seenParent, &parent);
}

TEST(QtPrompt, InputTextReturnsTheTextOrNothingOnCancel)
{
    QtPrompt prompt;
    whenModalShows([](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->labelText(), QStringLiteral("ファイル名"));
        EXPECT_EQ(dialog->textValue(), QStringLiteral("old"));
        dialog->setTextValue(QStringLiteral("NEW.LZH"));
        // Accepting returns the text set just above rather than the "old" the dialog opened with.
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(prompt.inputText(QStringLiteral("ファイル名の入力"), QStringLiteral("ファイル名"), QStringLiteral("old")),
              QStringLiteral("NEW.LZH"));
    whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // Cancelling gives nullopt and not the initial "x", so a caller can tell a cancel from a text
    // left as it was.
    EXPECT_EQ(prompt.inputText({}, {}, QStringLiteral("x")), std::nullopt);
}

TEST(QtPrompt, DialogsCancelledGiveNothing)
{
    QtPrompt prompt;
    whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(prompt.chooseColor(Qt::red), std::nullopt);
    whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(prompt.chooseFont(QFont()), std::nullopt);
    // Accepting without touching anything returns the starting colour, so nullopt stands for a
    // cancel and not for "unchanged".
    whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
    EXPECT_EQ(prompt.chooseColor(Qt::red), QColor(Qt::red));
}

TEST(QtPrompt, BrowseFolderReturnsTheChosenFolder)
{
    const QString start = qm::test::sandboxDir();
    const QString chosen = start + QStringLiteral("/ダウンロード");
    // The folder has to exist before the dialog can choose it. mkpath also succeeds when it is
    // already there.
    ASSERT_TRUE(QDir().mkpath(chosen));
    QtPrompt prompt;
    whenModalShows([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("フォルダの参照"));
        // Both sides go through absolutePath, so the comparison is between paths in the same form.
        EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(start).absolutePath());
        chooseInFileDialog(dialog, chosen);
    });
    EXPECT_EQ(prompt.browseFolder(QStringLiteral("フォルダの参照"), start), chosen);
    whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(prompt.browseFolder({}, start), std::nullopt);
}

TEST(QtPrompt, ChoiceBoxesKeepTheCaptionsInOrderAndAnswerTheirIndex)
{
    const QStringList captions{QStringLiteral("別の場所に保存(&S)"), QStringLiteral("保存せずに終了(&Q)"),
                               QStringLiteral("ｷｬﾝｾﾙ")};
    // The last argument is the index that Escape answers, here the third caption.
    std::unique_ptr<QMessageBox> box(
        QtPrompt::makeChoiceBox(nullptr, BoxKind::Error, QStringLiteral("本文"), captions, 2));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("ｴﾗｰ"));
    QStringList shown;
    for (auto* b : box->buttons())
        shown << b->text();
    // Compared unsorted, unlike the standard boxes: the answer is an index into the captions, so
    // the buttons must keep the order given.
    EXPECT_EQ(shown, captions);
    EXPECT_EQ(box->defaultButton(), box->buttons().front());
    EXPECT_EQ(box->escapeButton(), box->buttons().back());

    QWidget parent;
    QtPrompt prompt(&parent);
    whenModalShows([](QWidget* w) {
        auto* shownBox = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(shownBox, nullptr);
        // The second button is clicked, so the answer is 1; Escape in the next round answers 2,
        // the index passed to choose.
        shownBox->buttons().at(1)->click();
    });
    EXPECT_EQ(prompt.choose(BoxKind::Error, QStringLiteral("q"), captions, 2), 1);
    whenModalShows([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(prompt.choose(BoxKind::Error, QStringLiteral("q"), captions, 2), 2);
}

TEST(QtPrompt, SaveFileReturnsTheChosenPathOrNothing)
{
    const QString folder = qm::test::sandboxDir() + QStringLiteral("/保存先");
    // Only the folder is created. The file to be saved need not exist for its path to be chosen.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString chosen = folder + QStringLiteral("/LIB01.LOG");
    QtPrompt prompt;
    whenModalShows([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ﾗｲﾌﾞﾗﾘﾘｽﾄの保存先"));
        // Save mode is what lets a name be accepted that no file has yet.
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        chooseInFileDialog(dialog, chosen);
    });
    EXPECT_EQ(prompt.saveFile(QStringLiteral("ﾗｲﾌﾞﾗﾘﾘｽﾄの保存先"), folder + QStringLiteral("/LIB01.LOG")), chosen);
    whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(prompt.saveFile({}, folder), std::nullopt);
}
