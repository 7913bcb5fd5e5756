/*
 * Builds the two-page settings dialog, fills it from the stored settings and hands the choices
 * back on OK. The constructor creates the controls and connects them, then FormCreate() loads the
 * values and selects the first window slot. The first page's choices stay in its controls until
 * Button1Click() gathers them into an EnvChoices for applyEnvChoices(). The second page works
 * differently: each pick goes straight into WindowColors or WindowFonts, and showSlot() then
 * redraws the swatches and the sample from those arrays. The selected list row is the index into
 * both arrays.
 */
#include "TEnvSetForm.h"

#include "platform/Prompt.h"
#include "platform/ui/NumberUpDown.h"
#include "settings/NumberField.h"
#include "settings/WindowStyle.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

using namespace settings;

namespace {

// The window slots in list order.
const char* const SlotNames[SlotCount] = {"ｲﾝｽﾍﾟｸﾀ", "ﾃﾞｰﾀﾘｽﾄ", "検索ﾘｽﾄ", "説明文ｳｨﾝﾄﾞｳ"};

// Background and text colours that stay as they are while the widget is disabled.
void paint(QWidget* widget, const QColor& background, const QColor& text = {})
{
    // Starts from the widget's present palette so that its other roles survive. The Disabled group
    // is set as well because the inspector's swatches are disabled and must still show their
    // colours. Without a `text` argument the colour is invalid and the text role is left alone.
    QPalette p = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, background);
        if (text.isValid())
            p.setColor(group, QPalette::WindowText, text);
    }
    widget->setPalette(p);
}

QFrame* swatch(const QString& name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A child widget doesn't fill its own background by default; without this the Window colour
    // set by paint() would not show.
    panel->setAutoFillBackground(true);
    panel->setFixedSize(40, 22);
    return panel;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // the one with the focus instead of OK.
    b->setAutoDefault(false);
    return b;
}

// A number field with its up-down and its label, as one row of the first page.
NumberUpDown* numberRow(QGridLayout* grid, int row, const QString& caption, QLineEdit*& edit, const QString& editName,
                        const QString& upDownName, NumberRange range, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    // `edit` is a reference to the caller's pointer: the field is created here and must exist
    // before the up-down is given it below.
    edit = new QLineEdit(parent);
    edit->setObjectName(editName);
    edit->setFixedWidth(60);
    edit->setAlignment(Qt::AlignRight);
    label->setBuddy(edit);
    // The range is captured by value because the up-down keeps using this function after
    // numberRow() has returned. For the page size, 1 to 10000, "20000" becomes 10000, and "abc"
    // leaves the position as it was.
    const auto reading = [range](const QString& text, qint32 position) {
        return positionAfterEdit(text, position, range);
    };
    auto* upDown = new NumberUpDown(*edit, range.min, range.max, 1, reading, parent);
    upDown->setTakesFieldOnFocusOut(true);
    upDown->setObjectName(upDownName);
    auto* field = new QHBoxLayout;
    // No gap, so that the arrows sit against their field and the two look like one control.
    field->setSpacing(0);
    field->addWidget(edit);
    field->addWidget(upDown);
    field->addStretch(1);
    grid->addWidget(label, row, 0);
    grid->addLayout(field, row, 1);
    return upDown;
}

} // namespace

