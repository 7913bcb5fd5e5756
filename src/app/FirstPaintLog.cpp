/*
 * When an environment variable names a file, an application-wide event filter writes there the
 * monotonic time at which the list's first non-empty paint begins, then removes itself.
 */
#include "FirstPaintLog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <ctime>

namespace qm {

namespace {

class FirstPaintFilter final : public QObject {
public:
    explicit FirstPaintFilter(QString path) : QObject(qApp), path_(std::move(path)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        // Paint events reach the viewport, a child of the view, so the view is found through the
        // parent.
        const auto* view = qobject_cast<const QAbstractItemView*>(watched->parent());
        if (!view || view->viewport() != watched || view->objectName() != QLatin1String("FileTray") || !view->model()
            || view->model()->rowCount() == 0)
            return false;
        // Read before the file is opened, so that the file work is not counted.
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        QFile out(path_);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec) + '\n');
        qApp->removeEventFilter(this);
        // Deferred, because this object's own eventFilter is still running.
        deleteLater();
        return false;
    }
private:
    const QString path_;
};

} // namespace

void logFirstPaintWithRows()
{
    const QString path = qEnvironmentVariable("QM_FIRST_PAINT_LOG");
    if (!path.isEmpty())
        qApp->installEventFilter(new FirstPaintFilter(path));
}

} // namespace qm
