#pragma once
// The explanation viewer ExplEdit: read-only, no word wrap, showing one record's explanation
// exactly as its CP932 bytes stand. A listing can be read with the Space key alone: Space pages
// the text and, at its end, asks the data list to move on (rowStepRequested); the move itself
// is the data list's. Down may scroll a few lines past the end so the last line can be read
// higher up. A quick second press (any press in the Win98 style) and the pop-up's default item
// ask for the viewer to be closed (closeRequested); the receiver runs the viewer toggle.
#include <QTextEdit>
#include <functional>
#include <utility>
#include <vector>

class QMenu;

namespace qm {

class Prompt;
struct DataRecord;

class ExplanationViewer final : public QTextEdit {
    Q_OBJECT
public:
    // Lines Down may scroll past the end before a scroll elsewhere renews the allowance.
    static constexpr int EndAllowance = 10;
    // A press this soon after the previous one closes the viewer (without the Win98 style).
    static constexpr qint64 DoublePressMs = 500;

    explicit ExplanationViewer(QWidget* parent = nullptr);
    ~ExplanationViewer() override;

    // Replaces the text with `cp932` decoded for display (bytes that are not CP932 show as
    // U+FFFD) and goes back to the top. The viewer's font applies to all of it.
    void showExplanation(QByteArrayView cp932);
    // showExplanation with each [begin, end) byte range of `marks` highlighted, the first one
    // scrolled into view (extraSelections() holds the highlights).
    void showMarkedExplanation(QByteArrayView cp932, const std::vector<std::pair<qsizetype, qsizetype>>& marks);
    // LoadExplanation: the record's range of the explanation file of the listing log at
    // `listingPath`. No explanation file: the viewer is left as it is; a file that does not
    // open: the default beep. A read error after opening throws FileError.
    void LoadExplanation(const QString& listingPath, const DataRecord& record, Prompt& prompt);
    // Font, background and text colour of the viewer's window slot.
    void applyStyle(const QFont& font, const QColor& background, const QColor& text);

    // ScrollViewerPage: one page down or up, ending at whole lines; false when the viewer is
    // hidden, has nothing to scroll, or already is at the end (down) or the top (up).
    bool ScrollViewerPage(bool down);
    // Up and Down without modifiers while the viewer has the focus: one line up, or one line
    // down with the end allowance. True when the key was taken.
    bool lineKey(int key, Qt::KeyboardModifiers modifiers);
    // Lines scrolled past the end since the last scroll that started above it.
    int endCount() const { return endCount_; }
    // The lowest scroll position of the text itself (without the lines past the end).
    int textEndPosition() const { return naturalMaximum_; }
    // Pixels per line of the current font (the vertical single step).
    int lineStep() const;

    // Space, Shift+Space, Up and Down as the viewer takes them when it has the focus: a page
    // (else rowStepRequested) or a line. True when the key was taken.
    bool viewerKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // ExplEditMouseDown, run for every press in the text: see closeRequested.
    void ExplEditMouseDown();
    // The Win98 style: a single press closes the viewer unless text is selected.
    void setWin98UI(bool on) { win98UI_ = on; }
    bool win98UI() const { return win98UI_; }
    // Milliseconds of a steady clock; tests give their own.
    void setClock(std::function<qint64()> clock);

    // ExplEditMenu, the viewer's pop-up: its default item "ExplEditCloseMenuItem" closes the
    // viewer; the owner's commands go between it and the separator commandsEnd() (N4); the
    // last item, "ExplEditCopyMenuItem", copies the selected text and is enabled while there is
    // one, as Ctrl+C does while the viewer has the focus and text is selected.
    QMenu* menu() const { return menu_; }
    QAction* closeItem() const { return closeItem_; }
    QAction* copyItem() const { return copyItem_; }
    QAction* commandsEnd() const { return commandsEnd_; }

signals:
    // Space (down) or Shift+Space (up) found nothing left to page in that direction.
    void rowStepRequested(bool down);
    // The viewer asks to be closed (the viewer toggle should run).
    void closeRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Where a page down (up) from the scroll position ends: whole lines at both edges.
    int pageTarget(bool down) const;
    void buildMenu();
    // A press or double click: the text edit's own handling, then ExplEditMouseDown.
    void handlePress(QMouseEvent* event, bool doubleClick);
    void onRangeChanged(int minimum, int maximum);
    void setExtraLines(int lines);
    void updateLineStep();

    QMenu* menu_ = nullptr;
    QAction* closeItem_ = nullptr;
    QAction* commandsEnd_ = nullptr;
    QAction* copyItem_ = nullptr;
    std::function<qint64()> clock_;
    bool win98UI_ = false;
    qint64 lastPress_ = -1;
    int endCount_ = 0;
    int extraLines_ = 0;     // lines of room added below the end of the text
    int naturalMaximum_ = 0; // the scroll bar's maximum that the text itself needs
    bool adjustingRange_ = false;
};

} // namespace qm