TEnvSetForm::TEnvSetForm(Settings& own, SlotColors& colors, SlotFonts& fonts, EnvSetHooks window, Prompt& prompt,
                         QWidget* parent)
    : QDialog(parent),
      own_(own),
      WindowColors(colors),
      WindowFonts(fonts),
      window_(std::move(window)),
      prompt_(prompt)
{
    setObjectName(QStringLiteral("EnvSetForm"));
    setWindowTitle(QStringLiteral("環境設定"));
    // This replaces the whole set of window flags, so a title bar button that isn't listed here,
    // such as a context help button, is not asked for.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    // The dialog takes the size its contents ask for and the user can't change it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    auto* settingsPage = new QWidget;
    settingsPage->setObjectName(QStringLiteral("TabSheet1"));
    auto* stylePage = new QWidget;
    stylePage->setObjectName(QStringLiteral("TabSheet2"));
    pageControl_->addTab(settingsPage, QStringLiteral("設定"));
    pageControl_->addTab(stylePage, QStringLiteral("色・ﾌｫﾝﾄの設定"));
    // Both pages must be built before FormCreate() runs, as it uses controls from each of them.
    buildSettingsPage(settingsPage);
    buildStylePage(stylePage);
    layout->addWidget(pageControl_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    // Enter in a field presses OK while the focus stays in that field, which is why Button1Click()
    // takes the field texts itself.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setAutoDefault(false);
    auto* help = button(QStringLiteral("Button3"), QStringLiteral("ﾍﾙﾌﾟ(&H)"), this);
    for (QPushButton* b : {ok, cancel, help}) {
        b->setMinimumWidth(75);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { Button3Click(); });

    // Last, because selecting the first row relies on the controls and connections made above.
    FormCreate();
}

void TEnvSetForm::buildSettingsPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    fullChangeCheck_ = new QCheckBox(QStringLiteral("説明文ﾋﾞｭｰﾜとは全面切り替えにする(&T)"), page);
    fullChangeCheck_->setObjectName(QStringLiteral("FullChangeCheck"));
    inspectorDispCheck_ = new QCheckBox(QStringLiteral("ｲﾝｽﾍﾟｸﾀを開いて起動(&I)"), page);
    inspectorDispCheck_->setObjectName(QStringLiteral("InspectorDispCheck"));
    layout->addWidget(fullChangeCheck_);
    layout->addWidget(inspectorDispCheck_);

    auto* grid = new QGridLayout;
    // The field gets its range from the same IntegerSetting that bounds the stored value, so a
    // number accepted here (0 to 200) is not altered again when that setting is written. The page
    // size row below follows the same rule with 1 to 10000.
    archTrayWidthUpDown_ = numberRow(grid, 0, QStringLiteral("ﾀﾞｳﾝﾛｰﾄﾞﾌｧｲﾙｱｲｺﾝｳｨﾝﾄﾞｳの幅(&W)"), archTrayWidthEdit_,
                                     QStringLiteral("ArchTrayWidthEdit"), QStringLiteral("ArchTrayWidthUpDown"),
                                     rangeOf(ArchTrayWidth), page);
    upDown1_ = numberRow(grid, 1, QStringLiteral("検索時、1ﾍﾟｰｼﾞに表示するﾃﾞｰﾀ数(&M)"), pageOffsetEdit_,
                         QStringLiteral("PageOffsetEdit"), QStringLiteral("UpDown1"), rangeOf(PageOffset), page);
    layout->addLayout(grid);

    win98Check_ = new QCheckBox(QStringLiteral("Windows 98風ｲﾝﾀｰﾌｪｲｽ(&N)"), page);
    win98Check_->setObjectName(QStringLiteral("Win98Check"));
    auto* note = new QLabel(QStringLiteral("(次回起動時から有効）"), page);
    note->setObjectName(QStringLiteral("Win98Note"));
    note->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(win98Check_);
    layout->addWidget(note);
    layout->addStretch(1);
}

