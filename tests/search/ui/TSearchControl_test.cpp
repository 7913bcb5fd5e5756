#include "SearchControlFixture.h"
#include "comms/CommsLink.h"
#include "comms/ui/SmallIcon.h"
#include "platform/Cp932.h"
#include "platform/ui/NumberUpDown.h"
#include "support/Printers.h"
#include "support/ScopedEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace qm {
namespace {

using test::SearchControlTest;

TEST_F(SearchControlTest, ControlsCaptionsAndInitialValues)
{
    // A fatal assertion inside a helper returns from that helper alone. The wrapper ends the test
    // as well, so that the lines below do not dereference a dialog that was not built.
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("検索"));
    EXPECT_EQ(dialog->addForm().windowTitle(), QStringLiteral("検索範囲の追加"));

    const std::pair<const char*, const char*> checks[] = {
        {"SubDistinguishCaseCheck", "大文字と小文字を区別する(&U)"},
        {"RegularExpressionCheck", "正規表現(&R)"},
        {"AimaiCheck", "あいまい検索(&Z)"},
        {"SiboriCheck", "絞り込み検索(&C)"},
    };
    for (const auto& [name, caption] : checks) {
        EXPECT_EQ(child<QCheckBox>(name)->text(), QString::fromUtf8(caption)) << name;
        EXPECT_FALSE(child<QCheckBox>(name)->isChecked()) << name;
    }
    // Fuzzy matching depends on the regular expression option, which starts unchecked, so this box
    // starts disabled although the regex library is there.
    EXPECT_FALSE(child<QCheckBox>("AimaiCheck")->isEnabled());
    // isHidden() asks about the widget's own state. isVisible() would be no use here: it is false
    // for every child while the dialog itself has not been shown.
    EXPECT_TRUE(child<QCheckBox>("SiboriCheck")->isHidden());

    const std::pair<const char*, const char*> radios[] = {
        {"RadioButton1", "この日より後(&P)"},     {"DateLowerRadio", "この日より前(&Y)"},
        {"RadioButton4", "このﾌｧｲﾙｻｲｽﾞ以上(&W)"}, {"FileSizeLowerRadio", "このﾌｧｲﾙｻｲｽﾞ以下(&X)"},
        {"RadioButton2", "この参照数以上(&T)"},   {"RefLowerRadio", "この参照数以下(&V)"},
    };
    for (const auto& [name, caption] : radios)
        EXPECT_EQ(child<QRadioButton>(name)->text(), QString::fromUtf8(caption)) << name;
    for (const char* on : {"RadioButton1", "RadioButton4", "RadioButton2"})
        EXPECT_TRUE(child<QRadioButton>(on)->isChecked()) << on;
    // The pairs are separate choices.
    child<QRadioButton>("DateLowerRadio")->click();
    // Qt makes radio buttons with the same parent exclusive by default. If the six buttons shared
    // one group, the click on the date button would have cleared these two.
    EXPECT_TRUE(child<QRadioButton>("RadioButton4")->isChecked());
    EXPECT_TRUE(child<QRadioButton>("RadioButton2")->isChecked());

    const std::pair<const char*, const char*> buttons[] = {
        {"AllNodeButton", "全範囲検索(&G)"},
        {"Button4", "削除(DEL)"},
        {"AddButton", "追加(&A)"},
        {"Button1", "&OK"},
        {"Button2", "ｷｬﾝｾﾙ"},
        {"Button3", "ﾍﾙﾌﾟ(&H)"},
    };
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(child<QPushButton>(name)->text(), QString::fromUtf8(caption)) << name;
    EXPECT_TRUE(child<QPushButton>("Button1")->isDefault());
    EXPECT_TRUE(dialog->addForm().addButton()->isDefault());
    EXPECT_EQ(dialog->addForm().addButton()->text(), QStringLiteral("追加"));
    EXPECT_EQ(dialog->addForm().findChild<QPushButton*>(QStringLiteral("Button2"))->text(), QStringLiteral("閉じる"));

    // Each label leads to its field.
    const std::pair<const char*, const char*> labels[] = {
        {"ﾃﾞｰﾀ名に含まれる文字列(&S)", "SearchSubEdit"},
        {"説明文に含まれる文字列(&K)", "SearchExplEdit"},
        {"掲載者ID(&I)", "SearchIDEdit"},
        {"日付(&D)", "YearEdit"},
        {"ﾌｧｲﾙｻｲｽﾞ(&F)", "FileSizeEdit"},
        {"参照数(&B)", "RefNumEdit"},
        {"検索範囲(&E)", "ListView"},
    };
    for (const auto& [caption, buddy] : labels) {
        // The search goes by caption and keeps the last match. The null check after the loop must
        // be fatal because the buddy is read through the pointer.
        const QLabel* found = nullptr;
        for (const QLabel* l : dialog->findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(caption))
                found = l;
        ASSERT_NE(found, nullptr) << caption;
        // A label's mnemonic moves the focus through its buddy; without one, the letter in the
        // caption would lead nowhere.
        ASSERT_NE(found->buddy(), nullptr) << caption;
        EXPECT_EQ(found->buddy()->objectName(), QString::fromLatin1(buddy)) << caption;
    }

    // No two controls share an accelerator.
    QMap<QChar, QString> accelerators;
    for (const QWidget* w : dialog->findChildren<QWidget*>()) {
        // Widgets without a text property give an invalid QVariant, whose string is empty and does
        // not match. Line edits do have one, and an ampersand there is plain content, hence the
        // test for labels and buttons below.
        const QVariant text = w->property("text");
        static const QRegularExpression accel(QStringLiteral("&([^&])"));
        const auto m = accel.match(text.toString());
        if (!m.hasMatch() || (!qobject_cast<const QLabel*>(w) && !qobject_cast<const QAbstractButton*>(w)))
            continue;
        // Mnemonics ignore case, so letters are compared in upper case: "&OK" is entered as O and
        // "追加(&A)" as A.
        const QChar key = m.captured(1).at(0).toUpper();
        EXPECT_FALSE(accelerators.contains(key))
            << text.toString().toStdString() << " and " << accelerators.value(key).toStdString();
        accelerators.insert(key, text.toString());
    }
    EXPECT_FALSE(child<QLineEdit>("SearchExplEdit")->toolTip().isEmpty());

