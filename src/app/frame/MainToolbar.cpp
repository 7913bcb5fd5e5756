#include "MainToolbar.h"

#include "MainCommands.h"
#include "platform/ui/IconPainting.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qm {

namespace {

const QColor Ink(0x20, 0x20, 0x20);
const QColor Paper(0xFF, 0xFF, 0xF4);
const QColor Blue(0x20, 0x50, 0xC0);
const QColor Green(0x20, 0x90, 0x30);
const QColor Red(0xC0, 0x20, 0x20);

// A sheet of paper with a folded corner, lines of text on it.
void drawPage(QPainter& p, const QRectF& r)
{
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - 3, r.top());
    sheet.lineTo(r.right(), r.top() + 3);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawPath(sheet);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    for (qreal y = r.top() + 3.5; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// A downward arrow ending at `tip`.
void drawDownArrow(QPainter& p, QPointF tip, const QColor& colour, qreal height = 7)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip.x() - 3.5, tip.y() - 3.5);
    arrow.lineTo(tip.x() - 1.5, tip.y() - 3.5);
    arrow.lineTo(tip.x() - 1.5, tip.y() - height);
    arrow.lineTo(tip.x() + 1.5, tip.y() - height);
    arrow.lineTo(tip.x() + 1.5, tip.y() - 3.5);
    arrow.lineTo(tip.x() + 3.5, tip.y() - 3.5);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void drawIcon(QPainter& p, Command command)
{
    switch (command) {
    case Command::ToggleInspector: {
        // A tree: a root with three branches.
        p.setPen(QPen(Ink, 1));
        p.drawLine(QPointF(3.5, 4), QPointF(3.5, 13.5));
        for (qreal y : {6.5, 10.0, 13.5})
            p.drawLine(QPointF(3.5, y), QPointF(7, y));
        p.setBrush(Blue);
        p.drawRect(QRectF(1.5, 1.5, 4, 3));
        p.setBrush(Green);
        for (qreal y : {5.0, 8.5, 12.0})
            p.drawRect(QRectF(7.5, y, 7, 3));
        break;
    }
    case Command::EditScript: {
        // Editing the script: a page and a pencil.
        drawPage(p, QRectF(1.5, 1.5, 10, 13));
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(0xF0, 0xC0, 0x30));
        const QPainterPath pencil = polygon({{7, 14}, {8, 11}, {14, 5}, {16, 7}, {10, 13}});
        p.drawPath(pencil);
        break;
    }
    case Command::FlushReservations: {
        // Writing the script out: a page with an arrow into it.
        drawPage(p, QRectF(5.5, 1.5, 9, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        const QPainterPath arrow = polygon({{10, 9}, {6, 5}, {6, 7.5}, {1, 7.5}, {1, 10.5}, {6, 10.5}, {6, 13}});
        p.drawPath(arrow);
        break;
    }
    case Command::CopyIntroduction: {
        // Copying the introduction: two pages.
        drawPage(p, QRectF(1.5, 1.5, 9, 11));
        drawPage(p, QRectF(5.5, 4.5, 9, 11));
        break;
    }
    case Command::ReserveForumDownload: {
        // Download from the forum: a globe and an arrow.
        p.setPen(QPen(Blue, 1));
        p.setBrush(QColor(0xB0, 0xD0, 0xFF));
        p.drawEllipse(QRectF(1.5, 1.5, 10, 10));
        p.drawLine(QPointF(1.5, 6.5), QPointF(11.5, 6.5));
        p.drawEllipse(QRectF(4.5, 1.5, 4, 10));
        drawDownArrow(p, QPointF(12.5, 15.5), Green);
        break;
    }
    case Command::ReserveDownload: {
        // Download: an arrow onto a tray.
        drawDownArrow(p, QPointF(8, 11.5), Green, 10);
        p.setPen(QPen(Ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(2.5, 10.5), QPointF(2.5, 14.5), QPointF(13.5, 14.5), QPointF(13.5, 10.5)}));
        break;
    }
    case Command::ReserveExplanation: {
        // Fetching the explanation: a page and an arrow.
        drawPage(p, QRectF(1.5, 1.5, 9, 13));
        drawDownArrow(p, QPointF(12.5, 15.5), Green, 9);
        break;
    }
    case Command::ClearReservations: {
        // Clearing the reservations: a cross.
        p.setPen(QPen(Red, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    }
    case Command::Find: {
        // Search: a magnifying glass.
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(QColor(0xD8, 0xEC, 0xFF));
        p.drawEllipse(QRectF(1.5, 1.5, 8.5, 8.5));
        p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        break;
    }
    default: break;
    }
}

QIcon iconOf(Command command)
{
    QPixmap pixmap = iconCanvas();
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        drawIcon(p, command);
    }
    return QIcon(pixmap);
}

} // namespace

MainToolbar::MainToolbar(CommandSet& commands, QWidget* parent)
    : QToolBar(QStringLiteral("QMPﾂｰﾙﾊﾞｰ"), parent),
      commands_(commands)
{
    setObjectName(QStringLiteral("Toolbar1"));
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAllowedAreas(Qt::TopToolBarArea | Qt::LeftToolBarArea | Qt::RightToolBarArea);
    setFloatable(true);
    setMovable(true);
    // Only the toolbar toggle hides the toolbar: no pop-up with the window's own toggles.
    setContextMenuPolicy(Qt::PreventContextMenu);

    for (int i = 0; i < CommandCount; ++i) {
        const Command command = static_cast<Command>(i);
        if (QAction* button = commands_.at(command, CommandPlace::Toolbar))
            button->setIcon(iconOf(command));
    }
    commands_.fillToolbar(*this);
    setForumDownloadEnabled(false);
}

void MainToolbar::setForumDownloadEnabled(bool enabled)
{
    QAction* a = commands_.at(Command::ReserveForumDownload, CommandPlace::Toolbar);
    const QString hint = QString::fromUtf8(commandSpec(Command::ReserveForumDownload).captionIn(CommandPlace::Toolbar));
    a->setEnabled(enabled);
    // An action without a tool tip shows its text as one: both go while the hint is off.
    a->setText(enabled ? hint : QString());
    a->setToolTip(enabled ? hint : QString());
}

} // namespace qm
