#pragma once
// Ends the program's boxes and dialogs without an answer from the user, as Esc would: every
// one open now, and, once engaged, every one that opens later. A termination signal engages
// it, so that no question (nor the box that follows the answer it gets) holds the close up.
#include <QObject>

namespace qm {

class BoxDismissal final : public QObject {
    Q_OBJECT
public:
    explicit BoxDismissal(QObject* parent = nullptr);
    ~BoxDismissal() override;

    // Rejects every visible dialog now and every dialog as it shows from now on.
    void engage();
    bool engaged() const { return engaged_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool engaged_ = false;
};

} // namespace qm
