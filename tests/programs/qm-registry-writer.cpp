// A second process on the settings store, for tests of two programs sharing one file.
//   qm-registry-writer set <product> <subkey> <name> <value>   write one string value
//   qm-registry-writer get <product> <subkey> <name>           print a string value (UTF-8)
//   qm-registry-writer pong <product> <first> <rounds>         answer "Game/Ping" = n with
//       "Game/Pong" = n, for n = first … first+rounds-1, and leave "Writer/V<n>" = n each round
//   qm-registry-writer flood <product> <first> <count>         write "Flood/N" = first … as fast
//       as possible, plus "Flood/Done" = 1 at the end
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

using qm::Registry;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 64;
    const QString mode = args[0];
    Registry reg(args[1]);
    try {
        if (mode == u"set" && args.size() == 5) {
            reg.writeString(args[2], args[3], args[4]);
            return 0;
        }
        if (mode == u"get" && args.size() == 4) {
            std::fputs(reg.readString(args[2], args[3], QStringLiteral("<missing>")).toUtf8().constData(), stdout);
            return 0;
        }
        if (mode == u"pong" && args.size() == 4) {
            const int first = args[2].toInt();
            const int rounds = args[3].toInt();
            for (int n = first; n < first + rounds; ++n) {
                QElapsedTimer timer;
                timer.start();
                while (reg.readInteger(QStringLiteral("Game"), QStringLiteral("Ping"), -1) != n) {
                    if (timer.elapsed() > 20000) {
                        std::fprintf(stderr, "no ping %d\n", n);
                        return 2;
                    }
                    QThread::usleep(200);
                }
                reg.writeInteger(QStringLiteral("Writer"), QStringLiteral("V%1").arg(n), n);
                reg.writeInteger(QStringLiteral("Game"), QStringLiteral("Pong"), n);
            }
            return 0;
        }
        if (mode == u"flood" && args.size() == 4) {
            const int first = args[2].toInt();
            const int count = args[3].toInt();
            for (int n = first; n < first + count; ++n)
                reg.writeInteger(QStringLiteral("Flood"), QStringLiteral("N"), n);
            reg.writeInteger(QStringLiteral("Flood"), QStringLiteral("Done"), 1);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 64;
}
