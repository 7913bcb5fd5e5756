#pragma once
// The window's SearchingDialogHost: the worker's calls are handed back through the pool to this
// object's thread, where the dialog is made and released (see SearchingDialogHost.h for why
// nothing waits). Calls still waiting when the host goes are dropped.
#include "TSearchDlg.h"
#include "search/SearchingDialogHost.h"
#include "search/TSearchExec.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace qm {

class WorkerPool;

class SearchDlgHost final : public QObject, public SearchingDialogHost {
    Q_OBJECT
public:
    // The dialog sits on `window`; `progress` and `stop` are handed to each dialog. `workers`
    // (the pool the searches run on) outlives the host.
    SearchDlgHost(WorkerPool& workers, QWidget* window, std::function<SearchProgress()> progress,
                  std::function<void()> stop);
    ~SearchDlgHost() override;

    void ShowSearchingDialog() override;
    void CloseSearchingDialog() override;

    // The dialog shown, or null.
    TSearchDlg* dialog() const { return dialog_; }

signals:
    void dialogShown();
    void dialogClosed();

private:
    WorkerPool& workers_;
    QWidget* window_;
    std::function<SearchProgress()> progress_;
    std::function<void()> stop_;
    QPointer<TSearchDlg> dialog_;
    bool windowHadKeys_ = false; // the window was active when the dialog came
};

} // namespace qm