    // An edit field with the arrows that step it. The text is compared as a string, so a leading
    // zero or a thousands separator in the initial value would fail too.
    struct Field {
        const char* edit;
        const char* arrows;
        const char* text;
        int min, max, step;
    };
    const Field fields[] = {
        {"YearEdit", "YearUpDown", "1988", 1988, 2020, 1},
        {"MonthEdit", "MonthUpDown", "12", 1, 12, 1},
        {"DayEdit", "DayUpDown", "31", 1, 31, 1},
        {"FileSizeEdit", "UpDown1", "0", 0, 3000, 10},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(child<QLineEdit>(f.edit)->text(), QString::fromLatin1(f.text)) << f.edit;
        const NumberUpDown* arrows = child<NumberUpDown>(f.arrows);
        // Fatal, because the next lines read the range through this pointer.
        ASSERT_NE(arrows, nullptr);
        EXPECT_EQ(arrows->minimum(), f.min) << f.arrows;
        EXPECT_EQ(arrows->maximum(), f.max) << f.arrows;
        EXPECT_EQ(arrows->singleStep(), f.step) << f.arrows;
    }
    EXPECT_EQ(child<QLineEdit>("RefNumEdit")->text(), QStringLiteral("0"));
    EXPECT_TRUE(child<QLineEdit>("SearchSubEdit")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>("SearchIDEdit")->text().isEmpty());
    EXPECT_EQ(rangeList()->count(), 0);
    EXPECT_EQ(rangeList()->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(SearchControlTest, ArrowsStepWithinTheirRangeAndWriteDigitsOnly)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto* size = child<NumberUpDown>("UpDown1");
    auto* sizeEdit = child<QLineEdit>("FileSizeEdit");
    // One step is 10, so 2995 would become 3005 and is cut to the maximum. The second step starts
    // at 3000 and must stay there.
    sizeEdit->setText(QStringLiteral("2995"));
    size->stepBy(1);
    EXPECT_EQ(sizeEdit->text(), QStringLiteral("3000")); // no thousands separator, no more than 3000
    size->stepBy(1);
    EXPECT_EQ(sizeEdit->text(), QStringLiteral("3000"));
    // A year typed beyond the arrows' range is brought back by the first step.
    auto* yearEdit = child<QLineEdit>("YearEdit");
    yearEdit->setText(QStringLiteral("2030"));
    // The key goes to the edit field and not to the arrows, so this also covers the field handing
    // Up and Down on. The typed 2030 is first brought to 2020 and then lowered by 1. Stepping
    // first would give 2029, cut to 2020.
    QTest::keyClick(yearEdit, Qt::Key_Down);
    EXPECT_EQ(yearEdit->text(), QStringLiteral("2019"));
    QTest::keyClick(yearEdit, Qt::Key_Up);
    EXPECT_EQ(yearEdit->text(), QStringLiteral("2020"));
}

TEST_F(SearchControlTest, OptionCoupling)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The regular expression and fuzzy boxes can be used only with the library loaded, so without
    // it the rest of this test would say nothing about the coupling.
    ASSERT_TRUE(regex.isLoaded());
    auto* caseCheck = child<QCheckBox>("SubDistinguishCaseCheck");
    auto* regexCheck = child<QCheckBox>("RegularExpressionCheck");
    auto* fuzzyCheck = child<QCheckBox>("AimaiCheck");
    EXPECT_TRUE(child<QLabel>("JreLabel")->text().startsWith(QStringLiteral("Oniguruma Ver.")));
    EXPECT_EQ(child<QLabel>("JreLabel")->text(), regex.versionText());

    // Checking the regular expression box forces case sensitivity on and locks it, and makes fuzzy
    // matching available without choosing it.
    regexCheck->click();
    EXPECT_TRUE(caseCheck->isChecked());
    EXPECT_FALSE(caseCheck->isEnabled());
    EXPECT_TRUE(fuzzyCheck->isEnabled());
    EXPECT_FALSE(fuzzyCheck->isChecked());
    fuzzyCheck->click();
    EXPECT_TRUE(fuzzyCheck->isChecked());

    // Turning it off undoes the coupling unevenly: fuzzy matching is cleared and locked again,
    // while the case box is merely unlocked.
    regexCheck->click();
    EXPECT_TRUE(caseCheck->isEnabled());
    EXPECT_TRUE(caseCheck->isChecked()); // stays as the pattern left it
    EXPECT_FALSE(fuzzyCheck->isChecked());
    EXPECT_FALSE(fuzzyCheck->isEnabled());
    // click() does nothing on a disabled button, so the change of state shows that the box can
    // really be used again.
    caseCheck->click();
    EXPECT_FALSE(caseCheck->isChecked());
}

TEST_F(SearchControlTest, StoredOptionsAreReadThroughTheCoupling)
{
    struct Case {
        bool upper, regex, fuzzy;
        bool caseChecked, caseEnabled, regexChecked, fuzzyChecked, fuzzyEnabled;
    };
    // Stored values pass through the same rules as clicks. In the first row case sensitivity is
    // stored as off, yet the box comes up checked and locked because the regular expression option
    // is on.
    const Case cases[] = {
        {false, true, true, true, false, true, true, true},
        {true, false, false, true, true, false, false, false},
        {false, false, true, false, true, false, false, false}, // fuzzy alone is not kept
    };
    // The setup is done step by step here instead of through start(), because the options must be
    // stored before create() reads them and the dialog is built once per row.
    standin = std::make_unique<test::Standin>(manifest());
    ASSERT_TRUE(standin->start());
    ASSERT_TRUE(inspector.LoadInspector());
    for (const Case& c : cases) {
        settings.write(settings::UpperDistinguish, c.upper);
        settings.write(settings::RegularExpress, c.regex);
        settings.write(settings::Aimai, c.fuzzy);
        create();
        EXPECT_EQ(child<QCheckBox>("SubDistinguishCaseCheck")->isChecked(), c.caseChecked);
        EXPECT_EQ(child<QCheckBox>("SubDistinguishCaseCheck")->isEnabled(), c.caseEnabled);
        EXPECT_EQ(child<QCheckBox>("RegularExpressionCheck")->isChecked(), c.regexChecked);
        EXPECT_EQ(child<QCheckBox>("AimaiCheck")->isChecked(), c.fuzzyChecked);
        EXPECT_EQ(child<QCheckBox>("AimaiCheck")->isEnabled(), c.fuzzyEnabled);
        // Destroying a dialog can write its options back. It has to be gone before the next row
        // stores its values, or it could overwrite them.
        dialog.reset();
    }
}

