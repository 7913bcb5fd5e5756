/*
 * Polls a running search and shows its state, and passes the user's wish to stop on to it. A timer
 * drives refresh(), which asks the progress callback for a snapshot and rewrites the count labels
 * and the bar from it. The button, Esc and the window's close button all end in StopButtonClick(),
 * which calls the stop callback once and leaves the dialog open. Polling goes on after that, so
 * the counts keep moving while the search winds down.
 */
#include "TSearchDlg.h"

#include "SearchAnimation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

// `progress` is already called in here, by the refresh() at the end, so it must be ready to answer
// before the dialog is built. Either callback may be empty.
TSearchDlg::TSearchDlg(std::function<SearchProgress()> progress, std::function<void()> stop, QWidget* parent)
    : QDialog(parent),
      progress_(std::move(progress)),
      stop_(std::move(stop)),
      messageLabel_(new QLabel(QStringLiteral("検索しています..."), this)),
      animation_(new SearchAnimation(this)),
      logsLabel_(new QLabel(this)),
      readBar_(new QProgressBar(this)),
      hitsLabel_(new QLabel(this)),
      stopButton_(new QPushButton(QStringLiteral("中止"), this)),
      refreshTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("SearchDlg"));
    setWindowTitle(QStringLiteral("検索中"));
    setModal(false);
    messageLabel_->setObjectName(QStringLiteral("Label1"));
    logsLabel_->setObjectName(QStringLiteral("LogsLabel"));
    hitsLabel_->setObjectName(QStringLiteral("HitsLabel"));
    readBar_->setObjectName(QStringLiteral("ReadBar"));
    readBar_->setRange(0, 1000);
    readBar_->setTextVisible(false);
    stopButton_->setObjectName(QStringLiteral("StopButton"));
    // Otherwise Enter in the dialog would press the button and stop the search.
    stopButton_->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(animation_);
    auto* texts = new QVBoxLayout;
    texts->addWidget(messageLabel_);
    texts->addWidget(logsLabel_);
    texts->addWidget(readBar_);
    texts->addWidget(hitsLabel_);
    texts->addStretch(1);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(stopButton_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // At least 300 wide; the counts grow while the search runs (and the explanation files join
    // them), and the dialog widens with them rather than cutting the line off.
    const QMargins margins = layout->contentsMargins();
    // A strut sets the column's least width inside the margins, so they are taken off the 300.
    layout->addStrut(300 - margins.left() - margins.right());
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    connect(stopButton_, &QPushButton::clicked, this, &TSearchDlg::StopButtonClick);
    refreshTimer_->setInterval(RefreshInterval);
    connect(refreshTimer_, &QTimer::timeout, this, &TSearchDlg::refresh);
    refreshTimer_->start();
    refresh();
}

void TSearchDlg::refresh()
{
    const SearchProgress p = progress_ ? progress_() : SearchProgress{};
    if (p.logsTotal > 0)
        logsLabel_->setText(QStringLiteral("読んだﾛｸﾞ: ") + QString::number(p.logsRead) + QStringLiteral(" / ")
                            + QString::number(p.logsTotal));
    else
        logsLabel_->setText(QStringLiteral("前回の結果から絞り込んでいます"));
    if (p.explanationsRead > 0)
        logsLabel_->setText(logsLabel_->text() + QStringLiteral("  説明文ﾌｧｲﾙ: ")
                            + QString::number(p.explanationsRead));
    // Without sizes (pipes only, or a narrowing search) there is nothing to measure by.
    readBar_->setVisible(p.logsTotal > 0 && p.bytesTotal > 0);
    // Scaled in 64 bits before the division: 3,000,000 of 4,000,000 bytes gives 750. The cap keeps
    // the bar at 1000 when more is read than was totalled.
    if (p.bytesTotal > 0)
        readBar_->setValue(static_cast<int>(std::min<qint64>(p.bytesRead, p.bytesTotal) * 1000 / p.bytesTotal));
    hitsLabel_->setText(QStringLiteral("見つかったﾃﾞｰﾀ: ") + QString::number(p.hitsFound) + QStringLiteral("個"));
}

void TSearchDlg::StopButtonClick()
{
    if (stopAsked_)
        return;
    // Set before stop_ runs, so a request arriving during that call returns at once.
    stopAsked_ = true;
    stopButton_->setEnabled(false);
    messageLabel_->setText(QStringLiteral("中止しています..."));
    if (stop_)
        stop_();
}

// QDialog::reject() is not called, so the dialog stays visible, and QDialog then ignores the close
// event too.
void TSearchDlg::reject() { StopButtonClick(); }

} // namespace qm
