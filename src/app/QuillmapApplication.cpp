/*
 * Wraps the delivery of each event in a try block, so that an exception thrown by a handler ends
 * that one event.
 */
#include "QuillmapApplication.h"

#include "TQmapMain.h"

#include <exception>

namespace qm {

QuillmapApplication::QuillmapApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QuillmapApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (window_)
            window_->reportError(e);
        else
            qWarning("quillmap: %s", e.what());
    } catch (...) {
        qWarning("quillmap: unknown error in an event handler");
    }
    // Reached only after an exception: the event counts as not handled.
    return false;
}

} // namespace qm
