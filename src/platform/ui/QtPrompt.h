#pragma once
// The real Prompt: QMessageBox with the kind's icon and the program's Japanese button texts
// ("OK", "ｷｬﾝｾﾙ", "はい(&Y)", "いいえ(&N)"), QInputDialog, the folder browser,
// the colour and font dialogs. Every dialog is modal to the parent widget (none: application
// modal). Beeps go to QApplication::beep; the platform has one sound for every kind.
#include "platform/Prompt.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;

namespace qm {

class QtPrompt final : public Prompt {
public:
    explicit QtPrompt(QWidget* parent = nullptr) : parent_(parent) {}

    // The window the dialogs are modal to.
    void setParent(QWidget* parent) { parent_ = parent; }
    QWidget* parent() const { return parent_; }

    using Prompt::beep;
    void beep(BeepKind kind) override;
    BoxAnswer message(BoxKind kind, const QString& text, BoxButtons buttons, const QString& title = {},
                      std::optional<BoxAnswer> defaultButton = std::nullopt) override;
    std::optional<QString> inputText(const QString& title, const QString& label, const QString& initial) override;
    int choose(BoxKind kind, const QString& text, const QStringList& captions, int escapeIndex,
               const QString& title = {}) override;
    std::optional<QString> browseFolder(const QString& title, const QString& start) override;
    std::optional<QString> saveFile(const QString& title, const QString& startPath) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;

    // The caption a box of this kind shows when it is given none.
    static QString defaultTitle(BoxKind kind);
    // Builds the box message() shows (not yet shown); the caller owns it. For tests and for
    // callers that need a non-modal box.
    static QMessageBox* makeBox(QWidget* parent, BoxKind kind, const QString& text, BoxButtons buttons,
                                const QString& title = {}, std::optional<BoxAnswer> defaultButton = std::nullopt);
    // The answer of a finished box made by makeBox.
    static BoxAnswer answerOf(const QMessageBox& box);
    // Builds the box choose() shows: one button per caption, in order, the first the default.
    static QMessageBox* makeChoiceBox(QWidget* parent, BoxKind kind, const QString& text, const QStringList& captions,
                                      int escapeIndex, const QString& title = {});
    // The index answered by a finished box made by makeChoiceBox.
    static int choiceOf(const QMessageBox& box, int escapeIndex);

private:
    QPointer<QWidget> parent_;
};

} // namespace qm
