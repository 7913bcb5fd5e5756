#pragma once
// A FileNameQuestion for tests: records each question and answers from a queue (nothing, i.e.
// cancel, once the queue is empty).
#include "FileNameQuestion.h"

#include <deque>
#include <vector>

namespace qm {

class RecordingFileNameQuestion final : public FileNameQuestion {
public:
    struct Question {
        QString warning;
        QString initial;
    };

    std::optional<QString> askFileName(const QString& warning, const QString& initial) override
    {
        questions_.push_back({warning, initial});
        if (answers_.empty())
            return std::nullopt;
        std::optional<QString> answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    }

    // The next answer: a name for OK, nothing for cancel.
    void queueAnswer(std::optional<QString> answer) { answers_.push_back(std::move(answer)); }
    const std::vector<Question>& questions() const { return questions_; }

private:
    std::deque<std::optional<QString>> answers_;
    std::vector<Question> questions_;
};

} // namespace qm
