#include "RecordingPrompt.h"

namespace qm {

namespace {
template <typename T>
std::optional<T> takeOrCancel(std::deque<std::optional<T>>& queue)
{
    std::optional<T> answer;
    if (!queue.empty()) {
        answer.swap(queue.front()); // swap rather than move: GCC 12 -O3 sees a move as maybe-uninitialized
        queue.pop_front();
    }
    return answer;
}

BoxAnswer firstButton(BoxButtons buttons)
{
    return buttons == BoxButtons::Ok || buttons == BoxButtons::OkCancel ? BoxAnswer::Ok : BoxAnswer::Yes;
}
} // namespace

void RecordingPrompt::beep(BeepKind kind)
{
    events_.push_back({.kind = EventKind::Beep, .beep = kind});
}

BoxAnswer RecordingPrompt::message(BoxKind kind, const QString& text, BoxButtons buttons,
                                   const QString& title)
{
    BoxAnswer answer;
    if (!boxAnswers_.empty()) {
        answer = boxAnswers_.front();
        boxAnswers_.pop_front();
        if (!hasButton(buttons, answer)) {
            ++invalidAnswers_;
            answer = escapeAnswer(buttons);
        }
    } else if (defaultAnswer_ && hasButton(buttons, *defaultAnswer_)) {
        answer = *defaultAnswer_;
    } else {
        answer = firstButton(buttons);
    }
    events_.push_back({.kind = EventKind::Box, .box = kind, .buttons = buttons, .text = text, .title = title,
                       .answer = answer});
    return answer;
}

std::optional<QString> RecordingPrompt::inputText(const QString& title, const QString& label,
                                                  const QString& initial)
{
    events_.push_back({.kind = EventKind::InputText, .text = label, .title = title, .initial = initial});
    return takeOrCancel(inputs_);
}

std::optional<QString> RecordingPrompt::browseFolder(const QString& title, const QString& start)
{
    events_.push_back({.kind = EventKind::BrowseFolder, .title = title, .initial = start});
    return takeOrCancel(folders_);
}

std::optional<QColor> RecordingPrompt::chooseColor(const QColor& initial)
{
    events_.push_back({.kind = EventKind::ChooseColor, .color = initial});
    return takeOrCancel(colors_);
}

std::optional<QFont> RecordingPrompt::chooseFont(const QFont& initial)
{
    events_.push_back({.kind = EventKind::ChooseFont, .font = initial});
    return takeOrCancel(fonts_);
}

qsizetype RecordingPrompt::pendingAnswers() const
{
    return qsizetype(boxAnswers_.size() + inputs_.size() + folders_.size() + colors_.size()
                     + fonts_.size());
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
