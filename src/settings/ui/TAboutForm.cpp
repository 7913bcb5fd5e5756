/*
 * Builds the version dialog from fixed pixel positions instead of layouts. The constructor creates
 * the controls, most of them with x left at 0, and then FormCreate() sizes the picture and centres
 * each row by its measured width. setVersion() may be called again later, because it measures and
 * places the version row anew. showEvent() centres the whole dialog on its screen each time the
 * program shows it.
 */
#include "TAboutForm.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace qm {

namespace {

// The dialog's client area and the panel inside it, in pixels.
constexpr int DialogWidth = 320;
constexpr int DialogHeight = 300;
constexpr int PanelWidth = 296;
constexpr int PanelHeight = 240;
constexpr int PanelTop = 8;

// This and the version and credit tops count from the panel's upper edge; the credit lines land at
// 170, 190 and 210.
constexpr int TitleTop = 8;
constexpr int VersionTop = 146;
constexpr int CreditTop = 170;
constexpr int CreditSpacing = 20;
// Counts from the dialog's upper edge: the panel ends at 8 + 240 = 248, which leaves a gap of 10.
constexpr int ButtonTop = 258;
// Between "Version." and the version.
constexpr int VersionGap = 4;

// The constructor's loop and CreditLines both rely on exactly three entries.
const char* const Credits[] = {
    "NIFTY-Serve ﾗｲﾌﾞﾗﾘﾘｽﾄ ﾋﾞｭｰﾜ",
    "Tidewire と組み合わせてお使いください",
    "Copyright (C) Orrin",
};

// No layout sizes these labels, so adjustSize() gives them the width that centring relies on.
// Plain text format shows any markup in a version string literally.
QLabel* fittedLabel(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->adjustSize();
    return label;
}

} // namespace

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("ｸｲﾙﾏｯﾌﾟのﾊﾞｰｼﾞｮﾝ情報"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(DialogWidth, DialogHeight);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    Panel1 = panel;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, PanelTop, PanelWidth, PanelHeight);

    TitleLable = fittedLabel(QStringLiteral("Quillmap"), Panel1, "TitleLable");
    QFont title = TitleLable->font();
    title.setPointSize(20);
    title.setBold(true);
    TitleLable->setFont(title);
    QPalette blue = TitleLable->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    TitleLable->setPalette(blue);
    // The label was sized for the default font, so it is measured again in 20-point bold before
    // FormCreate() centres it.
    TitleLable->adjustSize();
    TitleLable->move(0, TitleTop);

    ImagePanel = new QFrame(Panel1);
    ImagePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ImagePanel->setObjectName(QStringLiteral("ImagePanel"));
    Image1 = new QLabel(ImagePanel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/quillmap/about.png")));
    Image1->setScaledContents(true);

    Label1 = fittedLabel(QStringLiteral("Version."), Panel1, "Label1");
    VersionLabel = fittedLabel(QString(), Panel1, "VersionLabel");
    for (int i = 0; i < 3; ++i) {
        CreditLines[i] = fittedLabel(QString::fromUtf8(Credits[i]), Panel1, "CreditLabel");
        // Replaces the name shared by all three lines with CreditLabel1 to CreditLabel3.
        CreditLines[i]->setObjectName(QStringLiteral("CreditLabel%1").arg(i + 1));
        CreditLines[i]->move(0, CreditTop + i * CreditSpacing);
    }

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->resize(75, 25);
    Button1->move(0, ButtonTop);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    // Comes last because it uses every control created above.
    FormCreate();
}

void TAboutForm::centreHorizontally(QWidget* widget)
{
    // Needs a parent and a final width: the 296-wide panel in the 320-wide dialog gets x = 12. The
    // vertical place is kept.
    const QWidget* parent = widget->parentWidget();
    widget->move((parent->width() - widget->width()) / 2, widget->y());
}

void TAboutForm::FormCreate()
{
    ImagePanel->resize(ImagePanelWidth, ImagePanelHeight);
    // The picture's middle sits at 15/40 of the panel height: 240 * 15 / 40 = 90, less 95 / 2 =
    // 47, puts its top at 43. Multiplying first matters, as 15 / 40 alone is 0 in integers.
    ImagePanel->move((Panel1->width() - ImagePanel->width()) / 2,
                     Panel1->height() * 15 / 40 - ImagePanel->height() / 2);
    const int frame = ImagePanel->frameWidth();
    // Inset by the frame on each side, so the picture does not cover the sunken border.
    Image1->setGeometry(frame, frame, ImagePanelWidth - 2 * frame, ImagePanelHeight - 2 * frame);
    centreHorizontally(Panel1);
    centreHorizontally(TitleLable);
    for (QLabel* line : CreditLines)
        centreHorizontally(line);
    // The version is still empty here; the call gives both labels of the row their places.
    setVersion(VersionLabel->text());
    centreHorizontally(Button1);
}

void TAboutForm::setVersion(const QString& version)
{
    VersionLabel->setText(version);
    VersionLabel->adjustSize();
    VersionLabel->move(0, VersionTop);
    centreHorizontally(VersionLabel);
    // Only the version itself is centred; "Version." hangs to its left, so it has to move whenever
    // the version's width changes.
    Label1->move(VersionLabel->x() - VersionGap - Label1->width(), VersionTop);
}

void TAboutForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; centring then would undo a move made by the user.
    if (event->spontaneous())
        return;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) {
        // The available area leaves out taskbars and may not start at 0 on a second screen, so its
        // origin is added.
        const QRect area = s->availableGeometry();
        move(area.x() + (area.width() - frameGeometry().width()) / 2,
             area.y() + (area.height() - frameGeometry().height()) / 2);
    }
}

} // namespace qm
