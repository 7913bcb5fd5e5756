#pragma once
// "ファイル名の入力": the dialog that asks for another download file name, with a warning
// above the name field saying why. OK takes the field as it is; the caller checks it.
#include "pad/FileNameQuestion.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class TFileInputForm final : public QDialog {
    Q_OBJECT
public:
    explicit TFileInputForm(QWidget* parent = nullptr);

    QLabel* warningLabel() const { return WarningLabel; }
    QLineEdit* fileName() const { return FileName; }
    // Shows `text` above the name field (hidden while empty).
    void setWarning(const QString& text);

private:
    void Button1Click();

    QLabel* WarningLabel = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* FileName = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

// The FileNameQuestion of the window: a modal TFileInputForm centred on the screen.
class DialogFileNameQuestion final : public FileNameQuestion {
public:
    explicit DialogFileNameQuestion(QWidget* parent = nullptr) : parent_(parent) {}
    std::optional<QString> askFileName(const QString& warning, const QString& initial) override;

private:
    QWidget* parent_;
};

} // namespace qm