TEST_F(SearchControlTest, WithoutTheRegexLibraryItsOptionsAreOffAndNotRead)
{
    // This must be in place before start(), since the label and the state of the boxes are checked
    // as they stand right after it. The path leads to no file, so loading fails.
    const test::ScopedEnv absent(RegexLibrary::LibraryVariable, QByteArray("/nonexistent/libonig.so.5"));
    settings.write(settings::RegularExpress, true);
    settings.write(settings::Aimai, true);
    settings.write(settings::UpperDistinguish, true);
    ASSERT_NO_FATAL_FAILURE(start());
    const QString label = child<QLabel>("JreLabel")->text();
    EXPECT_FALSE(label.contains(QStringLiteral("Ver.")));
    EXPECT_TRUE(label.contains(QStringLiteral("正規表現"))) << label.toStdString();
    for (const char* name : {"RegularExpressionCheck", "AimaiCheck"}) {
        EXPECT_FALSE(child<QCheckBox>(name)->isEnabled()) << name;
        EXPECT_FALSE(child<QCheckBox>(name)->isChecked()) << name;
    }
    // Case sensitivity does not need the library. Its stored value is still read, and with the
    // regular expression option off nothing locks the box.
    EXPECT_TRUE(child<QCheckBox>("SubDistinguishCaseCheck")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("SubDistinguishCaseCheck")->isEnabled());
    // Written back as they stand.
    dialog.reset();
    // Both values were stored as true above, so reading false shows that the unchecked state of
    // the boxes replaced them when the dialog was destroyed.
    EXPECT_FALSE(settings.read(settings::RegularExpress));
    EXPECT_FALSE(settings.read(settings::Aimai));
    EXPECT_TRUE(settings.read(settings::UpperDistinguish));
}

TEST_F(SearchControlTest, OptionsAreWrittenAtTheEndOnlyWhileTheSettingsKeyExists)
{
    // The options are stored at destruction only if the settings key exists then, so the key is
    // created first.
    own.createKey();
    ASSERT_NO_FATAL_FAILURE(start());
    child<QCheckBox>("RegularExpressionCheck")->click();
    child<QCheckBox>("AimaiCheck")->click();
    dialog.reset();
    // This box was not clicked: the regular expression option switched it on, and the forced state
    // is stored like a chosen one.
    EXPECT_TRUE(settings.read(settings::UpperDistinguish));
    EXPECT_TRUE(settings.read(settings::RegularExpress));
    EXPECT_TRUE(settings.read(settings::Aimai));

    // Uninstalled meanwhile: nothing brings the key back.
    create();
    child<QCheckBox>("RegularExpressionCheck")->click();
    // The key goes while the dialog is alive. Whether to write must therefore be decided at
    // destruction; a check made at construction would have found the key.
    own.deleteKey();
    ASSERT_FALSE(own.keyExists());
    dialog.reset();
    EXPECT_FALSE(own.keyExists());
}

TEST_F(SearchControlTest, TheOpenLibraryIsTheDefaultRange)
{
    // Set before start() so that loading the inspector already reads this forum's libraries. The
    // default range can then be found without another read.
    host.context.CurrentForumName = "FGAL";
    host.context.CurrentLibraryNo = 3;
    ASSERT_NO_FATAL_FAILURE(start());
    InspectorObject* fgal = entry("FGAL forum");
    ASSERT_TRUE(ObjectItem::hasPlaceholder(fgal->TreeItem) == false); // the inspector read the open forum
    dialog->prepare({});
    EXPECT_EQ(rangeTexts(), QStringList{"LIB(3)Three"});
    // The range shows a closed folder although this is the library that is open.
    EXPECT_EQ(rangeList()->item(0)->data(ObjectItem::ImageRole).toInt(), SmallIcon::ClosedFolder);

    // With a range already there, the open library does not replace it.
    host.context.CurrentLibraryNo = 5;
    // The open library is a fallback for an empty range. LIB(5)Five exists as well, so only the
    // entry already in the list keeps it out.
    dialog->prepare({});
    EXPECT_EQ(rangeTexts(), QStringList{"LIB(3)Three"});
}

TEST_F(SearchControlTest, AForumWithoutTheOpenLibraryIsTheDefaultRangeItself)
{
    // Here start() comes before the forum is named, so its node still holds the placeholder and
    // prepare() has to read the libraries itself.
    ASSERT_NO_FATAL_FAILURE(start());
    InspectorObject* fother = entry("FOTHER forum");
    ASSERT_TRUE(ObjectItem::hasPlaceholder(fother->TreeItem));
    host.context.CurrentForumName = "FOTHER";
    host.context.CurrentLibraryNo = 3;
    // Loading the inspector has already sent queries. Remembering their number lets the last check
    // look at those sent by prepare() alone.
    const qsizetype asked = standin->queries().size();
    dialog->prepare({});
    EXPECT_EQ(rangeTexts(), QStringList{"FOTHER forum"});
    EXPECT_EQ(rangeList()->item(0)->data(ObjectItem::ImageRole).toInt(), SmallIcon::House);
    // Its libraries were read into the inspector to look for library 3.
    EXPECT_FALSE(ObjectItem::hasPlaceholder(fother->TreeItem));
    EXPECT_EQ(fother->TreeItem->childCount(), 2);
    // The forum has libraries 1 and 4, asked for once each. Number 3 is not among them, so the
    // range falls back to the forum.
    EXPECT_EQ(standin->queries().mid(asked), (QStringList{"FOTHER,1", "FOTHER,4"}));
}

TEST_F(SearchControlTest, NoDefaultRangeForAFileFindListingOrNoForum)
{
    ASSERT_NO_FATAL_FAILURE(start());
    host.context.CurrentForumName = "FGAL";
    host.context.CurrentLibraryNo = 1;
    // The forum and library 1 both exist, so this flag alone keeps the range empty. In the second
    // half the flag is off and the forum name matches no entry.
    host.context.IsFileFindContext = true;
    dialog->prepare({});
    EXPECT_TRUE(rangeTexts().isEmpty());
    host.context.IsFileFindContext = false;
    host.context.CurrentForumName = "FNONE";
    dialog->prepare({});
    EXPECT_TRUE(rangeTexts().isEmpty());
}

