#pragma once
// The searching dialog: "検索しています..." with a moving picture, how many logs have been read
// (and a bar for the bytes, which moves within a log that a slow pattern takes minutes over)
// and how many hits found, and a "中止" button that ends the search early with the hits found
// so far. Not modal: the main window stays usable meanwhile. Closing it also asks the search to
// stop; the worker closes it when the search has ended.
#include "search/TSearchExec.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qm {

class SearchAnimation;

class TSearchDlg final : public QDialog {
    Q_OBJECT
public:
    // `progress` is asked every RefreshInterval; `stop` is called once, on the first request.
    TSearchDlg(std::function<SearchProgress()> progress, std::function<void()> stop, QWidget* parent = nullptr);

    static constexpr int RefreshInterval = 100; // ms
    // Shows the progress now.
    void refresh();
    // The user asked the search to stop.
    bool stopAsked() const { return stopAsked_; }

public slots:
    // The "中止" button.
    void StopButtonClick();
    void reject() override; // Esc and the close button stop the search too

private:
    std::function<SearchProgress()> progress_;
    std::function<void()> stop_;
    QLabel* messageLabel_;
    SearchAnimation* animation_;
    QLabel* logsLabel_;
    QProgressBar* readBar_; // per mille of the range's bytes
    QLabel* hitsLabel_;
    QPushButton* stopButton_;
    QTimer* refreshTimer_;
    bool stopAsked_ = false;
};

} // namespace qm
