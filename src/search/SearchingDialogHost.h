#pragma once
// What the search worker asks of the user interface while it runs. The window's implementation
// hands both operations back to the user-interface thread (WorkerPool::handBack) and returns at
// once: that thread may be waiting for the worker (a window that closes during a search stops it
// and waits), so the worker never waits for it. The calls keep their order, and the completion
// handler, handed back after them, runs once the dialog has gone. The command-line tool and the tests pass
// none or a recorder.
namespace qm {

class SearchingDialogHost {
public:
    virtual ~SearchingDialogHost() = default;
    // Shows the non-modal "検索中" dialog; called from the worker before it searches.
    virtual void ShowSearchingDialog() = 0;
    // Releases that dialog; called from the worker when the search is over.
    virtual void CloseSearchingDialog() = 0;
};

} // namespace qm