TEST_F(SearchControlTest, TheInspectorsFocusedSelectionReplacesTheRange)
{
    host.context.CurrentForumName = "FGAL";
    host.context.CurrentLibraryNo = 5;
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->prepare({});
    ASSERT_EQ(rangeTexts(), QStringList{"LIB(5)Five"});
    // The add-range tree is filled before the selection is passed in, so that the later check can
    // see the node being taken out of a tree that had it.
    dialog->FillAddTree();
    ASSERT_NE(addNode({"NIFTY-Serve", "FSOLO forum"}), nullptr);

    // Unlike the open library, a focused inspector entry replaces a range that is not empty:
    // LIB(5)Five gives way to the forum, and the forum later gives way to a single library.
    dialog->prepare({.focusedInspectorEntry = entry("FSOLO forum")});
    EXPECT_EQ(rangeTexts(), QStringList{"FSOLO forum"});
    // Its node left the add-range tree.
    EXPECT_EQ(addNode({"NIFTY-Serve", "FSOLO forum"}), nullptr);
    EXPECT_NE(addNode({"NIFTY-Serve", "ソフトウェア"}), nullptr);

    InspectorObject* one = entry("LIB(1)One");
    ASSERT_NE(one, nullptr);
    dialog->prepare({.focusedInspectorEntry = one});
    EXPECT_EQ(rangeTexts(), QStringList{"LIB(1)One"});
}

TEST_F(SearchControlTest, TheResultTabOffersTheNarrowingSearch)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto* sibori = child<QCheckBox>("SiboriCheck");
    const std::vector<QWidget*> rangeControls{rangeList(), child<QPushButton>("AllNodeButton"),
                                              child<QPushButton>("AddButton"),
                                              dialog->findChild<QWidget*>("NodeListLabel")};
    dialog->prepare({.resultTabActive = true});
    EXPECT_FALSE(sibori->isHidden());
    auto* deleteButton = child<QPushButton>("Button4");
    // The dialog is not shown in this test, so the layout has to be given a size and activated by
    // hand before a width means anything.
    dialog->resize(660, 440);
    dialog->layout()->activate();
    const int usualWidth = deleteButton->width();
    sibori->click();
    for (QWidget* w : rangeControls)
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // Hiding widgets only marks the layout as out of date. Without activating it again the button
    // would still report its old width and the comparison would prove nothing.
    dialog->layout()->activate();
    // Not drawn out across the dialog where the range list was.
    EXPECT_LE(deleteButton->width(), usualWidth);
    EXPECT_FALSE(deleteButton->isHidden());
    EXPECT_FALSE(deleteButton->isEnabled()) << "the range is not used: nothing to delete";
    // The range list is empty here, yet OK is accepted, because a narrowing search works on the
    // results and not on a range.
    ASSERT_TRUE(pressOk());
    EXPECT_TRUE(dialog->criteria().Narrow);

    // Back on the data list: a normal range search again.
    dialog->prepare({});
    // Hiding the box is not enough. If it stayed checked, the next search from the data list would
    // still be a narrowing one with no visible way to turn it off.
    EXPECT_TRUE(sibori->isHidden());
    EXPECT_FALSE(sibori->isChecked());
    for (QWidget* w : rangeControls)
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(deleteButton->isEnabled());
    ASSERT_TRUE(pressOk());
    EXPECT_FALSE(dialog->criteria().Narrow);
    // Unchecking on the result tab shows the range again.
    dialog->prepare({.resultTabActive = true});
    // The box is unchecked at this point, so the first click hides the range controls and the
    // second brings them back.
    sibori->click();
    sibori->click();
    for (QWidget* w : rangeControls)
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(deleteButton->isEnabled());
}

TEST_F(SearchControlTest, TheAddTreeShowsWhatIsNotInTheRange)
{
    host.context.CurrentForumName = "FGAL";
    host.context.CurrentLibraryNo = 3;
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->FillAddTree();
    ASSERT_EQ(addTree()->topLevelItemCount(), 1);
    EXPECT_EQ(ObjectItem::image(addNode({"NIFTY-Serve"})), SmallIcon::Face);
    EXPECT_EQ(addChildTexts({"NIFTY-Serve"}), (QStringList{"ソフトウェア", "FSOLO forum"}));
    EXPECT_EQ(ObjectItem::image(addNode({"NIFTY-Serve", "ソフトウェア"})), SmallIcon::Box);
    EXPECT_EQ(ObjectItem::image(addNode({"NIFTY-Serve", "FSOLO forum"})), SmallIcon::House);
    // The forum the inspector read shows its libraries; the others their placeholder.
    EXPECT_EQ(addChildTexts({"NIFTY-Serve", "ソフトウェア", "FGAL forum"}),
              (QStringList{"LIB(1)One", "LIB(3)Three", "LIB(5)Five"}));
    EXPECT_EQ(ObjectItem::image(addNode({"NIFTY-Serve", "ソフトウェア", "FGAL forum", "LIB(3)Three"})),
              SmallIcon::ClosedFolder);
    EXPECT_EQ(addChildTexts({"NIFTY-Serve", "ソフトウェア", "FOTHER forum"}), QStringList{""});

    dialog->prepare({});
    ASSERT_EQ(rangeTexts(), QStringList{"LIB(3)Three"});
    // The filling leaves out what is in the range at that moment: with LIB(3)Three as the default
    // range, its forum keeps libraries 1 and 5.
    dialog->FillAddTree();
    EXPECT_EQ(addChildTexts({"NIFTY-Serve", "ソフトウェア", "FGAL forum"}), (QStringList{"LIB(1)One", "LIB(5)Five"}));
}

