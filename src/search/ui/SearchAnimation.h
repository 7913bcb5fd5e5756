#pragma once
// The searching dialog's moving picture: a magnifying glass sweeping over a stack of pages,
// painted frame by frame while the widget is shown.
#include <QWidget>

class QTimer;

namespace qm {

class SearchAnimation final : public QWidget {
    Q_OBJECT
public:
    explicit SearchAnimation(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {96, 64}; }
    // The frame shown, 0 … FrameCount - 1; it moves on every FrameInterval while shown.
    int frame() const { return frame_; }
    static constexpr int FrameCount = 48;
    static constexpr int FrameInterval = 40; // ms

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* timer_;
    int frame_ = 0;
};

} // namespace qm
