/*
 * Builds the help window around a QTextBrowser, which keeps the page history itself. showTopic()
 * turns a topic into an address under base_ and loads it, and the contents button takes the same
 * path with an empty topic. The back and forward buttons drive the browser's history, and its
 * signals in turn enable or disable them.
 */
#include "HelpWindow.h"

#include "settings/HelpLocation.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace qm {

// Qt::Window makes this a separate top-level window even when a parent is given; the parent still
// owns it.
HelpWindow::HelpWindow(QUrl base, QWidget* parent) : QWidget(parent, Qt::Window), base_(std::move(base))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("ｸｲﾙﾏｯﾌﾟ ﾍﾙﾌﾟ"));
    resize(640, 520);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* buttons = new QHBoxLayout;
    contentsButton_ = new QPushButton(QStringLiteral("目次(&C)"), this);
    contentsButton_->setObjectName(QStringLiteral("ContentsButton"));
    backButton_ = new QPushButton(QStringLiteral("戻る(&B)"), this);
    backButton_->setObjectName(QStringLiteral("BackButton"));
    forwardButton_ = new QPushButton(QStringLiteral("進む(&F)"), this);
    forwardButton_->setObjectName(QStringLiteral("ForwardButton"));
    for (QPushButton* b : {contentsButton_, backButton_, forwardButton_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    // The pages link only to each other; nothing leaves the help.
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);
    layout->addWidget(browser_, 1);

    // The browser signals only changes in its history, so the state before the first page has to
    // be set by hand.
    backButton_->setEnabled(false);
    forwardButton_->setEnabled(false);
    connect(contentsButton_, &QPushButton::clicked, this, [this] { showTopic({}); });
    connect(backButton_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forwardButton_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, backButton_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forwardButton_, &QWidget::setEnabled);
}

void HelpWindow::showTopic(const QString& topic)
{
    // The page is set before the window is shown, so a first request opens at its topic. show()
    // does nothing for a window already visible behind others, hence raise() and activateWindow().
    browser_->setSource(helpTopicUrl(base_, topic));
    show();
    raise();
    activateWindow();
}

QUrl HelpWindow::currentPage() const { return browser_->source(); }

} // namespace qm