TEST_F(SearchControlTest, ExpandingInTheAddTreeReadsTheLibrariesThere)
{
    host.context.CurrentForumName = "FOTHER";
    host.context.CurrentLibraryNo = 4;
    standin = std::make_unique<test::Standin>(manifest());
    ASSERT_TRUE(standin->start());
    // The inspector is read with the forum collapsed: the context names it only afterwards.
    host.context.CurrentForumName = "FNONE";
    ASSERT_TRUE(inspector.LoadInspector());
    // Named again before the node is expanded, so that library 4 counts as the open one when it is
    // read and gets the open folder icon.
    host.context.CurrentForumName = "FOTHER";
    create();
    InspectorObject* fother = entry("FOTHER forum");
    // Remembered to show that reading libraries through the add-range tree does not move the
    // inspector's current library, even though one of them is the open library.
    InspectorObject* current = tree.CurrentLibraryObject;
    dialog->FillAddTree();
    QTreeWidgetItem* node = addNode({"NIFTY-Serve", "ソフトウェア", "FOTHER forum"});
    ASSERT_NE(node, nullptr);
    // Expanding the node reads the libraries during the call, so they can be checked right after
    // it without waiting.
    node->setExpanded(true);
    EXPECT_EQ(addChildTexts({"NIFTY-Serve", "ソフトウェア", "FOTHER forum"}),
              (QStringList{"LIB(1)Alpha", "LIB(4)Delta"}));
    QTreeWidgetItem* delta = node->child(1);
    EXPECT_EQ(ObjectItem::image(node->child(0)), SmallIcon::ClosedFolder);
    EXPECT_EQ(ObjectItem::image(delta), SmallIcon::OpenFolder);
    // The libraries joined the shared tree, shown by the add-range tree's nodes; the current
    // library stays the inspector's.
    ASSERT_NE(fother->FirstChild, nullptr);
    EXPECT_EQ(fother->FirstChild->TreeItem, node->child(0));
    EXPECT_EQ(fother->FirstChild->Next->TreeItem, delta);
    EXPECT_EQ(tree.CurrentLibraryObject, current);
    // Emptying the add-range tree leaves no entry pointing at its nodes.
    InspectorObject* alpha = fother->FirstChild;
    // Filling again deletes the old nodes, and a TreeItem left pointing at one of them would
    // dangle. The entry itself lives on: the new tree shows both libraries from the shared
    // entries, while this one keeps a null TreeItem.
    dialog->FillAddTree();
    EXPECT_EQ(alpha->TreeItem, nullptr);
    EXPECT_EQ(addChildTexts({"NIFTY-Serve", "ソフトウェア", "FOTHER forum"}),
              (QStringList{"LIB(1)Alpha", "LIB(4)Delta"}));
}

TEST_F(SearchControlTest, AddingAForumReplacesItsLibrariesInTheRange)
{
    host.context.CurrentForumName = "FGAL";
    host.context.CurrentLibraryNo = 1;
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->FillAddTree();
    const QStringList fgal{"NIFTY-Serve", "ソフトウェア", "FGAL forum"};
    // prepare() is not called here, so the range starts empty although a library is open, and the
    // entries stand in the order in which they are added.
    add(fgal + QStringList{"LIB(1)One"});
    add({"NIFTY-Serve", "FSOLO forum"});
    add(fgal + QStringList{"LIB(5)Five"});
    EXPECT_EQ(rangeTexts(), (QStringList{"LIB(1)One", "FSOLO forum", "LIB(5)Five"}));
    EXPECT_EQ(addChildTexts(fgal), QStringList{"LIB(3)Three"});

    // A forum covers its libraries, so keeping both would list a library twice. LIB(1)One and
    // LIB(5)Five are dropped and the forum goes to the end, which moves FSOLO from the second row
    // to the first.
    add(fgal);
    EXPECT_EQ(rangeTexts(), (QStringList{"FSOLO forum", "FGAL forum"}));
    EXPECT_EQ(rangeList()->item(1)->data(ObjectItem::ImageRole).toInt(), SmallIcon::House);
    EXPECT_EQ(addNode(fgal), nullptr);
    dialog->FillAddTree();
    EXPECT_EQ(addChildTexts({"NIFTY-Serve", "ソフトウェア"}), QStringList{"FOTHER forum"});
    EXPECT_EQ(addChildTexts({"NIFTY-Serve"}), QStringList{"ソフトウェア"});
    EXPECT_TRUE(host.prompts.events().empty());
}

TEST_F(SearchControlTest, TheAddButtonOpensTheAddRangeDialogAndComingBackRefillsIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // A node gone from the add-range tree comes back only when the tree is filled again.
    delete addNode({"NIFTY-Serve", "ソフトウェア", "FGAL forum"});
    // Starts as false so that the check after the click also fails if the timer's function did not
    // run.
    bool wasModal = false;
    // The click on AddButton below does not return while the modal dialog is open. The steps are
    // queued beforehand and run in that dialog's event loop; the last one closes it, and without
    // that the test would hang.
    QTimer::singleShot(0, dialog.get(), [&] {
        wasModal = dialog->addForm().isVisible() && QApplication::activeModalWidget() == &dialog->addForm();
        // Several entries in turn: the dialog stays open.
        add({"NIFTY-Serve", "FSOLO forum"});
        add({"NIFTY-Serve", "ソフトウェア", "FOTHER forum"});
        EXPECT_TRUE(dialog->addForm().isVisible());
        dialog->addForm().findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    });
    child<QPushButton>("AddButton")->click();
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(dialog->addForm().isVisible());
    EXPECT_EQ(rangeTexts(), (QStringList{"FSOLO forum", "FOTHER forum"}));
    // Back in the criteria dialog: the add-range tree is filled anew without the range items.
    EXPECT_EQ(addChildTexts({"NIFTY-Serve"}), QStringList{"ソフトウェア"});
    // FGAL was deleted from the tree above, so its return shows a real refill. FOTHER is missing
    // because it is in the range now.
    EXPECT_EQ(addChildTexts({"NIFTY-Serve", "ソフトウェア"}), QStringList{"FGAL forum"});
    // Focus moves with window activation, which arrives through the event loop, so it is waited
    // for and not read at once.
    EXPECT_TRUE(test::waitFor([&] { return dialog->focusWidget() == child<QLineEdit>("SearchSubEdit"); }, 2000));
    dialog->hide();
}

