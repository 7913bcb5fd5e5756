#pragma once
// The main window's status bar: three text panels at fixed places (so they impose no minimum
// window width) and the progress bar over panel 2 that the explanation reader and the search
// move. Panels 0 and 2 are cut at the window's usual width; their tips hold the whole text.
#include <QStatusBar>
#include <array>

class QLabel;
class QProgressBar;

namespace qm {

class StatusPanels final : public QStatusBar {
    Q_OBJECT

public:
    static constexpr int PanelCount = 3;

    explicit StatusPanels(QWidget* parent);

    QString text(int panel) const;
    void setText(int panel, const QString& text);
    // Panels 0 and 1 blank; panel 2 (the selected file's name) is left.
    void clearMessages();

    // The first layout, once the bar has its width: panels 0 and 1 keep their widths.
    void layOutFirst();
    // Panel 0 takes what the window's width leaves the two others.
    void fitToWindow(int windowWidth);

    // The progress bar, shown from 0.
    void startProgress();
    void setProgress(int percent);
    void endProgress();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutPanels();
    void placeProgress(int x);

    std::array<QLabel*, PanelCount> panels_{};
    std::array<int, PanelCount> widths_{400, 130, 100};
    QProgressBar* progressBar_ = nullptr;
};

} // namespace qm
