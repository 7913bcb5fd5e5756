#include "RecordingPrompt.h"

namespace qm {

namespace {
template <typename T>
std::optional<T> takeOrCancel(std::deque<std::optional<T>>& queue)
{
    if (queue.empty())
        return std::nullopt;
    auto answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

BoxAnswer firstButton(BoxButtons buttons)
{
    return buttons == BoxButtons::Ok || buttons == BoxButtons::OkCancel ? BoxAnswer::Ok : BoxAnswer::Yes;
}
} // namespace

void RecordingPrompt::beep(BeepKind kind)
{
    Event e;
    e.kind = EventKind::Beep;
    e.beep = kind;
    events_.push_back(std::move(e));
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
    Event e;
    e.kind = EventKind::Box;
    e.box = kind;
    e.buttons = buttons;
    e.text = text;
    e.title = title;
    e.answer = answer;
    events_.push_back(std::move(e));
    return answer;
}

std::optional<QString> RecordingPrompt::inputText(const QString& title, const QString& label,
                                                  const QString& initial)
{
    Event e;
    e.kind = EventKind::InputText;
    e.title = title;
    e.text = label;
    e.initial = initial;
    events_.push_back(std::move(e));
    return takeOrCancel(inputs_);
}

std::optional<QString> RecordingPrompt::browseFolder(const QString& title, const QString& start)
{
    Event e;
    e.kind = EventKind::BrowseFolder;
    e.title = title;
    e.initial = start;
    events_.push_back(std::move(e));
    return takeOrCancel(folders_);
}

std::optional<QColor> RecordingPrompt::chooseColor(const QColor& initial)
{
    Event e;
    e.kind = EventKind::ChooseColor;
    e.color = initial;
    events_.push_back(std::move(e));
    return takeOrCancel(colors_);
}

std::optional<QFont> RecordingPrompt::chooseFont(const QFont& initial)
{
    Event e;
    e.kind = EventKind::ChooseFont;
    e.font = initial;
    events_.push_back(std::move(e));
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
