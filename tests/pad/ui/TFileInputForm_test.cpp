/*
 * Checks the file-name dialog and the question object that shows it modally and returns the
 * field's text, or nothing when cancelled. Asking blocks until the dialog closes, so each step
 * first queues an action, which then runs inside the dialog's event loop, works the form and
 * closes it.
 */
#include "pad/ui/TFileInputForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace qm {
namespace {

// Runs `act` on the file-name dialog once it is shown modally.
void whenShown(const std::function<void(TFileInputForm&)>& act)
{
    // A timer of zero length fires once an event loop runs, here that of the modal dialog. `act`
    // is captured by value because this function has returned by then.
    QTimer::singleShot(0, [act] {
        auto* form = qobject_cast<TFileInputForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        act(*form);
    });
}

QPushButton* button(TFileInputForm& form, const char* name)
{
    return form.findChild<QPushButton*>(QString::fromLatin1(name));
}

TEST(TFileInputForm, HasItsCaptionLabelsAndButtons)
{
    TFileInputForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ファイル名の入力"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("ファイル名"));
    EXPECT_EQ(button(form, "Button1")->text(), QStringLiteral("OK"));
    EXPECT_TRUE(button(form, "Button1")->isDefault());
    EXPECT_EQ(button(form, "Button2")->text(), QStringLiteral("ｷｬﾝｾﾙ"));
    EXPECT_NE(form.findChild<QLineEdit*>(QStringLiteral("FileName")), nullptr);
    form.show();
    // A child widget counts as visible only when its window is shown, so the form is shown before
    // this check.
    EXPECT_FALSE(form.warningLabel()->isVisible());
    form.setWarning(QStringLiteral("ファイル名が無効です"));
    EXPECT_TRUE(form.warningLabel()->isVisible());
    // A fixed frame.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

TEST(TFileInputForm, TheQuestionShowsTheWarningAndTakesTheFieldAsItIs)
{
    DialogFileNameQuestion question;
    QString shownWarning, shownInitial;
    whenShown([&](TFileInputForm& form) {
        shownWarning = form.warningLabel()->isVisible() ? form.warningLabel()->text() : QString();
        shownInitial = form.fileName()->text();
        form.fileName()->clear(); // an empty name is not checked here
        QTest::mouseClick(button(form, "Button1"), Qt::LeftButton);
    });
    // An accepted empty field gives an empty string, which differs from the empty optional of a
    // cancelled dialog.
    EXPECT_EQ(question.askFileName(QStringLiteral("A.LZHの代わりのファイル名"), QStringLiteral("A.LZH")), QString());
    EXPECT_EQ(shownWarning, QStringLiteral("A.LZHの代わりのファイル名"));
    EXPECT_EQ(shownInitial, QStringLiteral("A.LZH"));

    whenShown([&](TFileInputForm& form) {
        form.fileName()->setText(QStringLiteral("B.LZH"));
        // Return in the field presses the default button, Button1.
        QTest::keyClick(form.fileName(), Qt::Key_Return);
    });
    EXPECT_EQ(question.askFileName(QStringLiteral("ファイル名が無効です"), QString()), QStringLiteral("B.LZH"));

    whenShown([&](TFileInputForm& form) {
        form.fileName()->setText(QStringLiteral("C.LZH"));
        QTest::mouseClick(button(form, "Button2"), Qt::LeftButton);
    });
    // The typed name is dropped on cancel.
    EXPECT_EQ(question.askFileName(QStringLiteral("ファイル名が無効です"), QString()), std::nullopt);
}

} // namespace
} // namespace qm