void TEnvSetForm::buildStylePage(QWidget* page)
{
    auto* layout = new QGridLayout(page);
    auto* listLabel = new QLabel(QStringLiteral("ｶｽﾀﾏｲｽﾞするｳｨﾝﾄﾞｳ(&C)"), page);
    windowCustomizeList_ = new QListWidget(page);
    windowCustomizeList_->setObjectName(QStringLiteral("WindowCustomizeList"));
    windowCustomizeList_->setFixedWidth(130);
    listLabel->setBuddy(windowCustomizeList_);
    layout->addWidget(listLabel, 0, 0);
    layout->addWidget(windowCustomizeList_, 1, 0);

    auto* controls = new QGridLayout;
    windowColorButton_ = button(QStringLiteral("WindowColorButton"), QStringLiteral("背景色(&B)"), page);
    windowColorPanel_ = swatch(QStringLiteral("WindowColorPanel"), page);
    windowFontColorButton_ = button(QStringLiteral("WindowFontColorButton"), QStringLiteral("文字色(&T)"), page);
    fontColorPanel_ = swatch(QStringLiteral("FontColorPanel"), page);
    fontButton_ = button(QStringLiteral("Button5"), QStringLiteral("フォントの設定(&F)"), page);
    defaultColorButton_ = button(QStringLiteral("DefaultColorButton"), QStringLiteral("最初の色設定に戻す(&F)"), page);
    controls->addWidget(windowColorButton_, 0, 0);
    controls->addWidget(windowColorPanel_, 0, 1);
    controls->addWidget(windowFontColorButton_, 1, 0);
    controls->addWidget(fontColorPanel_, 1, 1);
    controls->addWidget(fontButton_, 2, 0, 1, 2);
    controls->addWidget(defaultColorButton_, 3, 0, 1, 2);
    controls->setRowStretch(4, 1);
    layout->addLayout(controls, 1, 1);

    windowExamplePanel_ = new QLabel(QStringLiteral("あいうえお ABCD"), page);
    windowExamplePanel_->setObjectName(QStringLiteral("WindowExamplePanel"));
    windowExamplePanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    windowExamplePanel_->setAlignment(Qt::AlignCenter);
    // Needed for the slot's background colour to show behind the sample text.
    windowExamplePanel_->setAutoFillBackground(true);
    windowExamplePanel_->setFixedHeight(64);
    layout->addWidget(windowExamplePanel_, 2, 0, 1, 2);

    // currentRowChanged also fires for arrow keys and for setCurrentRow(), so each way of changing
    // the row updates the page. It has to be connected before FormCreate() selects a row, or the
    // page would open without its first update.
    connect(windowCustomizeList_, &QListWidget::currentRowChanged, this, [this] { WindowCustomizeListClick(); });
    connect(windowColorButton_, &QPushButton::clicked, this, [this] { WindowColorButtonClick(); });
    connect(windowFontColorButton_, &QPushButton::clicked, this, [this] { WindowFontColorButtonClick(); });
    connect(fontButton_, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(defaultColorButton_, &QPushButton::clicked, this, [this] { DefaultColorButtonClick(); });
}

void TEnvSetForm::showEvent(QShowEvent* event)
{
    // Centred on each show, over the screen area left free by taskbars and panels. The frame's
    // rectangle is used, not the client area's, because move() places a top-level window by its
    // frame. With no screen at all, the dialog stays where it is.
    QDialog::showEvent(event);
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

// ---- opening -------------------------------------------------------------------------------

void TEnvSetForm::FormCreate()
{
    // The controls are set from one snapshot, in the same EnvChoices form that Button1Click()
    // fills again on OK.
    const EnvChoices c = readEnvChoices(own_, window_);
    fullChangeCheck_->setChecked(c.fullChange);
    upDown1_->showPosition(c.pageSize);
    inspectorDispCheck_->setChecked(c.inspectorDisp);
    archTrayWidthUpDown_->showPosition(c.archTrayWidth);
    win98Check_->setChecked(c.win98UI);

    // Names go in by slot number, since slot() uses the row as the slot; sorting the list or
    // inserting an entry would style the wrong window.
    for (const char* name : SlotNames)
        windowCustomizeList_->addItem(QString::fromUtf8(name));
    // The row goes from -1 to 0, a real change, so the signal fires and sets the enabled states,
    // swatches and sample.
    windowCustomizeList_->setCurrentRow(0); // runs the list's handler
}

// ---- colours and fonts ---------------------------------------------------------------------

int TEnvSetForm::slot() const { return std::max(0, windowCustomizeList_->currentRow()); }

void TEnvSetForm::WindowCustomizeListClick()
{
    // False for row 0, the inspector: its colour buttons, swatches and reset are disabled. The
    // font button is not in the list below and stays usable for every slot.
    const bool editable = slotColorsEditable(slot());
    for (QWidget* w : std::initializer_list<QWidget*>{windowColorButton_, windowFontColorButton_, windowColorPanel_,
                                                      fontColorPanel_, defaultColorButton_})
        w->setEnabled(editable);
    showSlot();
}

void TEnvSetForm::showSlot()
{
    // The one place where the page is drawn from the arrays; handlers change the arrays first and
    // call this afterwards. System colour codes are resolved against the application's palette at
    // this moment. The sample's font matters beyond display, as Button5Click() offers it as the
    // starting font.
    const auto i = static_cast<size_t>(slot());
    const QColor background = colorFromCode(WindowColors[i]);
    const QColor text = colorFromCode(WindowFonts[i].color);
    paint(windowColorPanel_, background);
    paint(fontColorPanel_, text);
    paint(windowExamplePanel_, background, text);
    windowExamplePanel_->setFont(fontFromSlot(WindowFonts[i]));
}

void TEnvSetForm::WindowColorButtonClick()
{
    const auto i = static_cast<size_t>(slot());
    // The colour dialog opens at the slot's present background, and the value is kept for the text
    // colour button, which opens with it.
    colorDialogColor_ = colorFromCode(WindowColors[i]);
    if (const auto chosen = prompt_.chooseColor(colorDialogColor_)) {
        colorDialogColor_ = *chosen;
        // Choosing stores plain RGB even if the colour looks the same: a slot holding 0x80000005
        // on a white palette becomes 0x00FFFFFF and stops following the system colour. Cancelling
        // leaves the code untouched.
        WindowColors[i] = codeFromColor(*chosen);
    }
    showSlot();
}

void TEnvSetForm::WindowFontColorButtonClick()
{
    // colorDialogColor_ is shared with the background button, so this dialog starts from the
    // colour last set there or chosen here. A cancelled dialog changes neither it nor the slot.
    if (const auto chosen = prompt_.chooseColor(colorDialogColor_)) {
        colorDialogColor_ = *chosen;
        WindowFonts[static_cast<size_t>(slot())].color = codeFromColor(*chosen);
    }
    showSlot();
}

void TEnvSetForm::Button5Click()
{
    // The sample already carries this slot's font, put there by showSlot(), so the font dialog
    // starts from the current choice.
    if (const auto chosen = prompt_.chooseFont(windowExamplePanel_->font())) {
        windowExamplePanel_->setFont(*chosen);
        SlotFont& font = WindowFonts[static_cast<size_t>(slot())];
        // A QFont has no colour, so the old one is passed along; otherwise the text colour would
        // be lost with each font change. showSlot() then rebuilds the sample from the stored form,
        // so it shows what is kept: a font sized in pixels appears at 9 points.
        font = slotFromFont(*chosen, font.color); // the slot keeps its own colour
    }
    showSlot();
}

void TEnvSetForm::DefaultColorButtonClick()
{
    // Both arrays are passed because the background is in one and the text colour in the other.
    // The button is disabled for the inspector, so a click comes with slot 1, 2 or 3.
    resetSlotColors(WindowColors, WindowFonts, slot());
    showSlot();
}

// ---- OK and help ---------------------------------------------------------------------------

void TEnvSetForm::Button1Click()
{
    // OK pressed with the keyboard leaves the focus in a field: its rule runs here.
    archTrayWidthUpDown_->takeFieldText();
    // Both fields must be taken before position() is read below, or a number just typed would be
    // missed. A page size typed as 0 comes out as 1, the nearest bound.
    upDown1_->takeFieldText();
    EnvChoices c;
    c.fullChange = fullChangeCheck_->isChecked();
    c.pageSize = upDown1_->position();
    c.inspectorDisp = inspectorDispCheck_->isChecked();
    c.archTrayWidth = archTrayWidthUpDown_->position();
    c.win98UI = win98Check_->isChecked();
    // Applied before accept(), so whoever waits for the dialog finds the choices already in effect
    // when it reports acceptance. Cancel goes to reject() and never gets here.
    applyEnvChoices(own_, c, window_);
    accept();
}

// The dialog opens no help window itself: it only names the topic in a signal, and stays open.
void TEnvSetForm::Button3Click() { emit helpRequested(helpTopic()); }

} // namespace qm
