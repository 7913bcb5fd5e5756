/*
 * Positions three text labels and a progress bar by hand instead of through QStatusBar's item
 * layout, from widths_ and the bar's current width. layOutFirst and fitToWindow recompute widths_
 * and move the progress bar, while a resize only places the labels again from the stored widths.
 * Labels and progress bar are children of the status bar, which deletes them.
 */
#include "StatusPanels.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace qm {

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    for (int i = 0; i < PanelCount; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panels_[static_cast<size_t>(i)] = panel;
    }
    panels_[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Needs the labels made by the loop above, as the height comes from a label's size hint.
    setFixedHeight(panels_[0]->sizeHint().height() + 4);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("ProgressBar"));
    progressBar_->setRange(0, 100);
    progressBar_->setTextVisible(false);
    progressBar_->hide();
}

QString StatusPanels::text(int panel) const
{
    return panel >= 0 && panel < PanelCount ? panels_[static_cast<size_t>(panel)]->text() : QString();
}

void StatusPanels::setText(int panel, const QString& text)
{
    if (panel < 0 || panel >= PanelCount)
        return;
    panels_[static_cast<size_t>(panel)]->setText(text);
    // The panels do not grow with their texts: the tip holds what does not fit.
    if (panel != 1)
        panels_[static_cast<size_t>(panel)]->setToolTip(text);
}

void StatusPanels::clearMessages()
{
    setText(0, {});
    setText(1, {});
}

void StatusPanels::layOutFirst()
{
    widths_[2] = std::max(0, width() - widths_[0] - widths_[1]);
    placeProgress(widths_[0] + widths_[1] + 2);
    layOutPanels();
}

void StatusPanels::fitToWindow(int windowWidth)
{
    // With window and bar both 800 wide, panel 0 gets 500, panel 1 keeps 130 and panel 2 the
    // remaining 170.
    widths_[0] = std::max(0, windowWidth - 300);
    widths_[2] = std::max(0, width() - widths_[0] - widths_[1]);
    placeProgress(windowWidth - 150);
    layOutPanels();
}

void StatusPanels::placeProgress(int x)
{
    progressBar_->setGeometry(x, 4, std::max(0, widths_[2] - 4), std::max(0, height() - 6));
}

void StatusPanels::layOutPanels()
{
    const int h = height() - 2;
    int x = 0;
    for (int i = 0; i < PanelCount; ++i) {
        // Panel 2 runs to the bar's present right end whatever its stored width. x advances by the
        // full w while the label is 2 narrower, which leaves the gap between panels.
        const int w = i == 2 ? std::max(0, width() - x) : widths_[static_cast<size_t>(i)];
        panels_[static_cast<size_t>(i)]->setGeometry(x, 1, std::max(0, w - 2), std::max(0, h));
        x += w;
    }
}

void StatusPanels::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    layOutPanels();
}

void StatusPanels::startProgress()
{
    progressBar_->setValue(0);
    progressBar_->show();
}

// QProgressBar ignores a value outside 0 to 100 and keeps the last one.
void StatusPanels::setProgress(int percent) { progressBar_->setValue(percent); }

void StatusPanels::endProgress() { progressBar_->hide(); }

} // namespace qm
