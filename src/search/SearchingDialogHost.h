#pragma once
// What the search worker asks of the user interface while it runs. The window's implementation
// runs both operations on the user-interface thread and returns when they are done (a blocking
// queued call); the command-line tool and the tests pass none or a recorder.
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
