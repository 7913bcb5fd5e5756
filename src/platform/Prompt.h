#pragma once
// Every message box, beep and modal question the program puts to the user goes through this
// interface: QtPrompt shows real dialogs, RecordingPrompt records them and answers from a
// script in tests. No other code shows a QMessageBox.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

enum class BoxKind { Information, Warning, Error, Confirmation };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxAnswer { Ok, Cancel, Yes, No };

// The system sounds (MessageBeep): Default is the plain MB_OK sound ("default beep"),
// Warning the exclamation, Error the hand, Question the question, Information the asterisk.
enum class BeepKind { Default, Information, Warning, Error, Question };

// The beep that belongs to a box kind (a confirmation box sounds the question beep).
constexpr BeepKind beepOf(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Information: return BeepKind::Information;
    case BoxKind::Warning: return BeepKind::Warning;
    case BoxKind::Error: return BeepKind::Error;
    case BoxKind::Confirmation: return BeepKind::Question;
    }
    return BeepKind::Default;
}

// True when `answer` is one of the buttons of `buttons`.
constexpr bool hasButton(BoxButtons buttons, BoxAnswer answer)
{
    switch (buttons) {
    case BoxButtons::Ok: return answer == BoxAnswer::Ok;
    case BoxButtons::OkCancel: return answer == BoxAnswer::Ok || answer == BoxAnswer::Cancel;
    case BoxButtons::YesNo: return answer == BoxAnswer::Yes || answer == BoxAnswer::No;
    case BoxButtons::YesNoCancel: return answer != BoxAnswer::Ok;
    }
    return false;
}

// The button Enter presses: `requested` when it is one of the buttons, else the first of them.
constexpr BoxAnswer defaultButtonOf(BoxButtons buttons, std::optional<BoxAnswer> requested = std::nullopt)
{
    if (requested && hasButton(buttons, *requested))
        return *requested;
    return buttons == BoxButtons::Ok || buttons == BoxButtons::OkCancel ? BoxAnswer::Ok : BoxAnswer::Yes;
}

// What closing a box without pressing a button answers: Cancel where there is one, else No,
// else Ok.
constexpr BoxAnswer escapeAnswer(BoxButtons buttons)
{
    switch (buttons) {
    case BoxButtons::Ok: return BoxAnswer::Ok;
    case BoxButtons::YesNo: return BoxAnswer::No;
    case BoxButtons::OkCancel:
    case BoxButtons::YesNoCancel: return BoxAnswer::Cancel;
    }
    return BoxAnswer::Cancel;
}

class Prompt {
public:
    virtual ~Prompt() = default;
    // A system sound (MessageBeep).
    virtual void beep(BeepKind kind) = 0;
    // The system beep of the box kind.
    void beep(BoxKind kind) { beep(beepOf(kind)); }
    // A modal message box; closing it without a button answers escapeAnswer(buttons), Enter
    // presses defaultButtonOf(buttons, defaultButton). An empty title shows the kind's own
    // caption.
    virtual BoxAnswer message(BoxKind kind, const QString& text, BoxButtons buttons, const QString& title = {},
                              std::optional<BoxAnswer> defaultButton = std::nullopt) = 0;
    // A modal box whose buttons carry `captions` (at least one), in that order; answers the
    // index of the pressed one, and `escapeIndex` when it is closed without a button.
    virtual int choose(BoxKind kind, const QString& text, const QStringList& captions, int escapeIndex,
                       const QString& title = {}) = 0;
    // A modal one-line input; nothing when cancelled.
    virtual std::optional<QString> inputText(const QString& title, const QString& label, const QString& initial) = 0;
    // The folder browser; nothing when cancelled.
    virtual std::optional<QString> browseFolder(const QString& title, const QString& start) = 0;
    // The save-file dialog, starting at `startPath` (a folder, or a file's path that names the
    // file); asks before replacing a file; nothing when cancelled.
    virtual std::optional<QString> saveFile(const QString& title, const QString& startPath) = 0;
    // The colour dialog; nothing when cancelled.
    virtual std::optional<QColor> chooseColor(const QColor& initial) = 0;
    // The font dialog; nothing when cancelled.
    virtual std::optional<QFont> chooseFont(const QFont& initial) = 0;

    // The program's usual pattern: the beep of the kind, then the box.
    BoxAnswer alert(BoxKind kind, const QString& text, BoxButtons buttons = BoxButtons::Ok, const QString& title = {})
    {
        beep(kind);
        return message(kind, text, buttons, title);
    }
    // The same with a beep that differs from the box kind (an exclamation beep before an error box).
    BoxAnswer alert(BeepKind sound, BoxKind kind, const QString& text, BoxButtons buttons = BoxButtons::Ok,
                    const QString& title = {})
    {
        beep(sound);
        return message(kind, text, buttons, title);
    }
};

} // namespace qm
