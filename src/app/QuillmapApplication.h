#pragma once
// The application object: an error that escapes an event handler (a command that did not handle
// it) is shown as an error box through the main window, and the event loop goes on.
#include <QApplication>
#include <QPointer>

namespace qm {

class TQmapMain;

class QuillmapApplication final : public QApplication {
    Q_OBJECT
public:
    QuillmapApplication(int& argc, char** argv);

    // The window whose error report shows escaped errors (none: they are printed).
    void setMainWindow(TQmapMain* window) { window_ = window; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QPointer<TQmapMain> window_;
};

} // namespace qm