TEST_F(SearchControlTest, AllNodeButtonMakesTheRootTheWholeRange)
{
    host.context.CurrentForumName = "FGAL";
    host.context.CurrentLibraryNo = 1;
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->prepare({});
    dialog->FillAddTree();
    add({"NIFTY-Serve", "FSOLO forum"});
    ASSERT_EQ(rangeTexts(), (QStringList{"LIB(1)One", "FSOLO forum"}));

    // The root covers everything, so both earlier entries go. Its node leaves the add-range tree
    // and takes the whole tree with it.
    child<QPushButton>("AllNodeButton")->click();
    EXPECT_EQ(rangeTexts(), QStringList{"NIFTY-Serve"});
    EXPECT_EQ(rangeList()->item(0)->data(ObjectItem::ImageRole).toInt(), SmallIcon::Face);
    EXPECT_EQ(addTree()->topLevelItemCount(), 0);
    // Again: the add-range tree is empty, nothing happens, not even a beep.
    child<QPushButton>("AllNodeButton")->click();
    EXPECT_EQ(rangeTexts(), QStringList{"NIFTY-Serve"});
    EXPECT_TRUE(host.prompts.events().empty());
}

TEST_F(SearchControlTest, AddingOrDeletingWithNothingSelectedBeeps)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The tree is filled but has no selection, so the beep stems from the missing selection and
    // not from an empty tree.
    dialog->FillAddTree();
    dialog->addForm().addButton()->click();
    child<QPushButton>("Button4")->click();
    EXPECT_EQ(host.prompts.beeps(), (std::vector<BeepKind>{BeepKind::Default, BeepKind::Default}));
    EXPECT_TRUE(host.prompts.boxes().empty());
    EXPECT_TRUE(rangeTexts().isEmpty());
}

TEST_F(SearchControlTest, DeletingRangeItemsGivesTheirNodesBack)
{
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->FillAddTree();
    add({"NIFTY-Serve", "FSOLO forum"});
    add({"NIFTY-Serve", "ソフトウェア", "FOTHER forum"});
    ASSERT_EQ(rangeTexts(), (QStringList{"FSOLO forum", "FOTHER forum"}));
    ASSERT_EQ(addNode({"NIFTY-Serve", "FSOLO forum"}), nullptr);

    rangeList()->setCurrentRow(0);
    child<QPushButton>("Button4")->click();
    EXPECT_EQ(rangeTexts(), QStringList{"FOTHER forum"});
    // The node is back without another FillAddTree(), so deleting a range item must restore it by
    // itself.
    EXPECT_NE(addNode({"NIFTY-Serve", "FSOLO forum"}), nullptr);

    // The remaining entry has moved up, so row 0 is now FOTHER. The Delete key has to do the same
    // as the button.
    rangeList()->setCurrentRow(0);
    QTest::keyClick(rangeList(), Qt::Key_Delete);
    EXPECT_TRUE(rangeTexts().isEmpty());
    EXPECT_NE(addNode({"NIFTY-Serve", "ソフトウェア", "FOTHER forum"}), nullptr);
    EXPECT_TRUE(host.prompts.beeps().empty());
}

TEST_F(SearchControlTest, AGroupingEntryYieldsItsLibrariesInTreeOrder)
{
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->FillAddTree();
    add({"NIFTY-Serve", "ソフトウェア"});
    add({"NIFTY-Serve", "FSOLO forum"});
    // Tidewire no longer has a log for FGAL's library 3, and FOTHER's library 1 lost its file.
    ASSERT_TRUE(standin->control(QStringLiteral("library.FGAL,3=")));
    ASSERT_TRUE(QFile::remove(logs.value("FOTHER,1")));
    ASSERT_TRUE(pressOk());

    QStringList paths;
    for (const RangeEntry& e : dialog->range())
        paths << e.logPath;
    // Libraries without a log are left out without stopping the rest: FGAL's 1, 3 and 5 become 1
    // and 5, FOTHER's 1 and 4 become 4, and FSOLO adds 8. The order follows the tree below the
    // grouping entry, then the next range item.
    EXPECT_EQ(paths,
              (QStringList{logs.value("FGAL,1"), logs.value("FGAL,5"), logs.value("FOTHER,4"), logs.value("FSOLO,8")}));
    // Fatal, because the lines below index the vector.
    ASSERT_EQ(dialog->range().size(), 4u);
    EXPECT_EQ(dialog->range()[2].goWord, QByteArray("FOTHER"));
    EXPECT_EQ(dialog->range()[2].libraryNo, 4);
    EXPECT_EQ(dialog->range()[3].goWord, QByteArray("FSOLO"));
    EXPECT_EQ(dialog->range()[3].libraryNo, 8);
    // The forums unread so far were read into the inspector on the way.
    EXPECT_FALSE(ObjectItem::hasPlaceholder(entry("FOTHER forum")->TreeItem));
}

// Tidewire ended after its tree was read: no library of the range can be found. OK says so and
// starts no search, which would only report 0 hits; one cut short by Tidewire going away warns
// how far it got.
TEST_F(SearchControlTest, ARangeThatTidewireCanNoLongerAnswerIsNotSearchedAsIfEmpty)
{
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->FillAddTree();
    add({"NIFTY-Serve", "ソフトウェア"});
    // A first OK reads the forums on the way, so that the next one only asks for the logs.
    ASSERT_TRUE(pressOk());
    // Three libraries of FGAL and two of FOTHER, all with a log. This is the full count that the
    // interrupted search below is measured against.
    EXPECT_EQ(dialog->range().size(), 5u);
    EXPECT_TRUE(host.prompts.boxTexts().isEmpty());
    // A later library's query finds Tidewire gone.
    ASSERT_TRUE(standin->control(QStringLiteral("on.1045=scriptName=x")));
    ASSERT_TRUE(standin->control(QStringLiteral("on.1045=quit")));
    ASSERT_TRUE(pressOk());
    const qsizetype found = static_cast<qsizetype>(dialog->range().size());
    ASSERT_GE(found, 1);
    ASSERT_LT(found, 5);
    EXPECT_EQ(dialog->range()[0].logPath, logs.value("FGAL,1"));
    EXPECT_EQ(host.prompts.boxTexts(),
              QStringList{
                  QStringLiteral("Tidewireが応答しなくなったため、検索範囲のうち見つかった%1個のﾗｲﾌﾞﾗﾘだけを検索します")
                      .arg(found)});

    // Quitting takes a moment. Without waiting until the link can no longer be found, the next OK
    // might still meet a process on its way out.
    ASSERT_TRUE(test::waitFor([&] { return !CommsLink::find(); }, 10000));
    // Drops the warning about the partial range, so that the checks below see just the message
    // from the last OK.
    host.prompts.clearEvents();
    EXPECT_FALSE(pressOk()) << "the dialog stays for another try";
    EXPECT_EQ(host.prompts.boxTexts(), QStringList{"Tidewireが起動していません"});
    ASSERT_EQ(host.prompts.boxes().size(), 1u);
    EXPECT_EQ(host.prompts.boxes()[0].box, BoxKind::Information);
}

