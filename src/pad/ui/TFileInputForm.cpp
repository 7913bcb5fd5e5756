/*
 * Asks the user for a file name in a modal dialog. Each call of askFileName builds a new form,
 * fills it, centres it and runs it, so nothing carries over from an earlier question. It returns
 * the field's text after OK, which may be empty or unchanged, and no value when the dialog ends in
 * another way.
 */
#include "TFileInputForm.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qm {

TFileInputForm::TFileInputForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FileInputForm"));
    setWindowTitle(QStringLiteral("ファイル名の入力"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    WarningLabel = new QLabel(this);
    WarningLabel->setObjectName(QStringLiteral("WarningLabel"));
    // With plain text, characters such as < in a warning are shown as they are and not read as
    // markup.
    WarningLabel->setTextFormat(Qt::PlainText);
    WarningLabel->hide();
    Label1 = new QLabel(QStringLiteral("ファイル名"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    FileName = new QLineEdit(this);
    FileName->setObjectName(QStringLiteral("FileName"));
    FileName->setMinimumWidth(260);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter in the name field then presses OK.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WarningLabel);
    layout->addWidget(Label1);
    layout->addWidget(FileName);
    layout->addLayout(buttons);
    // A fixed frame: the dialog keeps the size its contents ask for.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFileInputForm::setWarning(const QString& text)
{
    WarningLabel->setText(text);
    // A hidden label takes no room in the layout, so the dialog is smaller without a warning.
    WarningLabel->setVisible(!text.isEmpty());
}

void TFileInputForm::Button1Click() { accept(); }

std::optional<QString> DialogFileNameQuestion::askFileName(const QString& warning, const QString& initial)
{
    TFileInputForm form(parent_);
    form.setWarning(warning);
    form.fileName()->setText(initial);
    // The size has to be settled after the texts are set and before the move, because the centring
    // below uses the form's rectangle.
    form.adjustSize();
    // Without a primary screen the position is left to Qt and the window system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.fileName()->text();
}

} // namespace qm
