#include "HelpWindow.h"

#include "settings/HelpLocation.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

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

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::placeOnAskersScreen()
{
    // Left to the window manager, a child window of a dialog landed with its corner at the
    // screen's centre: it goes over the window that asked, whole on that window's screen.
    const QWidget* asker = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = asker && asker->screen() ? asker->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // Before the first show the frame is not known: allow for a usual title bar and border.
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull())
        frame = QMargins(4, 28, 4, 4);
    resize(size().boundedTo(room.size().shrunkBy(frame)));
    QRect outer(QPoint(0, 0), size().grownBy(frame));
    outer.moveCenter(asker ? asker->frameGeometry().center() : room.center());
    outer.moveLeft(std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
    outer.moveTop(std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    move(outer.topLeft()); // a window's position is its frame's
    // The window manager may still frame it otherwise than allowed for: it is moved back on
    // the screen once its frame is known (moveEvent).
    settlingFrame_ = true;
}

void HelpWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!settlingFrame_ || !windowHandle() || windowHandle()->frameMargins().isNull())
        return;
    settlingFrame_ = false; // later moves are the user's
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QRect outer = frameGeometry();
    if (room.contains(outer))
        return;
    move(std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())),
         std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
}

void HelpWindow::showTopic(const QString& topic)
{
    browser_->setSource(helpTopicUrl(base_, topic));
    if (!isVisible())
        placeOnAskersScreen();
    show();
    raise();
    activateWindow();
}

QUrl HelpWindow::currentPage() const { return browser_->source(); }

} // namespace qm
