#pragma once
// Toolbar1 "QMPﾂｰﾙﾊﾞｰ": the main window's buttons with their form names, hints and separators,
// each with a small icon of its own. A button does nothing and stays disabled until its
// command is bound; the reservation buttons carry their kind as data (0, 1, 2).
#include <QToolBar>
#include <functional>

namespace qm {

class MainToolbar final : public QToolBar {
    Q_OBJECT
public:
    explicit MainToolbar(QWidget* parent = nullptr);

    // The button with this form name (nullptr when none).
    QAction* button(const QString& name) const;
    // Runs `command` when the button is pressed and enables it.
    void bind(const QString& name, std::function<void()> command);
    // FDownPADMakeButton is enabled together with its hint and disabled without it.
    void setForumDownloadEnabled(bool enabled);

    // Form names of the buttons, left to right; separators are empty names.
    static QStringList layoutNames();
    // The hint of a button (its tool tip when it shows one).
    static QString hintOf(const QString& name);
};

} // namespace qm
