/*
 * Asks the user through modal Qt dialogs and turns each outcome into a plain answer, index or
 * optional value. message() and choose() work alike: a static builder makes the box, exec() blocks
 * until it closes, and a static reader maps the clicked button back. The readers need the box
 * alive, so a unique_ptr holds it until the answer is taken. The other dialogs use Qt's static
 * functions, and a cancelled one gives nullopt.
 */
#include "QtPrompt.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>
#include <vector>

namespace qm {

namespace {
QMessageBox::Icon iconOf(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Information: return QMessageBox::Information;
    case BoxKind::Warning: return QMessageBox::Warning;
    case BoxKind::Error: return QMessageBox::Critical;
    case BoxKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Ties a Qt button to the answer it stands for and the caption it shows.
struct ButtonSpec {
    QMessageBox::StandardButton button;
    BoxAnswer answer;
    const char16_t* text;
};

constexpr ButtonSpec OkButton{QMessageBox::Ok, BoxAnswer::Ok, u"OK"};
constexpr ButtonSpec CancelButton{QMessageBox::Cancel, BoxAnswer::Cancel, u"ｷｬﾝｾﾙ"};
constexpr ButtonSpec YesButton{QMessageBox::Yes, BoxAnswer::Yes, u"はい(&Y)"};
constexpr ButtonSpec NoButton{QMessageBox::No, BoxAnswer::No, u"いいえ(&N)"};
// Searched both ways, by answer in standardOf() and by button in answerOf(), so a button used in
// buttonsOf() must be listed here too.
constexpr ButtonSpec AllButtons[] = {OkButton, CancelButton, YesButton, NoButton};

std::vector<ButtonSpec> buttonsOf(BoxButtons buttons)
{
    switch (buttons) {
    case BoxButtons::Ok: return {OkButton};
    case BoxButtons::OkCancel: return {OkButton, CancelButton};
    case BoxButtons::YesNo: return {YesButton, NoButton};
    case BoxButtons::YesNoCancel: return {YesButton, NoButton, CancelButton};
    }
    return {OkButton};
}

QMessageBox::StandardButton standardOf(BoxAnswer answer)
{
    for (const auto& spec : AllButtons)
        if (spec.answer == answer)
            return spec.button;
    return QMessageBox::Ok;
}
} // namespace

void QtPrompt::beep(BeepKind) { QApplication::beep(); }

QString QtPrompt::defaultTitle(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Information: return QStringLiteral("情報");
    case BoxKind::Warning: return QStringLiteral("警告");
    case BoxKind::Error: return QStringLiteral("ｴﾗｰ");
    case BoxKind::Confirmation: return QStringLiteral("確認");
    }
    return {};
}

QMessageBox* QtPrompt::makeBox(QWidget* parent, BoxKind kind, const QString& text, BoxButtons buttons,
                               const QString& title, std::optional<BoxAnswer> defaultButton)
{
    auto* box = new QMessageBox(parent);
    box->setIcon(iconOf(kind));
    box->setWindowTitle(title.isEmpty() ? defaultTitle(kind) : title);
    box->setText(text);
    // Plain text keeps a message that holds something like <b> literal; QMessageBox would
    // otherwise guess the format and might render it as markup.
    box->setTextFormat(Qt::PlainText);
    QMessageBox::StandardButtons standard;
    const auto specs = buttonsOf(buttons);
    for (const auto& spec : specs)
        standard |= spec.button;
    box->setStandardButtons(standard);
    // The buttons exist only once setStandardButtons() has run; before that button() returns null.
    // The captions replace Qt's own texts.
    for (const auto& spec : specs)
        box->button(spec.button)->setText(QString::fromUtf16(spec.text));
    box->setDefaultButton(standardOf(defaultButtonOf(buttons, defaultButton)));
    // Esc or closing the window then counts as a click on this button.
    box->setEscapeButton(box->button(standardOf(escapeAnswer(buttons))));
    return box;
}

BoxAnswer QtPrompt::answerOf(const QMessageBox& box)
{
    const auto* clicked = box.clickedButton();
    // button() gives null for a button the box lacks, so a null `clicked` must not be compared: in
    // an OK/Cancel box it would match the absent Yes button and answer Yes.
    for (const auto& spec : AllButtons)
        if (clicked && clicked == box.button(spec.button))
            return spec.answer;
    return BoxAnswer::Cancel;
}

BoxAnswer QtPrompt::message(BoxKind kind, const QString& text, BoxButtons buttons, const QString& title,
                            std::optional<BoxAnswer> defaultButton)
{
    std::unique_ptr<QMessageBox> box(makeBox(parent_, kind, text, buttons, title, defaultButton));
    box->exec();
    const auto* clicked = box->clickedButton();
    // Without a clicked button answerOf() would say Cancel whatever the box offers; here the
    // button set decides.
    if (!clicked)
        return escapeAnswer(buttons);
    return answerOf(*box);
}

QMessageBox* QtPrompt::makeChoiceBox(QWidget* parent, BoxKind kind, const QString& text, const QStringList& captions,
                                     int escapeIndex, const QString& title)
{
    auto* box = new QMessageBox(parent);
    box->setIcon(iconOf(kind));
    box->setWindowTitle(title.isEmpty() ? defaultTitle(kind) : title);
    box->setText(text);
    box->setTextFormat(Qt::PlainText);
    // ActionRole keeps the buttons in the order given whatever the platform's button layout.
    for (const QString& caption : captions)
        box->addButton(caption, QMessageBox::ActionRole);
    // The position in this list is the caption's index, and choiceOf() looks the clicked button up
    // in the same list.
    const auto buttons = box->buttons();
    if (!buttons.isEmpty())
        box->setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    // An index outside the list, such as -1, names no button, so the choice of an escape button is
    // left to QMessageBox.
    if (escapeIndex >= 0 && escapeIndex < buttons.size())
        box->setEscapeButton(buttons[escapeIndex]);
    return box;
}

int QtPrompt::choiceOf(const QMessageBox& box, int escapeIndex)
{
    // indexOf() gives -1 when no button was clicked, and the caller's escapeIndex is then returned
    // unchanged, even if it lies outside the captions.
    const int index = int(box.buttons().indexOf(box.clickedButton()));
    return index >= 0 ? index : escapeIndex;
}

int QtPrompt::choose(BoxKind kind, const QString& text, const QStringList& captions, int escapeIndex,
                     const QString& title)
{
    std::unique_ptr<QMessageBox> box(makeChoiceBox(parent_, kind, text, captions, escapeIndex, title));
    box->exec();
    return choiceOf(*box, escapeIndex);
}

std::optional<QString> QtPrompt::inputText(const QString& title, const QString& label, const QString& initial)
{
    // Tells a cancelled dialog from an empty text that was accepted: the latter comes back as an
    // empty string, not as nullopt.
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, title, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtPrompt::browseFolder(const QString& title, const QString& start)
{
    const QString folder = QFileDialog::getExistingDirectory(parent_, title, start);
    // The file dialogs have no separate flag; an empty path is how they report a cancel.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<QString> QtPrompt::saveFile(const QString& title, const QString& startPath)
{
    const QString path = QFileDialog::getSaveFileName(parent_, title, startPath);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QColor> QtPrompt::chooseColor(const QColor& initial)
{
    const QColor color = QColorDialog::getColor(initial, parent_);
    // A cancelled colour dialog returns an invalid colour.
    if (!color.isValid())
        return std::nullopt;
    return color;
}

std::optional<QFont> QtPrompt::chooseFont(const QFont& initial)
{
    // On cancel getFont() returns `initial`, a usable font, so only this flag shows that nothing
    // was chosen.
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent_);
    if (!ok)
        return std::nullopt;
    return font;
}

} // namespace qm
