#pragma once
// The settings dialog "環境設定": the start-up choices, the search page size and the download
// tray size on its first page, the colours and fonts of the four window slots on its second.
// Colour and font changes act on the window's slot arrays at once (and stay when the dialog is
// cancelled); OK stores the first page and hands it to the window (EnvChoices).
#include "settings/EnvChoices.h"
#include "settings/SlotStyles.h"

#include <QColor>
#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace qm {

class NumberUpDown;
class Prompt;

class TEnvSetForm final : public QDialog {
    Q_OBJECT
public:
    // `own`, `colors` and `fonts` are the main window's and outlive the dialog.
    TEnvSetForm(settings::Settings& own, settings::SlotColors& colors, settings::SlotFonts& fonts,
                settings::EnvSetHooks window, Prompt& prompt, QWidget* parent = nullptr);

    // The help topic of this dialog.
    static QString helpTopic() { return QStringLiteral("SetEnv"); }

signals:
    // The help button: the window shows its help at `topic`.
    void helpRequested(const QString& topic);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildSettingsPage(QWidget* page);
    void buildStylePage(QWidget* page);
    void FormCreate();
    void WindowCustomizeListClick();
    void WindowColorButtonClick();
    void WindowFontColorButtonClick();
    void Button5Click();
    void DefaultColorButtonClick();
    void Button1Click();
    void Button3Click();
    // The selected slot, 0 when none is.
    int slot() const;
    // The swatches and the preview show the slot's colours and font.
    void showSlot();

    settings::Settings& own_;
    settings::SlotColors& WindowColors;
    settings::SlotFonts& WindowFonts;
    settings::EnvSetHooks window_;
    Prompt& prompt_;
    // The colour dialog opens where it was left, unless told otherwise (it starts on black).
    QColor colorDialogColor_{Qt::black};

    QTabWidget* pageControl_ = nullptr;
    QCheckBox* fullChangeCheck_ = nullptr;
    QCheckBox* inspectorDispCheck_ = nullptr;
    QLineEdit* archTrayWidthEdit_ = nullptr;
    NumberUpDown* archTrayWidthUpDown_ = nullptr;
    QLineEdit* pageOffsetEdit_ = nullptr;
    NumberUpDown* upDown1_ = nullptr;
    QCheckBox* win98Check_ = nullptr;
    QListWidget* windowCustomizeList_ = nullptr;
    QPushButton* windowColorButton_ = nullptr;
    QPushButton* windowFontColorButton_ = nullptr;
    QFrame* windowColorPanel_ = nullptr;
    QFrame* fontColorPanel_ = nullptr;
    QPushButton* fontButton_ = nullptr;
    QPushButton* defaultColorButton_ = nullptr;
    QLabel* windowExamplePanel_ = nullptr;
};

} // namespace qm