TEST_F(SearchControlTest, TheCriteriaComeFromTheFields)
{
    ASSERT_NO_FATAL_FAILURE(start());
    setText("SearchSubEdit", QStringLiteral("gif"));
    setText("SearchIDEdit", QStringLiteral("ABC01234"));
    setText("YearEdit", QStringLiteral("2005"));
    setText("MonthEdit", QStringLiteral("3"));
    setText("DayEdit", QStringLiteral("7"));
    setText("FileSizeEdit", QStringLiteral("100"));
    // Not a number on purpose: the reference count is read as 0 and does not refuse OK, unlike the
    // date and size fields.
    setText("RefNumEdit", QStringLiteral("many"));
    child<QRadioButton>("FileSizeLowerRadio")->click();
    child<QRadioButton>("DateLowerRadio")->click();
    ASSERT_TRUE(pressOk());
    const SearchCriteria& c = dialog->criteria();
    EXPECT_EQ(c.Substring, QByteArray("gif"));
    EXPECT_FALSE(c.CaseSensitive);
    EXPECT_EQ(c.UploaderId, QByteArray("ABC01234"));
    // Month and day are typed as single digits and padded with zeros, giving a date of fixed
    // width.
    EXPECT_EQ(c.Date, QByteArray("2005/03/07"));
    EXPECT_FALSE(c.DateOnOrAfter);
    // The field holds kilobytes and the criteria hold bytes, so 100 becomes 102400.
    EXPECT_EQ(c.SizeLimit, 100 * 1024);
    EXPECT_FALSE(c.SizeAtLeast);
    EXPECT_EQ(c.RefCountLimit, 0);
    EXPECT_TRUE(c.RefCountAtLeast);
    EXPECT_FALSE(c.Narrow);
    EXPECT_TRUE(dialog->range().empty()); // nothing in the range list
}

TEST_F(SearchControlTest, ANonIntegerFieldRefusesOk)
{
    host.context.CurrentForumName = "FSOLO";
    host.context.CurrentLibraryNo = 8;
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->prepare({});
    setText("SearchSubEdit", QStringLiteral("first"));
    // An accepted OK sets the known state, the text "first" and one library, that the refused
    // attempts below must leave alone.
    ASSERT_TRUE(pressOk());
    ASSERT_EQ(dialog->range().size(), 1u);

    const std::pair<const char*, const char*> cases[] = {
        {"YearEdit", "日付の年"},
        {"MonthEdit", "日付の月"},
        {"DayEdit", "日付の日"},
        {"FileSizeEdit", "ﾌｧｲﾙｻｲｽﾞ"},
    };
    dialog->show();
    for (const auto& [edit, name] : cases) {
        host.prompts.clearEvents();
        const QString before = child<QLineEdit>(edit)->text();
        // The text starts with digits, so a conversion that stops at the first bad character would
        // accept it as 12.
        setText(edit, QStringLiteral("12a"));
        // A valid field and the range list are changed too. If OK stored anything before checking
        // the numbers, the text or the range size would give it away.
        setText("SearchSubEdit", QStringLiteral("second"));
        rangeList()->clear();
        EXPECT_FALSE(pressOk()) << edit;
        EXPECT_TRUE(dialog->isVisible()) << edit;
        ASSERT_EQ(host.prompts.boxes().size(), 1u) << edit;
        EXPECT_EQ(host.prompts.boxes()[0].box, BoxKind::Warning);
        EXPECT_TRUE(host.prompts.boxes()[0].text.contains(QString::fromUtf8(name)))
            << host.prompts.boxes()[0].text.toStdString();
        // Neither the criteria nor the range changed.
        EXPECT_EQ(dialog->criteria().Substring, QByteArray("first")) << edit;
        EXPECT_EQ(dialog->range().size(), 1u) << edit;
        // Restored so that the next row has a single bad field and the warning can be matched to
        // it.
        setText(edit, before);
    }
    dialog->hide();
}

TEST_F(SearchControlTest, ARegularExpressionThatDoesNotCompileRefusesOk)
{
    host.context.CurrentForumName = "FSOLO";
    host.context.CurrentLibraryNo = 8;
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(regex.isLoaded());
    dialog->prepare({});
    setText("SearchSubEdit", QStringLiteral("first"));
    ASSERT_TRUE(pressOk());

    struct Case {
        const char* name;
        const char* explanation;
        bool useRegex;
        bool fuzzy;
        const char* refusedField; // null: OK goes ahead
    };
    // The second row has a valid name and a broken explanation, so the two fields are checked
    // separately. The third shows that fuzzy matching does not bypass the check. Empty patterns
    // are accepted.
    const Case cases[] = {
        {"SHOGI(12", "", true, false, "ﾃﾞｰﾀ名に含まれる文字列"},
        {"SHOGI12", "十字[キ", true, false, "説明文に含まれる文字列"},
        {"将棋(", "", true, true, "ﾃﾞｰﾀ名に含まれる文字列"},
        {"SHOGI(12", "", false, false, nullptr}, // plain text: a parenthesis is only a character
        {"SHOGI12[0-9]*\\.(LZH|ZIP)", "十字キー", true, false, nullptr},
        {"", "", true, false, nullptr},
    };
    auto* regexCheck = child<QCheckBox>("RegularExpressionCheck");
    auto* fuzzyCheck = child<QCheckBox>("AimaiCheck");
    dialog->show();
    for (const Case& c : cases) {
        const QString label = QString::fromUtf8(c.name) + u'|' + QString::fromUtf8(c.explanation);
        host.prompts.clearEvents();
        // A click toggles, so the box is clicked only if its state differs from what the row
        // wants.
        if (regexCheck->isChecked() != c.useRegex)
            regexCheck->click();
        // Without the regular expression option the fuzzy box is already cleared and locked, so
        // there is nothing to set.
        if (c.useRegex && fuzzyCheck->isChecked() != c.fuzzy)
            fuzzyCheck->click();
        setText("SearchSubEdit", QString::fromUtf8(c.name));
        setText("SearchExplEdit", QString::fromUtf8(c.explanation));
        if (!c.refusedField) {
            EXPECT_TRUE(pressOk()) << label.toStdString();
            EXPECT_TRUE(host.prompts.boxes().empty()) << label.toStdString();
            EXPECT_EQ(dialog->criteria().Substring, cp932::fromUnicode(QString::fromUtf8(c.name)));
            // An accepted OK closes the dialog. It is shown again so that the next row starts from
            // a visible one.
            dialog->show();
            continue;
        }
        // A copy, since it is compared after the refused OK with what the dialog holds then.
        const SearchCriteria before = dialog->criteria();
        EXPECT_FALSE(pressOk()) << label.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(host.prompts.boxes().size(), 1u) << label.toStdString();
        EXPECT_EQ(host.prompts.boxes()[0].box, BoxKind::Warning);
        EXPECT_TRUE(host.prompts.boxes()[0].text.contains(QString::fromUtf8(c.refusedField)))
            << host.prompts.boxes()[0].text.toStdString();
        EXPECT_EQ(dialog->criteria().Substring, before.Substring) << label.toStdString();
    }
    dialog->hide();
}

