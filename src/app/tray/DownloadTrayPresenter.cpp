#include "DownloadTrayPresenter.h"

#include "app/frame/MainCommands.h"

#include "core/ui/FileTray.h"
#include "pad/DownloadedFile.h"
#include "pad/IntroductionText.h"
#include "pad/ui/ArchTray.h"
#include "platform/Prompt.h"
#include "platform/ui/WaitCursor.h"
#include "session/ListingSession.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace qm {

namespace {

constexpr int ArchFindDelayMs = 200;
// Docked below the list, the tray takes at most this share of the room the two have together,
constexpr int BottomTrayShareDivisor = 3;
// and the list keeps its header and this many rows (with its scroll bar) in any case.
constexpr int ListRowsKept = 4;

// Calls `changed` whenever a watched widget's size or visibility changes.
class GeometryWatch final : public QObject {
public:
    GeometryWatch(QObject* parent, std::function<void()> changed) : QObject(parent), changed_(std::move(changed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if (t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide)
            changed_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> changed_;
};

// The file panel's row: the list column, then (docked on the right) the tray.
QBoxLayout& panelRow(QWidget& filePanel) { return *static_cast<QBoxLayout*>(filePanel.layout()); }

QBoxLayout& listColumn(QWidget& filePanel)
{
    return *static_cast<QBoxLayout*>(panelRow(filePanel).itemAt(0)->layout());
}

} // namespace

DownloadTrayPresenter::DownloadTrayPresenter(ListingSession& session, CommandSet& commands, Prompt& prompt,
                                             Shell& shell, Room room, Hooks hooks, QObject* window)
    : QObject(window),
      session_(session),
      prompt_(prompt),
      room_(room),
      hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("DownloadTrayPresenter"));
    archTray_ = new ArchTray(prompt, shell, &room_.filePanel);
    panelRow(room_.filePanel).addWidget(archTray_);

    commands.bind(Command::CopyIntroduction, [this] { copyIntroduction(); });

    archFindTimer_ = new QTimer(this);
    archFindTimer_->setObjectName(QStringLiteral("ArchFindTimer"));
    archFindTimer_->setSingleShot(true);
    archFindTimer_->setInterval(ArchFindDelayMs);
    connect(archFindTimer_, &QTimer::timeout, this, [this] { session_.runCommand([this] { findDownloadedFile(); }); });
    connect(archTray_, &ArchTray::rebuildRequested, this,
            [this] { session_.runCommand([this] { rebuildArchTray(); }); });

    // The room below the list changes with the window and with the page buttons. The watch is
    // the presenter's: the window's hide at its destruction still finds it and the widgets.
    auto* watch = new GeometryWatch(this, [this] {
        if (!archDockedRight_)
            archTray_->setFixedHeight(bottomArchTrayHeight());
    });
    room_.filePanel.installEventFilter(watch);
    room_.pageContPanel.installEventFilter(watch);
    room_.tabControl.installEventFilter(watch);
}

// ---- introduction text ----------------------------------------------------------------------

void DownloadTrayPresenter::copyIntroduction()
{
    WaitCursor wait;
    std::vector<const DataRecord*> selected;
    for (const int row : room_.fileTray.selectedRows())
        if (const DataRecord* r = room_.fileTray.trayModel().recordAt(row))
            selected.push_back(r);
    const IntroductionCopy copy = introductionCopy(session_.context(), selected);
    switch (copy.outcome) {
    case IntroductionCopy::Outcome::UnknownForum: prompt_.alert(BoxKind::Warning, UnknownForumText); return;
    case IntroductionCopy::Outcome::NothingSelected: return;
    case IntroductionCopy::Outcome::Copy: break;
    }
    QGuiApplication::clipboard()->setMimeData(introductionMimeData(copy.text).release());
    prompt_.beep(BeepKind::Information);
}

// ---- download tray --------------------------------------------------------------------------

bool DownloadTrayPresenter::showDownloadedFile(const DataRecord& record)
{
    const std::optional<QString> path = downloadedFilePath(session_.folders().DownloadFolder, record.Name.view());
    if (!path)
        return false;
    archTray_->showFile(*path);
    dockArchTray(hooks_.viewerEnabled());
    archTray_->show();
    return true;
}

void DownloadTrayPresenter::clearArchTray()
{
    archFindTimer_->stop();
    archTray_->clear();
    archTray_->hide(); // it shows only while it holds a file
}

void DownloadTrayPresenter::startArchFindTimer(const DataRecord&)
{
    archFindRow_ = room_.fileTray.firstSelectedRow();
    archFindTimer_->start();
}

void DownloadTrayPresenter::findDownloadedFile()
{
    archFindTimer_->stop();
    FileTray& list = room_.fileTray;
    if (list.selectedCount() != 1 || list.firstSelectedRow() != archFindRow_)
        return;
    if (const DataRecord* r = list.trayModel().recordAt(archFindRow_)) {
        showDownloadedFile(*r);
        list.scrollRowIntoView(archFindRow_);
    }
}

void DownloadTrayPresenter::rebuildArchTray() { hooks_.refreshSelection(); }

void DownloadTrayPresenter::dockArchTray(bool right)
{
    QBoxLayout& row = panelRow(room_.filePanel);
    QBoxLayout& column = listColumn(room_.filePanel);
    const bool moves = right != archDockedRight_;
    if (moves) {
        row.removeWidget(archTray_);
        column.removeWidget(archTray_);
    }
    archDockedRight_ = right;
    if (right) {
        archTray_->setMinimumHeight(0);
        archTray_->setMaximumHeight(QWIDGETSIZE_MAX);
        archTray_->setFixedWidth(archTrayWidth_);
        if (moves)
            row.addWidget(archTray_);
    } else {
        archTray_->setMinimumWidth(0);
        archTray_->setMaximumWidth(QWIDGETSIZE_MAX);
        archTray_->setFixedHeight(bottomArchTrayHeight());
        if (moves)
            column.addWidget(archTray_);
    }
}

void DownloadTrayPresenter::applyArchTrayWidth(int size)
{
    (archDockedRight_ ? archTrayWidth_ : archTrayHeight_) = size;
    dockArchTray(archDockedRight_);
}

int DownloadTrayPresenter::bottomArchTrayHeight() const
{
    // The list and the tray share the file panel below the tab bar and the page buttons.
    int shared = room_.filePanel.height();
    for (const QWidget* above : {static_cast<QWidget*>(&room_.tabControl), &room_.pageContPanel})
        if (!above->isHidden())
            shared -= above->sizeHint().height();
    const FileTray& list = room_.fileTray;
    const int row = std::max(list.sizeHintForRow(0), list.fontMetrics().height() + 2);
    const int listKept = list.header()->sizeHint().height() + ListRowsKept * row
        + list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list) + 2 * list.frameWidth()
        + room_.fileSplitter.handleWidth();
    const int most = std::min(shared / BottomTrayShareDivisor, shared - listKept);
    return std::max(0, std::min(archTrayHeight_, most));
}

int DownloadTrayPresenter::archTraySize() const { return archDockedRight_ ? archTrayWidth_ : archTrayHeight_; }

} // namespace qm
