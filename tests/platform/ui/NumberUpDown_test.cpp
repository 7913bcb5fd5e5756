// The up-down beside a number field, apart from any dialog: where a step starts, its bounds,
// the keys in the field, and the field rule on leaving the field only when asked for.
#include "platform/ui/NumberUpDown.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace qm;

namespace {

// A field reading that knows only plain non-negative digits, so the tests see which text counts.
qint32 digitsOnly(const QString& text, qint32 position)
{
    // toInt returns 0 for unreadable text, so ok has to tell that apart from a real 0. It also
    // accepts a sign, which is why signs are turned away by hand. Anything refused gives back the
    // position passed in, so a step from such text starts at the last known number.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && !text.startsWith(u'-') && !text.startsWith(u'+') ? value : position;
}

struct Field {
    // Owns both widgets as their Qt parent, which is why the two pointers below are raw. It must
    // stay the first member: members are initialised in the order declared, and the others are
    // built inside it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* edit;
    NumberUpDown* upDown;

    Field(const QString& text, qint32 min, qint32 max, qint32 step)
        : edit(new QLineEdit(text, window.get())),
          upDown(new NumberUpDown(*edit, min, max, step, digitsOnly, window.get()))
    {}
    QToolButton* arrow(const char* name) const { return upDown->findChild<QToolButton*>(QString::fromLatin1(name)); }
    void leave() const
    {
        // Sent straight to the field, so no window has to be shown or active. sendEvent returns
        // after the handlers have run, so the tests can look at the result at once.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
};

} // namespace

TEST(NumberUpDown, StartsAtTheFieldsNumberOrTheMinimum)
{
    EXPECT_EQ(Field(QStringLiteral("7"), 1, 12, 1).upDown->position(), 7);
    // A number outside the range is pulled to the nearer bound: 40 becomes 12.
    EXPECT_EQ(Field(QStringLiteral("40"), 1, 12, 1).upDown->position(), 12);
    const Field empty(QString(), 3, 12, 1);
    EXPECT_EQ(empty.upDown->position(), 3);
    EXPECT_TRUE(empty.edit->text().isEmpty()); // the field is not written until a step
}

TEST(NumberUpDown, StepsFromTheFieldWithinTheRangeWithoutWrapping)
{
    // The steps are of 10 within 0 to 3000, and the field starts at 100. 2995 would go to 3005 and
    // stops at 3000. 9000 is first brought down to 3000, then stepped to 2990. "abc" cannot be
    // read, so the step starts from 100 and shows 110.
    struct Case {
        const char* typed;
        int steps;
        const char* shown;
    } cases[] = {
        {"2990", 1, "3000"}, {"2995", 1, "3000"},  {"3000", 1, "3000"}, {"5", -1, "0"},
        {"0", -1, "0"},      {"9000", -1, "2990"}, {"abc", 1, "110"},   {"1234", 1, "1244"}, // no separator
    };
    for (const Case& c : cases) {
        Field f(QStringLiteral("100"), 0, 3000, 10);
        // Changes only the text, as typing does; the step itself has to read it.
        f.edit->setText(QString::fromLatin1(c.typed));
        f.upDown->stepBy(c.steps);
        EXPECT_EQ(f.edit->text(), QString::fromLatin1(c.shown)) << c.typed << " by " << c.steps;
        EXPECT_EQ(f.upDown->position(), f.edit->text().toInt()) << c.typed;
    }
}

TEST(NumberUpDown, ArrowsAndKeysStepAndSelectTheNumber)
{
    Field f(QStringLiteral("5"), 1, 12, 1);
    ASSERT_NE(f.arrow("Up"), nullptr);
    ASSERT_NE(f.arrow("Down"), nullptr);
    f.arrow("Up")->click();
    EXPECT_EQ(f.edit->text(), QStringLiteral("6"));
    EXPECT_EQ(f.edit->selectedText(), QStringLiteral("6"));
    f.arrow("Down")->click();
    f.arrow("Down")->click();
    EXPECT_EQ(f.edit->text(), QStringLiteral("4"));
    // Sent to the line edit rather than the up-down, since the focus stays in the field while
    // someone types.
    QTest::keyClick(f.edit, Qt::Key_Up);
    EXPECT_EQ(f.edit->text(), QStringLiteral("5"));
    QTest::keyClick(f.edit, Qt::Key_Down);
    QTest::keyClick(f.edit, Qt::Key_Down);
    EXPECT_EQ(f.edit->text(), QStringLiteral("3"));
    EXPECT_EQ(f.upDown->position(), 3);
}

TEST(NumberUpDown, SettingThePositionLeavesTheFieldShowingWritesIt)
{
    Field f(QStringLiteral("5"), 1, 12, 1);
    // Bounded to 12 like any other number, but the field keeps its 5; only showPosition writes the
    // text too.
    f.upDown->setPosition(20);
    EXPECT_EQ(f.upDown->position(), 12);
    EXPECT_EQ(f.edit->text(), QStringLiteral("5"));
    f.upDown->showPosition(-4);
    EXPECT_EQ(f.upDown->position(), 1);
    EXPECT_EQ(f.edit->text(), QStringLiteral("1"));
}

TEST(NumberUpDown, LeavingTheFieldTakesItsTextOnlyWhenAskedTo)
{
    Field f(QStringLiteral("5"), 1, 12, 1);
    f.edit->setText(QStringLiteral("x9"));
    f.leave();
    EXPECT_EQ(f.edit->text(), QStringLiteral("x9")); // free text by default
    EXPECT_EQ(f.upDown->position(), 5);

    f.upDown->setTakesFieldOnFocusOut(true);
    f.leave();
    // "x9" does not read as a number, so the field goes back to the position it last had, 5.
    EXPECT_EQ(f.edit->text(), QStringLiteral("5"));
    f.edit->setText(QStringLiteral("30"));
    f.leave();
    // A number that can be read but is too large is not refused: 30 is bounded to 12, and both the
    // field and the position take that.
    EXPECT_EQ(f.edit->text(), QStringLiteral("12"));
    EXPECT_EQ(f.upDown->position(), 12);
}

TEST(NumberUpDown, TakingTheFieldTextUsesTheReading)
{
    Field f(QStringLiteral("5"), 1, 12, 1);
    f.edit->setText(QStringLiteral("+8")); // not a number to this reading
    f.upDown->takeFieldText();
    // The reading refuses the sign and gives back position 5, which then replaces the text.
    EXPECT_EQ(f.edit->text(), QStringLiteral("5"));
    f.edit->setText(QStringLiteral("8"));
    f.upDown->takeFieldText();
    EXPECT_EQ(f.upDown->position(), 8);
}