TEST_F(SearchControlTest, TextThatShiftJisCannotHoldRefusesOk)
{
    host.context.CurrentForumName = "FSOLO";
    host.context.CurrentLibraryNo = 8;
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->prepare({});
    setText("SearchSubEdit", QStringLiteral("first"));
    ASSERT_TRUE(pressOk());

    const std::pair<const char*, const char*> cases[] = {
        {"SearchSubEdit", "ﾃﾞｰﾀ名に含まれる文字列"},
        {"SearchExplEdit", "説明文に含まれる文字列"},
        {"SearchIDEdit", "掲載者ID"},
    };
    dialog->show();
    for (const auto& [edit, name] : cases) {
        // The first text has no character that CP932 can hold. The second begins with three that
        // it can, so a check of the first character alone would let it through.
        for (const QString& text : {QStringLiteral("한글"), QStringLiteral("LZH€")}) {
            host.prompts.clearEvents();
            // Set before the field under test, because in the first case both are the same field
            // and the bad text must win. In the other cases "second" would show up in the criteria
            // if OK stored anything.
            setText("SearchSubEdit", QStringLiteral("second"));
            setText(edit, text);
            EXPECT_FALSE(pressOk()) << edit;
            EXPECT_TRUE(dialog->isVisible()) << edit;
            ASSERT_EQ(host.prompts.boxes().size(), 1u) << edit;
            EXPECT_EQ(host.prompts.boxes()[0].box, BoxKind::Warning);
            EXPECT_TRUE(host.prompts.boxes()[0].text.contains(QString::fromUtf8(name)))
                << host.prompts.boxes()[0].text.toStdString();
            EXPECT_EQ(dialog->criteria().Substring, QByteArray("first")) << edit;
            // Emptied so that the bad text does not stay behind and cause the refusal in the next
            // case.
            setText(edit, QString());
        }
    }
    // Every character of CP932 goes through, half-width katakana and NEC signs included.
    host.prompts.clearEvents();
    setText("SearchSubEdit", QStringLiteral("ｸｲﾙﾏｯﾌﾟ①髙"));
    EXPECT_TRUE(pressOk());
    EXPECT_TRUE(host.prompts.boxes().empty());
    EXPECT_EQ(dialog->criteria().Substring, cp932::fromUnicode(QStringLiteral("ｸｲﾙﾏｯﾌﾟ①髙")));
}

TEST_F(SearchControlTest, TheFileSizeFieldIsRepairedWhenLeft)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Leaving a field is noticed through focus events, which Qt delivers only in an active window,
    // so the dialog has to be shown first.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* size = child<QLineEdit>("FileSizeEdit");
    auto* other = child<QLineEdit>("SearchIDEdit");
    size->setFocus();
    size->setText(QStringLiteral("250"));
    other->setFocus();
    // Leaving the field carries the typed number over to the arrows, so the next step starts from
    // 250.
    EXPECT_EQ(child<NumberUpDown>("UpDown1")->position(), 250);
    EXPECT_EQ(size->text(), QStringLiteral("250"));
    size->setFocus();
    size->setText(QStringLiteral("lots"));
    other->setFocus();
    // Text that is no number is replaced by the last accepted value, 250, and not by the initial
    // 0.
    EXPECT_EQ(size->text(), QStringLiteral("250"));
    dialog->hide();
}

TEST_F(SearchControlTest, ShowingFillsTheAddTreeAndFocusesTheText)
{
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // FillAddTree() is not called in this test, so the single root shows that showing the dialog
    // fills the tree.
    EXPECT_EQ(addTree()->topLevelItemCount(), 1);
    EXPECT_TRUE(test::waitFor([&] { return dialog->focusWidget() == child<QLineEdit>("SearchSubEdit"); }, 2000));
    dialog->hide();
}

TEST_F(SearchControlTest, HelpAsksForTheDialogsTopic)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // A spy records signals from its construction on, so it has to exist before the click.
    QSignalSpy help(dialog.get(), &TSearchControl::helpRequested);
    child<QPushButton>("Button3")->click();
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help.at(0).at(0).toString(), QStringLiteral("SearchDialog"));
}

TEST_F(SearchControlTest, CancelLeavesCriteriaAndRangeAsTheyWere)
{
    host.context.CurrentForumName = "FSOLO";
    host.context.CurrentLibraryNo = 8;
    ASSERT_NO_FATAL_FAILURE(start());
    dialog->prepare({});
    setText("SearchSubEdit", QStringLiteral("kept"));
    // OK stores the criteria and the range; the changes after it reach only the widgets.
    ASSERT_TRUE(pressOk());
    setText("SearchSubEdit", QStringLiteral("dropped"));
    rangeList()->clear();
    child<QPushButton>("Button2")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(dialog->criteria().Substring, QByteArray("kept"));
    // The range list was cleared, yet one library remains: the accepted range is kept apart from
    // the list on screen.
    EXPECT_EQ(dialog->range().size(), 1u);
    // The fields keep what was typed.
    EXPECT_EQ(child<QLineEdit>("SearchSubEdit")->text(), QStringLiteral("dropped"));
}

} // namespace
} // namespace qm
