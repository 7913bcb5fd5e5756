#pragma once
// Every message box, beep and modal question the program puts to the user goes through this
// interface: QtPrompt shows real dialogs, RecordingPrompt records them and answers from a
// script in tests. No other code shows a QMessageBox.
#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

namespace qm {

enum class BoxKind { Information, Warning, Error, Confirmation };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxAnswer { Ok, Cancel, Yes, No };

class Prompt {
public:
    virtual ~Prompt() = default;
    // The system beep of the box kind (MessageBeep).
    virtual void beep(BoxKind kind) = 0;
    // A modal message box; closing it without a button answers Cancel (or No, or Ok for Ok only).
    virtual BoxAnswer message(BoxKind kind, const QString& text, BoxButtons buttons,
                              const QString& title = {}) = 0;
    // A modal one-line input; nothing when cancelled.
    virtual std::optional<QString> inputText(const QString& title, const QString& label,
                                             const QString& initial) = 0;
    // The folder browser; nothing when cancelled.
    virtual std::optional<QString> browseFolder(const QString& title, const QString& start) = 0;
    virtual std::optional<QColor> chooseColor(const QColor& initial) = 0;
    virtual std::optional<QFont> chooseFont(const QFont& initial) = 0;

    // The program's usual pattern: the beep of the kind, then the box.
    BoxAnswer alert(BoxKind kind, const QString& text, BoxButtons buttons = BoxButtons::Ok,
                    const QString& title = {})
    {
        beep(kind);
        return message(kind, text, buttons, title);
    }
};

} // namespace qm
