#pragma once
// The help and the version dialog: "目次(&C)" opens the help window at its contents,
// "バージョン情報(&A)" the about box, and a dialog's help button the help at its own topic.
#include <QObject>
#include <QString>

class QWidget;

namespace qm {

class CommandSet;
class HelpWindow;

class HelpPresenter final : public QObject {
    Q_OBJECT
public:
    // The help installed beside `programPath` is the one shown, else the copy compiled into
    // the program. The parent is `window`, the main window.
    HelpPresenter(CommandSet& commands, QWidget& window, QString programPath);

    // Opens the help window at `topic` (an anchor of the help, such as "SetEnv"); empty: the
    // contents.
    void showHelp(const QString& topic = {});

private:
    void showVersion();

    QWidget& window_;
    QString programPath_;
    HelpWindow* helpWindow_ = nullptr; // the main window's, created by the first help
};

} // namespace qm
