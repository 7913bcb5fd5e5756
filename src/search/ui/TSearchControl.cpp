/*
 * Lets the user enter search criteria and pick a range of object tree entries, and turns both into
 * criteria_ and range_ when OK succeeds. The range list and the add-range tree complement each
 * other: an entry in the list is left out of the tree with its subtree, and the tree is rebuilt
 * from the list on each activation. Both hold raw pointers to entries of the shared object tree,
 * so forgetObjectTree() has to run while those entries still exist. prepare() sets the starting
 * range before the dialog is shown. Options are read in the constructor and written back in the
 * destructor.
 */
#include "TSearchControl.h"

#include "TAddSearchNodeForm.h"

#include "comms/CommsLink.h"
#include "comms/ListingHost.h"
#include "comms/ObjectTree.h"
#include "comms/ui/ObjectItem.h"
#include "comms/ui/SmallIcon.h"
#include "platform/Cp932.h"
#include "platform/Prompt.h"
#include "platform/ui/NumberUpDown.h"
#include "platform/ui/WaitCursor.h"
#include "search/RegexLibrary.h"
#include "search/SearchRangeBuilder.h"
#include "settings/Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace qm {

namespace {

// Role of a range item's entry (a pointer).
constexpr int RangeEntryRole = Qt::UserRole + 1;

// The pointer travels through the item's data as an integer. An item without that data gives 0,
// hence null, just as a null item does.
InspectorObject* rangeEntry(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<InspectorObject*>(item->data(RangeEntryRole).value<quintptr>()) : nullptr;
}

// The buddy makes the caption's & shortcut move the focus to the field, since a label takes none
// itself.
QLabel* buddyLabel(const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* numberEdit(const QString& name, const QString& text, int width, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setFixedWidth(width);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// The arrows step from the integer the field holds, as OK reads it.
qint32 typedInteger(const QString& text, qint32 position) { return fieldInteger(text).value_or(position); }

} // namespace

// The order matters: the widgets exist before the regex library's state is shown on them, and
// loadOptions() comes last because it looks at whether the regex box was left enabled.
TSearchControl::TSearchControl(ObjectTree& tree, ListingHost& host, settings::Settings& own, RegexLibrary& regex,
                               QWidget* parent)
    : QDialog(parent),
      tree_(tree),
      host_(host),
      own_(own),
      regex_(regex)
{
    buildWidgets();
    // The form is a child of this dialog, so it still exists while the destructor's body runs
    // clearAddTree().
    addForm_ = new TAddSearchNodeForm(this);
    connect(addForm_, &TAddSearchNodeForm::addRequested, this, &TSearchControl::AddRangeItem);
    connect(addForm_->tree(), &QTreeWidget::itemExpanded, this, &TSearchControl::AddTreeExpanding);

    if (regex_.LoadRegexLibrary()) {
        jreLabel_->setText(regex_.versionText());
    } else {
        jreLabel_->setText(QStringLiteral("正規表現は使えません"));
        regularExpressionCheck_->setChecked(false);
        aimaiCheck_->setChecked(false);
        regularExpressionCheck_->setEnabled(false);
        aimaiCheck_->setEnabled(false);
    }
    loadOptions();
}

TSearchControl::~TSearchControl()
{
    // The add-range tree's entries must not keep pointers to nodes about to go.
    clearAddTree();
    // An exception leaving a destructor would end the program, so a failed save is only logged.
    try {
        saveOptions();
    } catch (const std::exception& e) {
        qWarning("quillmap: the search options were not saved: %s", e.what());
    }
}

void TSearchControl::buildWidgets()
{
    setObjectName(QStringLiteral("SearchControl"));
    setWindowTitle(QStringLiteral("検索"));

    searchSubEdit_ = new QLineEdit(this);
    searchSubEdit_->setObjectName(QStringLiteral("SearchSubEdit"));
    explanationEdit_ = new QLineEdit(this);
    explanationEdit_->setObjectName(QStringLiteral("SearchExplEdit"));
    explanationEdit_->setToolTip(QStringLiteral("説明文ﾌｧｲﾙに取り込んだ説明文の本文から探します。"
                                                "ﾃﾞｰﾀ名と同じ指定で、1行ずつ調べます (255ﾊﾞｲﾄまで)"));
    subDistinguishCaseCheck_ = new QCheckBox(QStringLiteral("大文字と小文字を区別する(&U)"), this);
    subDistinguishCaseCheck_->setObjectName(QStringLiteral("SubDistinguishCaseCheck"));
    regularExpressionCheck_ = new QCheckBox(QStringLiteral("正規表現(&R)"), this);
    regularExpressionCheck_->setObjectName(QStringLiteral("RegularExpressionCheck"));
    aimaiCheck_ = new QCheckBox(QStringLiteral("あいまい検索(&Z)"), this);
    aimaiCheck_->setObjectName(QStringLiteral("AimaiCheck"));
    // Matches the unchecked regex box at the start. applyOptionCoupling() runs only on a toggle,
    // so the first state has to be set by hand.
    aimaiCheck_->setEnabled(false);
    jreLabel_ = new QLabel(QStringLiteral("JRE32.DLL"), this);
    jreLabel_->setObjectName(QStringLiteral("JreLabel"));

    searchIdEdit_ = new QLineEdit(this);
    searchIdEdit_->setObjectName(QStringLiteral("SearchIDEdit"));
    searchIdEdit_->setFixedWidth(110);

    yearEdit_ = numberEdit(QStringLiteral("YearEdit"), QStringLiteral("1988"), 48, this);
    // Each up-down control takes its edit by reference, so the edit is made first.
    yearUpDown_ = new NumberUpDown(*yearEdit_, 1988, 2020, 1, typedInteger, this);
    yearUpDown_->setObjectName(QStringLiteral("YearUpDown"));
    monthEdit_ = numberEdit(QStringLiteral("MonthEdit"), QStringLiteral("12"), 32, this);
    monthUpDown_ = new NumberUpDown(*monthEdit_, 1, 12, 1, typedInteger, this);
    monthUpDown_->setObjectName(QStringLiteral("MonthUpDown"));
    dayEdit_ = numberEdit(QStringLiteral("DayEdit"), QStringLiteral("31"), 32, this);
    dayUpDown_ = new NumberUpDown(*dayEdit_, 1, 31, 1, typedInteger, this);
    dayUpDown_->setObjectName(QStringLiteral("DayUpDown"));
    dateAfterRadio_ = new QRadioButton(QStringLiteral("この日より後(&P)"), this);
    dateAfterRadio_->setObjectName(QStringLiteral("RadioButton1"));
    dateLowerRadio_ = new QRadioButton(QStringLiteral("この日より前(&Y)"), this);
    dateLowerRadio_->setObjectName(QStringLiteral("DateLowerRadio"));

    fileSizeEdit_ = numberEdit(QStringLiteral("FileSizeEdit"), QStringLiteral("0"), 48, this);
    fileSizeUpDown_ = new NumberUpDown(*fileSizeEdit_, 0, 3000, 10, typedInteger, this);
    fileSizeUpDown_->setObjectName(QStringLiteral("UpDown1"));
    // Leaving the field is seen through eventFilter(), which then calls FileSizeEditExit().
    fileSizeEdit_->installEventFilter(this);
    sizeAtLeastRadio_ = new QRadioButton(QStringLiteral("このﾌｧｲﾙｻｲｽﾞ以上(&W)"), this);
    sizeAtLeastRadio_->setObjectName(QStringLiteral("RadioButton4"));
    fileSizeLowerRadio_ = new QRadioButton(QStringLiteral("このﾌｧｲﾙｻｲｽﾞ以下(&X)"), this);
    fileSizeLowerRadio_->setObjectName(QStringLiteral("FileSizeLowerRadio"));

    refNumEdit_ = numberEdit(QStringLiteral("RefNumEdit"), QStringLiteral("0"), 48, this);
    refAtLeastRadio_ = new QRadioButton(QStringLiteral("この参照数以上(&T)"), this);
    refAtLeastRadio_->setObjectName(QStringLiteral("RadioButton2"));
    refLowerRadio_ = new QRadioButton(QStringLiteral("この参照数以下(&V)"), this);
    refLowerRadio_->setObjectName(QStringLiteral("RefLowerRadio"));
    // Each pair is a choice of its own.
    for (auto [first, second] :
         {std::pair{dateAfterRadio_, dateLowerRadio_}, std::pair{sizeAtLeastRadio_, fileSizeLowerRadio_},
          std::pair{refAtLeastRadio_, refLowerRadio_}}) {
        // All six radio buttons share one parent, and Qt would otherwise allow only one of them to
        // be checked at a time.
        auto* group = new QButtonGroup(this);
        group->addButton(first);
        group->addButton(second);
        // One button of each pair is checked from the start, which lets fields() read just the
        // second one: unchecked means "after" or "at least".
        first->setChecked(true);
    }

    listView_ = new QListWidget(this);
    listView_->setObjectName(QStringLiteral("ListView"));
    listView_->setSelectionMode(QAbstractItemView::SingleSelection);
    listView_->setIconSize(QSize(16, 16));
    // Lets eventFilter() catch the Delete key while the list has the focus.
    listView_->installEventFilter(this);
    nodeListLabel_ = buddyLabel(QStringLiteral("検索範囲(&E)"), listView_, this);
    nodeListLabel_->setObjectName(QStringLiteral("NodeListLabel"));
    siboriCheck_ = new QCheckBox(QStringLiteral("絞り込み検索(&C)"), this);
    siboriCheck_->setObjectName(QStringLiteral("SiboriCheck"));
    // Hidden until prepare() is told that a result tab is active, as there must be a result to
    // narrow.
    siboriCheck_->hide();
    allNodeButton_ = new QPushButton(QStringLiteral("全範囲検索(&G)"), this);
    allNodeButton_->setObjectName(QStringLiteral("AllNodeButton"));
    deleteButton_ = new QPushButton(QStringLiteral("削除(DEL)"), this);
    deleteButton_->setObjectName(QStringLiteral("Button4"));
    addButton_ = new QPushButton(QStringLiteral("追加(&A)"), this);
    addButton_->setObjectName(QStringLiteral("AddButton"));
    okButton_ = new QPushButton(QStringLiteral("&OK"), this);
    okButton_->setObjectName(QStringLiteral("Button1"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancelButton_->setObjectName(QStringLiteral("Button2"));
    helpButton_ = new QPushButton(QStringLiteral("ﾍﾙﾌﾟ(&H)"), this);
    helpButton_->setObjectName(QStringLiteral("Button3"));
    // A QDialog makes an auto-default button the default one while it has the focus. Turning that
    // off keeps Enter on OK wherever the focus is.
    for (QPushButton* b : {allNodeButton_, deleteButton_, addButton_, cancelButton_, helpButton_})
        b->setAutoDefault(false);

    connect(regularExpressionCheck_, &QCheckBox::toggled, this, &TSearchControl::applyOptionCoupling);
    connect(aimaiCheck_, &QCheckBox::toggled, this, &TSearchControl::applyOptionCoupling);
    connect(siboriCheck_, &QCheckBox::toggled, this, &TSearchControl::SiboriCheckClick);
    connect(allNodeButton_, &QPushButton::clicked, this, &TSearchControl::AllNodeButtonClick);
    connect(deleteButton_, &QPushButton::clicked, this, &TSearchControl::DeleteRangeItems);
    connect(addButton_, &QPushButton::clicked, this, &TSearchControl::AddButtonClick);
    connect(okButton_, &QPushButton::clicked, this, &TSearchControl::Button1Click);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton_, &QPushButton::clicked, this, [this] { emit helpRequested(QStringLiteral("SearchDialog")); });

    // Layout: the criteria in a grid, the range below, the dialog's buttons at the bottom.
    auto* criteria = new QGridLayout;
    criteria->setHorizontalSpacing(8);
    // The row number advances with the last widget of a line. For the date, the label, the fields
    // and the first radio button use row, and the second radio button uses row++.
    int row = 0;
    criteria->addWidget(buddyLabel(QStringLiteral("ﾃﾞｰﾀ名に含まれる文字列(&S)"), searchSubEdit_, this), row, 0);
    criteria->addWidget(searchSubEdit_, row++, 1, 1, 3);
    criteria->addWidget(buddyLabel(QStringLiteral("説明文に含まれる文字列(&K)"), explanationEdit_, this), row, 0);
    criteria->addWidget(explanationEdit_, row++, 1, 1, 3);
    auto* options = new QHBoxLayout;
    options->addWidget(subDistinguishCaseCheck_);
    options->addWidget(regularExpressionCheck_);
    options->addWidget(aimaiCheck_);
    options->addStretch();
    criteria->addLayout(options, row++, 1, 1, 3);
    criteria->addWidget(jreLabel_, row++, 1, 1, 3);

    criteria->addWidget(buddyLabel(QStringLiteral("掲載者ID(&I)"), searchIdEdit_, this), row, 0);
    criteria->addWidget(searchIdEdit_, row++, 1, Qt::AlignLeft);

    auto* date = new QHBoxLayout;
    date->setSpacing(2);
    date->addWidget(yearEdit_);
    date->addWidget(yearUpDown_);
    date->addWidget(new QLabel(QStringLiteral("/"), this));
    date->addWidget(monthEdit_);
    date->addWidget(monthUpDown_);
    date->addWidget(new QLabel(QStringLiteral("/"), this));
    date->addWidget(dayEdit_);
    date->addWidget(dayUpDown_);
    date->addStretch();
    criteria->addWidget(buddyLabel(QStringLiteral("日付(&D)"), yearEdit_, this), row, 0);
    criteria->addLayout(date, row, 1);
    criteria->addWidget(dateAfterRadio_, row, 2);
    criteria->addWidget(dateLowerRadio_, row++, 3);

    auto* size = new QHBoxLayout;
    size->setSpacing(2);
    size->addWidget(fileSizeEdit_);
    size->addWidget(fileSizeUpDown_);
    size->addWidget(new QLabel(QStringLiteral("KB"), this));
    size->addStretch();
    criteria->addWidget(buddyLabel(QStringLiteral("ﾌｧｲﾙｻｲｽﾞ(&F)"), fileSizeEdit_, this), row, 0);
    criteria->addLayout(size, row, 1);
    criteria->addWidget(sizeAtLeastRadio_, row, 2);
    criteria->addWidget(fileSizeLowerRadio_, row++, 3);

    criteria->addWidget(buddyLabel(QStringLiteral("参照数(&B)"), refNumEdit_, this), row, 0);
    criteria->addWidget(refNumEdit_, row, 1, Qt::AlignLeft);
    criteria->addWidget(refAtLeastRadio_, row, 2);
    criteria->addWidget(refLowerRadio_, row++, 3);
    criteria->setColumnStretch(1, 1);

    auto* rangeButtons = new QVBoxLayout;
    rangeButtons->addWidget(allNodeButton_);
    rangeButtons->addWidget(addButton_);
    rangeButtons->addWidget(deleteButton_);
    rangeButtons->addStretch();
    auto* range = new QGridLayout;
    range->addWidget(siboriCheck_, 0, 0, 1, 2);
    range->addWidget(nodeListLabel_, 1, 0, 1, 2);
    range->addWidget(listView_, 2, 0);
    range->addLayout(rangeButtons, 2, 1);
    range->setRowStretch(2, 1);
    // The list's column takes the width also while the narrowing search hides the list, so the
    // delete button is not drawn out across the dialog.
    range->setColumnStretch(0, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(helpButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addSpacing(6);
    // The stretch gives the range list the extra height when the dialog grows.
    layout->addLayout(range, 1);
    layout->addLayout(buttons);
    resize(560, 420);
}

// ---- options ---------------------------------------------------------------------------------

void TSearchControl::loadOptions()
{
    // Read before the regex option: when that one is on, its toggle overrides the value set here
    // and forces case sensitivity.
    subDistinguishCaseCheck_->setChecked(own_.read(settings::UpperDistinguish));
    // The box is disabled only when the regex library failed to load; the stored regex and fuzzy
    // options are then not applied.
    if (!regularExpressionCheck_->isEnabled())
        return;
    // Goes before the fuzzy option. If the store holds regex off and fuzzy on, checking the fuzzy
    // box below fires the coupling, which unchecks it again, so fuzzy does not stay on without
    // regex.
    regularExpressionCheck_->setChecked(own_.read(settings::RegularExpress));
    aimaiCheck_->setChecked(own_.read(settings::Aimai));
}

void TSearchControl::saveOptions()
{
    // Uninstalled meanwhile: nothing may bring the key back.
    if (!own_.keyExists())
        return;
    // The three options are written within one edit, from the boxes as they stand when the dialog
    // is destroyed, whether it ended with OK or cancel.
    own_.edit([this](settings::Settings& s) {
        s.write(settings::UpperDistinguish, subDistinguishCaseCheck_->isChecked());
        s.write(settings::RegularExpress, regularExpressionCheck_->isChecked());
        s.write(settings::Aimai, aimaiCheck_->isChecked());
    });
}

// Keeps two rules: with regex on, case sensitivity is checked and locked; with regex off, fuzzy is
// unchecked and locked. Changing a box here can call this method again, but toggled fires only on
// a real change, so it settles at once.
void TSearchControl::applyOptionCoupling()
{
    if (regularExpressionCheck_->isChecked()) {
        // Patterns are matched as written.
        subDistinguishCaseCheck_->setChecked(true);
        subDistinguishCaseCheck_->setEnabled(false);
        aimaiCheck_->setEnabled(true);
    } else {
        // The case box is unlocked but stays checked; the value it had before regex was switched
        // on is not brought back.
        subDistinguishCaseCheck_->setEnabled(true);
        aimaiCheck_->setChecked(false);
        aimaiCheck_->setEnabled(false);
    }
}

// Runs on the box's toggle and also directly from prepare(), so it sets every widget from the
// box's state and does not assume that the state changed.
void TSearchControl::SiboriCheckClick()
{
    const bool rangeShown = !siboriCheck_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{listView_, allNodeButton_, addButton_, nodeListLabel_})
        w->setVisible(rangeShown);
    // It stays in its place, but a narrowing search uses no range: nothing to delete.
    deleteButton_->setEnabled(rangeShown);
}

void TSearchControl::FileSizeEditExit()
{
    // An integer moves the arrows' position along with the text. Anything else is replaced by the
    // last position: with the position at 120 and a text that is no integer, the field goes back
    // to 120.
    if (const auto typed = fieldInteger(fileSizeEdit_->text()))
        fileSizeUpDown_->setPosition(*typed);
    else
        fileSizeEdit_->setText(QString::number(fileSizeUpDown_->position()));
}

// ---- showing -----------------------------------------------------------------------------------

void TSearchControl::prepare(const SearchPreparation& state)
{
    // The entry that may start the range. A focused inspector entry comes first and replaces the
    // old range; otherwise the library or forum of the current listing is tried, and it is used
    // only if the list is empty.
    InspectorObject* candidate = nullptr;
    if (state.focusedInspectorEntry) {
        // Emptying the list here is what lets the candidate pass the empty-list test further down.
        listView_->clear();
        candidate = state.focusedInspectorEntry;
    }

    if (state.resultTabActive) {
        siboriCheck_->show();
    } else {
        siboriCheck_->hide();
        siboriCheck_->setChecked(false);
        // Called directly because setChecked(false) sends no signal when the box was already
        // unchecked, and the range widgets have to be shown either way.
        SiboriCheckClick();
    }

    const ListingContext& context = host_.listingContext();
    if (!candidate && !context.IsFileFindContext && !context.CurrentForumName.isEmpty()) {
        candidate = FindObject(tree_.ObjectTreeRoot, {}, ObjectKind::Forum, context.CurrentForumName);
        // The libraries are looked up through the tree items. A forum without one stays the
        // candidate itself.
        if (candidate && candidate->TreeItem) {
            QTreeWidgetItem* forumItem = candidate->TreeItem;
            // A forum not opened yet has only its placeholder below it, so its libraries must be
            // read before the loop can find the current one.
            if (ObjectItem::hasPlaceholder(forumItem))
                expandForumItem(forumItem);
            for (int i = 0; i < forumItem->childCount(); ++i) {
                InspectorObject* library = ObjectItem::entry(forumItem->child(i));
                // If no child has the current library's number, the loop ends without a change and
                // the whole forum becomes the range.
                if (library && parseDecimal(library->LibraryNo.view()) == context.CurrentLibraryNo) {
                    candidate = library;
                    break;
                }
            }
        }
    }

    // A range left from an earlier showing is kept; the candidate only fills an empty list.
    if (listView_->count() == 0 && candidate) {
        appendRangeItem(candidate);
        QTreeWidget* addTree = addForm_->tree();
        for (QTreeWidgetItemIterator it(addTree); *it; ++it) {
            if (ObjectItem::entry(*it) == candidate) {
                // Takes the new range item out of the add-range tree so that it is not offered
                // twice. The loop stops here because addTreeNodes() gives an entry at most one
                // node.
                deleteAddNode(*it);
                break;
            }
        }
    }
}

void TSearchControl::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The same event also reports the loss of activation, which must not rebuild the tree or move
    // the focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TSearchControl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A platform that activates no window (offscreen) still gets the activation's work.
    if (!isActiveWindow())
        FormActivate();
}

// Rebuilds the add-range tree each time the dialog becomes active, so no pointer to one of its
// nodes may be kept across an activation.
void TSearchControl::FormActivate()
{
    FillAddTree();
    searchSubEdit_->setFocus();
}

// The focus event is only observed and still reaches the edit, which needs it for its own work.
// The Delete key is used up here, so the list does not handle it as well.
bool TSearchControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fileSizeEdit_ && event->type() == QEvent::FocusOut)
        FileSizeEditExit();
    if (watched == listView_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteRangeItems();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- OK --------------------------------------------------------------------------------------

QString TSearchControl::textFieldName(const QLineEdit* edit) const
{
    if (edit == searchSubEdit_)
        return QStringLiteral("ﾃﾞｰﾀ名に含まれる文字列");
    if (edit == explanationEdit_)
        return QStringLiteral("説明文に含まれる文字列");
    // Any edit other than the first two is taken for the uploader ID, so only the three text
    // fields may be passed in.
    return QStringLiteral("掲載者ID");
}

// Gives the first field, in the dialog's order, whose text has a character that Shift-JIS cannot
// hold, or null when all three can be encoded.
QLineEdit* TSearchControl::unencodableText() const
{
    for (QLineEdit* edit : {searchSubEdit_, explanationEdit_, searchIdEdit_}) {
        bool ok = true;
        cp932::fromUnicode(edit->text(), &ok);
        if (!ok)
            return edit;
    }
    return nullptr;
}

// Gives the field whose pattern does not compile. Without regex, or with no library loaded, there
// is nothing to test and the answer is null.
QLineEdit* TSearchControl::unusablePattern(const SearchCriteria& c) const
{
    if (!c.UseRegex || !regex_.isLoaded())
        return nullptr;
    // The pairs refer to the byte arrays inside the criteria without copying them, so they are
    // valid only as long as the criteria are.
    const std::pair<const QByteArray&, QLineEdit*> texts[] = {{c.Substring, searchSubEdit_},
                                                              {c.ExplanationText, explanationEdit_}};
    for (const auto& [pattern, edit] : texts) {
        if (pattern.isEmpty())
            continue;
        const std::unique_ptr<RegexPattern> compiled = regex_.compile(pattern, c.Fuzzy);
        // Only a compiled pattern that calls itself invalid is reported; a null result from
        // compile() is passed over.
        if (compiled && !compiled->isValid())
            return edit;
    }
    return nullptr;
}

// Collects the raw texts and states and checks nothing; turning them into numbers and bytes is
// left to BuildSearchCriteria(), which names the field it cannot read.
CriteriaFields TSearchControl::fields() const
{
    CriteriaFields f;
    f.substring = searchSubEdit_->text();
    f.explanation = explanationEdit_->text();
    f.caseSensitive = subDistinguishCaseCheck_->isChecked();
    f.useRegex = regularExpressionCheck_->isChecked();
    f.fuzzy = aimaiCheck_->isChecked();
    f.uploaderId = searchIdEdit_->text();
    f.year = yearEdit_->text();
    f.month = monthEdit_->text();
    f.day = dayEdit_->text();
    f.dateBefore = dateLowerRadio_->isChecked();
    f.refCount = refNumEdit_->text();
    f.refAtMost = refLowerRadio_->isChecked();
    f.fileSizeKb = fileSizeEdit_->text();
    f.sizeAtMost = fileSizeLowerRadio_->isChecked();
    f.narrow = siboriCheck_->isChecked();
    return f;
}

// Checks run from cheap to costly: encoding, numbers, patterns, and then the range, which may have
// to read forums from Tidewire. A failed field check puts the focus on the field and selects its
// text, and the dialog closes only through accept() at the end.
void TSearchControl::Button1Click()
{
    if (QLineEdit* edit = unencodableText()) {
        // Such a character would be looked for as "?", which no data name is meant to hold.
        host_.prompt().alert(
            BoxKind::Warning,
            QStringLiteral("「%1」にShift-JISで表せない文字が含まれています。").arg(textFieldName(edit)));
        edit->setFocus();
        edit->selectAll();
        return;
    }
    const CriteriaBuild built = BuildSearchCriteria(fields());
    // Missing criteria must come with invalidField set, as it is read without a test.
    if (!built.criteria) {
        // Half-built criteria would start a search nobody asked for: the dialog stays open.
        const CriteriaField field = *built.invalidField;
        host_.prompt().alert(BoxKind::Warning,
                             QStringLiteral("「%1」には整数を入力してください。").arg(criteriaFieldName(field)));
        QLineEdit* edit = field == CriteriaField::Year ? yearEdit_
            : field == CriteriaField::Month            ? monthEdit_
            : field == CriteriaField::Day              ? dayEdit_
                                                       : fileSizeEdit_;
        edit->setFocus();
        edit->selectAll();
        return;
    }
    // Needs the finished criteria because the patterns are compiled from their encoded bytes, not
    // from the text in the fields.
    if (QLineEdit* edit = unusablePattern(*built.criteria)) {
        // The search would run and find nothing, with no word why.
        host_.prompt().alert(BoxKind::Warning,
                             QStringLiteral("「%1」は正規表現として正しくありません。書き方を確かめてください。")
                                 .arg(textFieldName(edit)));
        edit->setFocus();
        edit->selectAll();
        return;
    }
    // Set only once criteria and range are both stored. It tells a finished run from one that
    // stopped early or did not take place.
    bool built_range = false;
    bool tidewireLost = false;
    qsizetype libraries = 0;
    host_.runCommand([&] {
        const WaitCursor wait;
        SearchRange range = BuildSearchRange(
            rangeEntries(),
            [this](InspectorObject& entry) {
                // Called for entries as the range walk reaches them. Only a forum still holding
                // its placeholder is read, so forums already opened cost no further request.
                if (entry.TreeItem && ObjectItem::hasPlaceholder(entry.TreeItem))
                    expandForumItem(entry.TreeItem);
            },
            &tidewireLost);
        // Without Tidewire no library is found: a search over nothing would say "0 hits" as if
        // the picked range had none.
        if (tidewireLost && range.empty())
            return;
        // Counted before the move below, after which the local range can no longer be relied on.
        libraries = static_cast<qsizetype>(range.size());
        // Criteria and range are replaced together, so after a failed attempt both still belong to
        // the last successful OK.
        criteria_ = *built.criteria;
        range_ = std::move(range);
        built_range = true;
    });
    // Three outcomes follow. Tidewire lost with nothing found gives a message, and the dialog
    // stays open. Tidewire lost with 3 libraries found gives a warning naming 3, and the search
    // goes on. With Tidewire still there the dialog closes without a word, even if the range is
    // empty.
    if (tidewireLost && !built_range) {
        host_.prompt().alert(BoxKind::Information, tidewireNotRunningText());
        return;
    }
    // Reached when runCommand() returned without running the command: the dialog stays open and
    // shows no message.
    if (!built_range)
        return;
    if (tidewireLost)
        host_.prompt().alert(BoxKind::Warning,
                             QStringLiteral("Tidewireが応答しなくなったため、検索範囲のうち見つかった"
                                            "%1個のﾗｲﾌﾞﾗﾘだけを検索します")
                                 .arg(libraries));
    accept();
}

// ---- the range list and the add-range tree ----------------------------------------------------

std::vector<InspectorObject*> TSearchControl::rangeEntries() const
{
    // Keeps the list's order and skips items without an entry, so callers get no null pointers.
    std::vector<InspectorObject*> entries;
    for (int i = 0; i < listView_->count(); ++i)
        if (InspectorObject* e = rangeEntry(listView_->item(i)))
            entries.push_back(e);
    return entries;
}

// Does not look for duplicates itself. prepare() calls it with an empty list, and AddRangeItem()
// with an entry from the add-range tree, which leaves range entries out.
void TSearchControl::appendRangeItem(InspectorObject* entry)
{
    const int image = entry == tree_.ObjectTreeRoot ? SmallIcon::Face : ObjectItem::imageForKind(entry->Kind);
    // Giving the list as parent appends the item and hands it over to the list, so nothing has to
    // be freed here.
    auto* item = new QListWidgetItem(SmallIcon::icon(image), ObjectItem::caption(*entry), listView_);
    item->setData(RangeEntryRole, QVariant::fromValue(reinterpret_cast<quintptr>(entry)));
    item->setData(ObjectItem::ImageRole, image);
}

bool TSearchControl::isRangeEntry(const InspectorObject* entry) const
{
    for (int i = 0; i < listView_->count(); ++i)
        if (rangeEntry(listView_->item(i)) == entry)
            return true;
    return false;
}

// Entries outlive the nodes, so their links are cut before the nodes are deleted. A link is
// cleared only if it points at this very node; one that leads to an item of another tree is kept.
void TSearchControl::clearAddTree()
{
    if (!addForm_)
        return;
    QTreeWidget* addTree = addForm_->tree();
    for (QTreeWidgetItemIterator it(addTree); *it; ++it)
        if (InspectorObject* e = ObjectItem::entry(*it); e && e->TreeItem == *it)
            e->TreeItem = nullptr;
    addTree->clear();
}

void TSearchControl::deleteAddNode(QTreeWidgetItem* node)
{
    // Deleting a node deletes its whole subtree, so every entry below it must lose its link first.
    // The pending list walks the subtree without recursion, and the node itself must not be null.
    std::vector<QTreeWidgetItem*> pending{node};
    while (!pending.empty()) {
        QTreeWidgetItem* n = pending.back();
        pending.pop_back();
        if (InspectorObject* e = ObjectItem::entry(n); e && e->TreeItem == n)
            e->TreeItem = nullptr;
        for (int i = 0; i < n->childCount(); ++i)
            pending.push_back(n->child(i));
    }
    delete node;
}

// Builds the tree anew from the object tree minus the current range. The range list therefore has
// to be up to date before this is called.
void TSearchControl::FillAddTree()
{
    clearAddTree();
    if (!tree_.ObjectTreeRoot)
        return;
    addTreeNodes(nullptr, tree_.ObjectTreeRoot);
    // The top level opened, so the first choices show at once; a forum is opened only by the
    // user, as opening it asks Tidewire for each of its libraries.
    QTreeWidget* addTree = addForm_->tree();
    for (int i = 0; i < addTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = addTree->topLevelItem(i);
        // Expanding a node sends itemExpanded to AddTreeExpanding(), which ignores anything but a
        // forum, so this opening asks Tidewire for nothing.
        if (const InspectorObject* e = ObjectItem::entry(node); e && e->Kind != ObjectKind::Forum)
            node->setExpanded(true);
    }
}

// Walks sibling chains with a stack of its own, so deep trees need no recursion. Each stack
// element is the first entry of a chain and the node it goes under; a null parent means the top
// level.
void TSearchControl::addTreeNodes(QTreeWidgetItem* parent, InspectorObject* first)
{
    // Entries of a range item, and their subtrees, are left out; links come from outside, so an
    // entry reached a second time is not added again.
    QSet<const InspectorObject*> inRange;
    for (InspectorObject* e : rangeEntries())
        inRange.insert(e);
    QSet<const InspectorObject*> visited;
    QTreeWidget* addTree = addForm_->tree();
    struct Pending {
        QTreeWidgetItem* parent;
        InspectorObject* first;
    };
    std::vector<Pending> stack{{parent, first}};
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        // Collected in chain order and pushed in reverse. If A and B both have children, B's chain
        // goes on the stack first and A's last, so A's is taken next.
        std::vector<Pending> children;
        // Meeting a visited entry ends the chain, which also stops a Next link that leads back
        // into it.
        for (InspectorObject* e = p.first; e && !visited.contains(e); e = e->Next) {
            visited.insert(e);
            const bool shown =
                e->Kind == ObjectKind::Forum || e->Kind == ObjectKind::Library || e->Kind == ObjectKind::Group;
            // The children are not queued for a skipped entry, so its whole subtree is left out
            // with it. With a forum in the range, its libraries are not offered either.
            if (!shown || inRange.contains(e))
                continue;
            const QStringList text{ObjectItem::caption(*e)};
            auto* node = p.parent ? new QTreeWidgetItem(p.parent, text) : new QTreeWidgetItem(addTree, text);
            ObjectItem::attach(node, e);
            ObjectItem::setImage(node, e == tree_.ObjectTreeRoot ? SmallIcon::Face : ObjectItem::imageForKind(e->Kind));
            if (e->FirstChild)
                children.push_back({node, e->FirstChild});
        }
        // Later siblings' subtrees after earlier ones, as the recursion would add them.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

// Reads a forum's libraries when the user opens its node. A node without a placeholder needs no
// reading, so opening it does not go through runCommand().
void TSearchControl::AddTreeExpanding(QTreeWidgetItem* node)
{
    InspectorObject* e = ObjectItem::entry(node);
    if (!e || e->Kind != ObjectKind::Forum || !ObjectItem::hasPlaceholder(node))
        return;
    host_.runCommand([this, node] { expandForumItem(node); });
}

// Serves both trees: AddTreeExpanding() passes a node of the add-range tree, while prepare() and
// OK pass whatever item the entry is linked to.
void TSearchControl::expandForumItem(QTreeWidgetItem* item)
{
    // Only the inspector's items mark the open listing's library as current: the add-range
    // tree is emptied on every activation, the inspector's items stay.
    const bool inspectorItem = item->treeWidget() != addForm_->tree();
    ExpandForumObject(item, tree_, host_.logFolder(), host_.listingContext(), inspectorItem);
}

void TSearchControl::AddRangeItem()
{
    QTreeWidget* addTree = addForm_->tree();
    // value(0) gives null when nothing is selected; the null entry that follows from it leads to
    // the beep.
    QTreeWidgetItem* node = addTree->selectedItems().value(0);
    InspectorObject* selected = ObjectItem::entry(node);
    if (!selected) {
        host_.prompt().beep(BeepKind::Default);
        return;
    }
    // Drops range items that the new entry covers: with library A of forum F and forum G in the
    // list, picking F leaves G, F. It runs backwards because taking an item out shifts the ones
    // after it. takeItem() hands the item over, so it is deleted here.
    for (int i = listView_->count() - 1; i >= 0; --i)
        if (IsBelowEntry(rangeEntry(listView_->item(i)), selected, tree_.size()))
            delete listView_->takeItem(i);
    appendRangeItem(selected);
    // With its node gone the entry cannot be picked a second time. Links of the entries below it
    // are cleared along with it.
    deleteAddNode(node);
}

void TSearchControl::AllNodeButtonClick()
{
    QTreeWidget* addTree = addForm_->tree();
    if (addTree->topLevelItemCount() == 0)
        return;
    // Making the node current also selects it, and AddRangeItem() works on the selection. The
    // first top-level node then goes into the range just as if the user had picked it.
    addTree->setCurrentItem(addTree->topLevelItem(0));
    AddRangeItem();
}

void TSearchControl::DeleteRangeItems()
{
    const QList<QListWidgetItem*> selected = listView_->selectedItems();
    if (selected.isEmpty()) {
        host_.prompt().beep(BeepKind::Default);
        return;
    }
    // Deleting a list item also takes it out of the list. The selection was fetched as a separate
    // list, so it does not change during the deletion.
    qDeleteAll(selected);
    listView_->update();
    // Comes after the deletion, as the tree is filled with what the range list lacks; the removed
    // entries are thereby offered again.
    FillAddTree();
    update();
}

void TSearchControl::AddButtonClick()
{
    // Returns only when the form is closed. Until then each press of its add button runs
    // AddRangeItem(), so the range list grows while the form stays open.
    addForm_->exec();
    // Back from the add-range dialog: the dialog is active again.
    if (!isActiveWindow())
        FormActivate();
}

// To be called before the object tree is freed or read again: clearAddTree() still writes to the
// entries, and the list items hold plain pointers to them.
void TSearchControl::forgetObjectTree()
{
    clearAddTree();
    listView_->clear();
}

} // namespace qm
