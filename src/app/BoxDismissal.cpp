#include "BoxDismissal.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace qm {

namespace {

// Rejected from the event loop: a dialog being shown is not yet in its own loop, and one
// under another keeps waiting in its loop until the one above it has returned.
void rejectSoon(QDialog* dialog)
{
    QMetaObject::invokeMethod(
        dialog,
        [d = QPointer<QDialog>(dialog)] {
            // done() rather than close(): a message box without an escape button ignores a close.
            if (d && d->isVisible())
                d->done(QDialog::Rejected);
        },
        Qt::QueuedConnection);
}

} // namespace

BoxDismissal::BoxDismissal(QObject* parent) : QObject(parent) {}

BoxDismissal::~BoxDismissal()
{
    if (engaged_ && qApp)
        qApp->removeEventFilter(this);
}

void BoxDismissal::engage()
{
    if (!engaged_) {
        engaged_ = true;
        qApp->installEventFilter(this);
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
            rejectSoon(dialog);
}

bool BoxDismissal::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
            rejectSoon(dialog);
    return QObject::eventFilter(watched, event);
}

} // namespace qm
