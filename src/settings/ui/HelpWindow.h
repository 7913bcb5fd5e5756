#pragma once
// The program's help window: the help's pages in a browser with contents, back and forward
// buttons. One window serves every request; each request brings it to the front at its topic.
// Esc closes it.
#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace qm {

class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    // Pages under `base` (helpBaseUrl).
    explicit HelpWindow(QUrl base, QWidget* parent = nullptr);

    // Shows the page of `topic` (empty: the contents) and brings the window to the front.
    void showTopic(const QString& topic);
    // The page shown now, with its anchor.
    QUrl currentPage() const;
    const QUrl& base() const { return base_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Centres the window over the one that asked for it, whole on that window's screen.
    void placeOnAskersScreen();

    QUrl base_;
    bool settlingFrame_ = false; // placed, the window manager's frame not seen yet
    QTextBrowser* browser_ = nullptr;
    QPushButton* contentsButton_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QPushButton* forwardButton_ = nullptr;
};

} // namespace qm
