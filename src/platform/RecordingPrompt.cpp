/*
 * Plays the user from a script: a question records its event, runs one queued action, then takes
 * its answer from the queue for its kind. The events share one list, so a beep and the box after
 * it keep their order. Boxes and choices also write their final answer back into their event; the
 * dialogs record only what they were asked.
 */
#include "RecordingPrompt.h"

namespace qm {

namespace {
// Gives nullopt both for an empty queue and for a scripted cancel, so the caller sees no
// difference between them.
template <typename T> std::optional<T> takeOrCancel(std::deque<std::optional<T>>& queue)
{
    std::optional<T> answer;
    if (!queue.empty()) {
        answer.swap(queue.front()); // swap rather than move: GCC 12 -O3 sees a move as maybe-uninitialized
        queue.pop_front();
    }
    return answer;
}

} // namespace

void RecordingPrompt::runWhileOpen()
{
    if (whileOpen_.empty())
        return;
    // Taken off the queue before it runs: an action that asks another question makes that one run
    // the next action, not this one again.
    const std::function<void()> action = std::move(whileOpen_.front());
    whileOpen_.pop_front();
    action();
}

void RecordingPrompt::beep(BeepKind kind) { events_.push_back({.kind = EventKind::Beep, .beep = kind}); }

BoxAnswer RecordingPrompt::message(BoxKind kind, const QString& text, BoxButtons buttons, const QString& title,
                                   std::optional<BoxAnswer> defaultButton)
{
    // Recorded as it opens, so that what happens while it is open comes after it.
    const size_t at = events_.size();
    const BoxAnswer enter = defaultButtonOf(buttons, defaultButton);
    events_.push_back({.kind = EventKind::Box,
                       .box = kind,
                       .buttons = buttons,
                       .defaultButton = enter,
                       .text = text,
                       .title = title});
    // Runs before the queue is read, so the action can still queue the answer to this very box; a
    // box it opens itself takes its answer from the front first.
    runWhileOpen();
    BoxAnswer answer;
    if (!boxAnswers_.empty()) {
        answer = boxAnswers_.front();
        boxAnswers_.pop_front();
        // A wrong scripted answer is used up and does not fall back to defaultAnswer_: Ok queued
        // for a YesNo box raises the count and answers No.
        if (!hasButton(buttons, answer)) {
            ++invalidAnswers_;
            answer = escapeAnswer(buttons);
        }
    } else if (defaultAnswer_ && hasButton(buttons, *defaultAnswer_)) {
        answer = *defaultAnswer_;
    } else {
        answer = enter;
    }
    // Reached by index, because events added by the action may have moved the vector's storage and
    // left a reference dangling.
    events_[at].answer = answer;
    return answer;
}

int RecordingPrompt::choose(BoxKind kind, const QString& text, const QStringList& captions, int escapeIndex,
                            const QString& title)
{
    const size_t at = events_.size();
    events_.push_back({.kind = EventKind::Choice, .box = kind, .text = text, .title = title, .captions = captions});
    runWhileOpen();
    int choice = escapeIndex;
    if (!choices_.empty()) {
        choice = choices_.front();
        choices_.pop_front();
        // With three captions 0 to 2 are valid; a queued 3 or -1 is counted and answers
        // escapeIndex, which is itself not checked.
        if (choice < 0 || choice >= captions.size()) {
            ++invalidAnswers_;
            choice = escapeIndex;
        }
    }
    events_[at].choice = choice;
    return choice;
}

std::optional<QString> RecordingPrompt::inputText(const QString& title, const QString& label, const QString& initial)
{
    events_.push_back({.kind = EventKind::InputText, .text = label, .title = title, .initial = initial});
    runWhileOpen();
    return takeOrCancel(inputs_);
}

std::optional<QString> RecordingPrompt::browseFolder(const QString& title, const QString& start)
{
    events_.push_back({.kind = EventKind::BrowseFolder, .title = title, .initial = start});
    runWhileOpen();
    return takeOrCancel(folders_);
}

std::optional<QString> RecordingPrompt::saveFile(const QString& title, const QString& startPath)
{
    events_.push_back({.kind = EventKind::SaveFile, .title = title, .initial = startPath});
    runWhileOpen();
    return takeOrCancel(saveFiles_);
}

std::optional<QColor> RecordingPrompt::chooseColor(const QColor& initial)
{
    events_.push_back({.kind = EventKind::ChooseColor, .color = initial});
    runWhileOpen();
    return takeOrCancel(colors_);
}

std::optional<QFont> RecordingPrompt::chooseFont(const QFont& initial)
{
    events_.push_back({.kind = EventKind::ChooseFont, .font = initial});
    runWhileOpen();
    return takeOrCancel(fonts_);
}

// Zero means the script was used up. The standing default answer is not counted, nor are invalid
// answers, which have already left their queue.
qsizetype RecordingPrompt::pendingAnswers() const
{
    return qsizetype(boxAnswers_.size() + inputs_.size() + folders_.size() + choices_.size() + saveFiles_.size()
                     + whileOpen_.size() + colors_.size() + fonts_.size());
}

std::vector<RecordingPrompt::Event> RecordingPrompt::boxes() const
{
    std::vector<Event> out;
    for (const auto& e : events_)
        if (e.kind == EventKind::Box)
            out.push_back(e);
    return out;
}

std::vector<BeepKind> RecordingPrompt::beeps() const
{
    std::vector<BeepKind> out;
    for (const auto& e : events_)
        if (e.kind == EventKind::Beep)
            out.push_back(e.beep);
    return out;
}

QStringList RecordingPrompt::boxTexts() const
{
    QStringList out;
    for (const auto& e : events_)
        if (e.kind == EventKind::Box)
            out << e.text;
    return out;
}

qsizetype RecordingPrompt::count(EventKind kind) const
{
    qsizetype n = 0;
    for (const auto& e : events_)
        n += e.kind == kind ? 1 : 0;
    return n;
}

} // namespace qm
