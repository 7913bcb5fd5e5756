// The yardstick of the start-up benchmark: the smallest Qt Widgets program that shows a window
// and paints it, writing the monotonic clock at its first paint to QM_FIRST_PAINT_LOG as
// quillmap does, then ending.
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <ctime>

namespace {

class Window final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        if (logged_)
            return;
        logged_ = true;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        QFile out(qEnvironmentVariable("QM_FIRST_PAINT_LOG"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec) + '\n');
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
private:
    bool logged_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
