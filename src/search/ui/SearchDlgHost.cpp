/*
 * Makes and releases the searching dialog on the host's own thread, with one closure per call
 * handed back through the pool. At most one dialog exists, as showing deletes a leftover first.
 */
#include "SearchDlgHost.h"

#include "TSearchDlg.h"

#include "platform/WorkerPool.h"

#include <QWidget>

namespace qm {

SearchDlgHost::SearchDlgHost(WorkerPool& workers, QWidget* window, std::function<SearchProgress()> progress,
                             std::function<void()> stop)
    : QObject(window),
      workers_(workers),
      window_(window),
      progress_(std::move(progress)),
      stop_(std::move(stop))
{}

SearchDlgHost::~SearchDlgHost() { delete dialog_.data(); }

void SearchDlgHost::ShowSearchingDialog()
{
    workers_.handBack(this, [this] {
        delete dialog_.data();
        // Read before show(), which may move the activation to the dialog.
        windowHadKeys_ = window_->isActiveWindow();
        dialog_ = new TSearchDlg(progress_, stop_, window_);
        dialog_->show();
        emit dialogShown();
    });
}

void SearchDlgHost::CloseSearchingDialog()
{
    workers_.handBack(this, [this] {
        if (!dialog_)
            return;
        // The window had the keys before the dialog took them, and gets them back.
        const bool giveBack = (windowHadKeys_ || dialog_->isActiveWindow()) && window_->isVisible();
        // giveBack is worked out earlier because it asks the dialog; the deletion nulls the
        // QPointer, so a second close does nothing.
        delete dialog_.data();
        if (giveBack)
            window_->activateWindow();
        emit dialogClosed();
    });
}

} // namespace qm
