#pragma once
// "検索": the search criteria dialog. The user states what to look for (text in the data name,
// uploader ID, date, size, reference count) and where (the range: entries of Tidewire's object
// tree), or, opened on the result tab, narrows the previous hits. OK builds the SearchCriteria
// and the SearchRange that the window's search then uses.
//
// Created once, by the first Find command, and kept for the run, so every field keeps its
// state from one search to the next. The range list and the add-range tree refer to entries
// of the shared object tree: call forgetObjectTree() before that tree is released.
#include "search/CriteriaFields.h"
#include "search/SearchCriteria.h"
#include "search/SearchRange.h"

#include <QDialog>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTreeWidgetItem;

namespace qm {

class ListingHost;
class ObjectTree;
class RegexLibrary;
class TAddSearchNodeForm;
class NumberUpDown;
struct InspectorObject;

namespace settings {
class Settings;
}

// What the Find command knows of the window when it opens the dialog.
struct SearchPreparation {
    // The inspector's selected entry when the inspector has the keyboard focus; null otherwise.
    InspectorObject* focusedInspectorEntry = nullptr;
    // The search result tab is the active tab: the dialog offers the narrowing search.
    bool resultTabActive = false;
};

class TSearchControl final : public QDialog {
    Q_OBJECT
public:
    // Loads the regular-expression library and reads the options "UpperDistinguish",
    // "RegularExpress" and "Aimai" from `own`. Everything given outlives the dialog; `host`
    // supplies the listing context, the log folder, the prompt and the command runner.
    TSearchControl(ObjectTree& tree, ListingHost& host, settings::Settings& own, RegexLibrary& regex,
                   QWidget* parent = nullptr);
    // Writes the three options back, unless the settings key is gone.
    ~TSearchControl() override;

    // Before each showing: the inspector's focused selection, the result-tab mode, and the open
    // listing's library (or its forum) as the default range.
    void prepare(const SearchPreparation& state);

    // What the last OK built (defaults and an empty range before the first).
    const SearchCriteria& criteria() const { return criteria_; }
    const SearchRange& range() const { return range_; }

    // The entries of the range list, top to bottom.
    std::vector<InspectorObject*> rangeEntries() const;
    TAddSearchNodeForm& addForm() const { return *addForm_; }

    // Activation: refills the add-range tree and puts the focus into SearchSubEdit.
    void FormActivate();
    // Fills the add-range tree with the entries that are not in the range.
    void FillAddTree();
    // Adds the add-range tree's selected entry to the range (a beep when none is selected).
    void AddRangeItem();
    // Makes the add-range tree's first node (the root, when shown) the range.
    void AllNodeButtonClick();
    // Deletes the selected range items (a beep when none is selected).
    void DeleteRangeItems();
    // Empties the range list and the add-range tree; the object tree is about to go.
    void forgetObjectTree();

signals:
    // The help button: the help window opens at `topic`.
    void helpRequested(const QString& topic);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void loadOptions();
    void saveOptions();
    // The rule of RegularExpressionCheck over the case and fuzzy boxes.
    void applyOptionCoupling();
    // The range controls are shown exactly when SiboriCheck is off.
    void SiboriCheckClick();
    void FileSizeEditExit();
    void Button1Click();
    void AddButtonClick();
    CriteriaFields fields() const;
    // The text field whose regular expression does not compile; null when both do (or no
    // regular expression is asked for).
    QLineEdit* unusablePattern(const SearchCriteria& criteria) const;
    // The first of the text fields (name, explanation, uploader ID) holding a character CP932
    // has not; null when none does.
    QLineEdit* unencodableText() const;
    // A text field's label as the messages name it.
    QString textFieldName(const QLineEdit* edit) const;

    // The range list's item for `entry`, appended.
    void appendRangeItem(InspectorObject* entry);
    bool isRangeEntry(const InspectorObject* entry) const;
    // Deletes an add-range node with its subtree; entries shown there forget the node.
    void deleteAddNode(QTreeWidgetItem* node);
    void clearAddTree();
    void addTreeNodes(QTreeWidgetItem* parent, InspectorObject* first);
    void AddTreeExpanding(QTreeWidgetItem* node);
    // ExpandForumObject on a forum's item, of the inspector or of the add-range tree.
    void expandForumItem(QTreeWidgetItem* item);

    ObjectTree& tree_;
    ListingHost& host_;
    settings::Settings& own_;
    RegexLibrary& regex_;
    SearchCriteria criteria_;
    SearchRange range_;
    TAddSearchNodeForm* addForm_ = nullptr;

    // Controls, each with its form name as object name.
    QLineEdit* searchSubEdit_ = nullptr;
    QLineEdit* explanationEdit_ = nullptr; // the explanation text, under the name's options
    QCheckBox* subDistinguishCaseCheck_ = nullptr;
    QCheckBox* regularExpressionCheck_ = nullptr;
    QCheckBox* aimaiCheck_ = nullptr;
    QLabel* jreLabel_ = nullptr;
    QLineEdit* searchIdEdit_ = nullptr;
    QLineEdit* yearEdit_ = nullptr;
    NumberUpDown* yearUpDown_ = nullptr;
    QLineEdit* monthEdit_ = nullptr;
    NumberUpDown* monthUpDown_ = nullptr;
    QLineEdit* dayEdit_ = nullptr;
    NumberUpDown* dayUpDown_ = nullptr;
    QRadioButton* dateAfterRadio_ = nullptr;
    QRadioButton* dateLowerRadio_ = nullptr;
    QLineEdit* fileSizeEdit_ = nullptr;
    NumberUpDown* fileSizeUpDown_ = nullptr;
    QRadioButton* sizeAtLeastRadio_ = nullptr;
    QRadioButton* fileSizeLowerRadio_ = nullptr;
    QLineEdit* refNumEdit_ = nullptr;
    QRadioButton* refAtLeastRadio_ = nullptr;
    QRadioButton* refLowerRadio_ = nullptr;
    QLabel* nodeListLabel_ = nullptr;
    QListWidget* listView_ = nullptr;
    QCheckBox* siboriCheck_ = nullptr;
    QPushButton* allNodeButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
};

} // namespace qm
