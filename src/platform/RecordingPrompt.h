#pragma once
// A Prompt for tests: records every beep, box and dialog in order and answers from a script.
// Each kind of question has its own queue of answers; when a queue is empty the default
// answers: a box its default answer (setDefaultAnswer) when that is one of its buttons, else
// its default button (what Enter presses); a choice box its escape button; every dialog is cancelled.
//
// An action queued with queueWhileOpen runs inside the next question (any box or dialog)
// before it answers, as code that the event loop of a real modal box would run meanwhile.
#include "platform/Prompt.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace qm {

class RecordingPrompt final : public Prompt {
public:
    enum class EventKind { Beep, Box, Choice, InputText, BrowseFolder, SaveFile, ChooseColor, ChooseFont };

    // One call, in the order made. Fields that do not apply to the kind stay default.
    struct Event {
        EventKind kind = EventKind::Beep;
        BeepKind beep = BeepKind::Default;       // Beep
        BoxKind box = BoxKind::Information;      // Box, Choice
        BoxButtons buttons = BoxButtons::Ok;     // Box
        BoxAnswer defaultButton = BoxAnswer::Ok; // Box: the button Enter presses
        QString text{};                          // Box and Choice text, InputText label
        QString title{};                         // Box, Choice, InputText, BrowseFolder, SaveFile
        QString initial{};                       // InputText initial text, BrowseFolder and SaveFile start
        QStringList captions{};                  // Choice buttons
        int choice = 0;                          // Choice: the index answered
        QColor color{};                          // ChooseColor initial
        QFont font{};                            // ChooseFont initial
        BoxAnswer answer = BoxAnswer::Ok;        // Box: what was answered
    };

    using Prompt::beep;
    void beep(BeepKind kind) override;
    BoxAnswer message(BoxKind kind, const QString& text, BoxButtons buttons, const QString& title = {},
                      std::optional<BoxAnswer> defaultButton = std::nullopt) override;
    std::optional<QString> inputText(const QString& title, const QString& label, const QString& initial) override;
    int choose(BoxKind kind, const QString& text, const QStringList& captions, int escapeIndex,
               const QString& title = {}) override;
    std::optional<QString> browseFolder(const QString& title, const QString& start) override;
    std::optional<QString> saveFile(const QString& title, const QString& startPath) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;

    // Script: the next answers of each kind, used in order (nullopt answers Cancel).
    void queueAnswer(BoxAnswer answer) { boxAnswers_.push_back(answer); }
    void queueInput(std::optional<QString> text) { inputs_.push_back(std::move(text)); }
    void queueFolder(std::optional<QString> folder) { folders_.push_back(std::move(folder)); }
    // A choice box's answer: the index of its button (one out of range answers its escape
    // button and counts as an invalid answer).
    void queueChoice(int index) { choices_.push_back(index); }
    void queueSaveFile(std::optional<QString> path) { saveFiles_.push_back(std::move(path)); }
    // Runs `action` inside the next question, before it answers.
    void queueWhileOpen(std::function<void()> action) { whileOpen_.push_back(std::move(action)); }
    void queueColor(std::optional<QColor> color) { colors_.push_back(std::move(color)); }
    void queueFont(std::optional<QFont> font) { fonts_.push_back(std::move(font)); }
    // What a box answers when its queue is empty (used only when it is one of its buttons).
    void setDefaultAnswer(std::optional<BoxAnswer> answer) { defaultAnswer_ = answer; }
    // Scripted answers and actions not used yet, of every kind together.
    qsizetype pendingAnswers() const;
    // Box answers taken from the queue that were not one of that box's buttons, and choices
    // out of range (a script mistake; such a box answered its escape answer instead).
    int invalidAnswers() const { return invalidAnswers_; }

    // Every call in order.
    const std::vector<Event>& events() const { return events_; }
    // Only the boxes / only the beeps, in order.
    std::vector<Event> boxes() const;
    std::vector<BeepKind> beeps() const;
    // The texts of all boxes, in order.
    QStringList boxTexts() const;
    // Calls of one kind.
    qsizetype count(EventKind kind) const;
    // Forgets the recorded calls (the script stays).
    void clearEvents() { events_.clear(); }

private:
    void runWhileOpen();

    std::vector<Event> events_;
    std::deque<BoxAnswer> boxAnswers_;
    std::deque<std::optional<QString>> inputs_;
    std::deque<std::optional<QString>> folders_;
    std::deque<int> choices_;
    std::deque<std::optional<QString>> saveFiles_;
    std::deque<std::function<void()>> whileOpen_;
    std::deque<std::optional<QColor>> colors_;
    std::deque<std::optional<QFont>> fonts_;
    std::optional<BoxAnswer> defaultAnswer_;
    int invalidAnswers_ = 0;
};

} // namespace qm
