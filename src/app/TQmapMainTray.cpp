// The introduction text on the clipboard and the download tray beside the viewer.
#include "TQmapMain.h"

#include "app/datalist/DataListPresenter.h"

#include "app/frame/MainCommands.h"

#include "core/ui/ExplanationViewer.h"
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
#include <functional>

namespace qm {

namespace {

constexpr int ArchFindDelayMs = 200;
// Docked below the list, the tray takes at most this share of the room the two have together,
constexpr int BottomTrayShareDivisor = 3;
// and the list keeps its header and this many rows (with its scroll bar) in any case.
constexpr int ListRowsKept = 4;

// Calls `changed` whenever the watched widget's size or visibility changes.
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

} // namespace

void TQmapMain::bindTrayCommands()
{
    commands_->bind(Command::CopyIntroduction, [this] { copyIntroduction(); });

    archFindTimer_ = new QTimer(this);
    archFindTimer_->setObjectName(QStringLiteral("ArchFindTimer"));
    archFindTimer_->setSingleShot(true);
    archFindTimer_->setInterval(ArchFindDelayMs);
    connect(archFindTimer_, &QTimer::timeout, this, [this] { runCommand([this] { findDownloadedFile(); }); });
    connect(archTray_, &ArchTray::rebuildRequested, this, [this] { runCommand([this] { rebuildArchTray(); }); });

    // The room below the list changes with the window and with the page buttons.
    auto* watch = new GeometryWatch(this, [this] {
        if (!archDockedRight_)
            archTray_->setFixedHeight(bottomArchTrayHeight());
    });
    filePanel_->installEventFilter(watch);
    pageContPanel_->installEventFilter(watch);
    tabControl_->installEventFilter(watch);
    trayRoomWatch_ = watch;
}

// ---- introduction text ----------------------------------------------------------------------

void TQmapMain::copyIntroduction()
{
    WaitCursor wait;
    if (session_->context().CurrentForumName.isEmpty()) {
        services_.prompt.alert(BoxKind::Warning, QStringLiteral("フォーラム名が特定できません"));
        return;
    }
    const QList<int> rows = fileTray_->selectedRows();
    if (rows.isEmpty())
        return;
    std::vector<const DataRecord*> records;
    records.reserve(static_cast<size_t>(rows.size()));
    for (const int row : rows)
        if (const DataRecord* r = fileTray_->trayModel().recordAt(row))
            records.push_back(r);
    QGuiApplication::clipboard()->setMimeData(introductionMimeData(introductionText(records)).release());
    services_.prompt.beep(BeepKind::Information);
}

// ---- download tray --------------------------------------------------------------------------

bool TQmapMain::showDownloadedFile(const DataRecord& record)
{
    const std::optional<QString> path = downloadedFilePath(session_->folders().DownloadFolder, record.Name.view());
    if (!path)
        return false;
    archTray_->showFile(*path);
    dockArchTray(viewerEnabled());
    archTray_->show();
    return true;
}

void TQmapMain::clearArchTray()
{
    // A lookup still waiting would otherwise fill and show the tray again just after it was
    // cleared.
    archFindTimer_->stop();
    archTray_->clear();
    archTray_->hide(); // it shows only while it holds a file
}

void TQmapMain::startArchFindTimer(const DataRecord&)
{
    // Only the row number is kept. ArchFindTimerTimer fetches the record again, so no pointer has
    // to outlive a refill of the list during the wait.
    archFindRow_ = fileTray_->firstSelectedRow();
    archFindTimer_->start();
}

void TQmapMain::findDownloadedFile()
{
    archFindTimer_->stop();
    if (fileTray_->selectedCount() != 1 || fileTray_->firstSelectedRow() != archFindRow_)
        return;
    if (const DataRecord* r = fileTray_->trayModel().recordAt(archFindRow_)) {
        showDownloadedFile(*r);
        fileTray_->scrollRowIntoView(archFindRow_);
    }
}

void TQmapMain::rebuildArchTray() { dataList_->refreshSelection(); }

void TQmapMain::dockArchTray(bool right)
{
    // The file panel's row holds the list column and, on its right edge, the tray.
    auto* fileLayout = static_cast<QBoxLayout*>(filePanel_->layout());
    auto* listColumn = static_cast<QBoxLayout*>(fileLayout->itemAt(0)->layout());
    const bool moves = right != archDockedRight_;
    if (moves) {
        fileLayout->removeWidget(archTray_);
        listColumn->removeWidget(archTray_);
    }
    archDockedRight_ = right;
    if (right) {
        archTray_->setMinimumHeight(0);
        archTray_->setMaximumHeight(QWIDGETSIZE_MAX);
        archTray_->setFixedWidth(archTrayWidth_);
        if (moves)
            fileLayout->addWidget(archTray_);
    } else {
        archTray_->setMinimumWidth(0);
        archTray_->setMaximumWidth(QWIDGETSIZE_MAX);
        archTray_->setFixedHeight(bottomArchTrayHeight());
        if (moves)
            listColumn->addWidget(archTray_);
    }
}

// Changes the size for the current side only. The side passed on is the current one, so the tray
// is resized without being moved.
void TQmapMain::applyArchTrayWidth(int size)
{
    (archDockedRight_ ? archTrayWidth_ : archTrayHeight_) = size;
    dockArchTray(archDockedRight_);
}

int TQmapMain::bottomArchTrayHeight() const
{
    // The list and the tray share the file panel below the tab bar and the page buttons.
    int shared = filePanel_->height();
    for (const QWidget* above : {static_cast<QWidget*>(tabControl_), pageContPanel_})
        if (!above->isHidden())
            shared -= above->sizeHint().height();
    const int row = std::max(fileTray_->sizeHintForRow(0), fileTray_->fontMetrics().height() + 2);
    const int listKept = fileTray_->header()->sizeHint().height() + ListRowsKept * row
        + fileTray_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, fileTray_) + 2 * fileTray_->frameWidth()
        + fileSplitter_->handleWidth();
    const int most = std::min(shared / BottomTrayShareDivisor, shared - listKept);
    return std::max(0, std::min(archTrayHeight_, most));
}

int TQmapMain::archTraySize() const { return archDockedRight_ ? archTrayWidth_ : archTrayHeight_; }

} // namespace qm
