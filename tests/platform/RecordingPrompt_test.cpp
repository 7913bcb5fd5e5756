/*
 * Checks a prompt that shows nothing, answers from queues filled beforehand and keeps a list of
 * events. Tests queue the answers first, then call the prompt as a program would, and finally read
 * both the returned value and the recorded event. Beeps, boxes, choices and dialogs share one
 * event list, so indexes into it give the order across kinds. With no answer queued, a box gives
 * its default button, a choice its escape button, and a dialog an empty optional, meaning cancel.
 * A queued answer that the box or choice has no button for is used up and counted as invalid.
 */
#include "platform/RecordingPrompt.h"

#include <gtest/gtest.h>

using namespace qm;
using Kind = RecordingPrompt::EventKind;

TEST(RecordingPrompt, RecordsBeepsAndBoxesInOrder)
{
    RecordingPrompt prompt;
    // With no beep kind given, the box kind picks the sound. The beep is recorded before the box,
    // so this one call makes events 0 and 1.
    prompt.alert(BoxKind::Warning, QStringLiteral("ﾌｧｲﾙ\"a が存在しません"));
    prompt.beep(BeepKind::Default);
    // A beep kind in front of the box kind overrides that pairing: an Error box sounds Warning
    // here. The events are now beep, box, beep, beep, box, which is why index 4 holds the second
    // box.
    prompt.alert(BeepKind::Warning, BoxKind::Error, QStringLiteral("x"), BoxButtons::Ok, QStringLiteral("T"));

    const auto& ev = prompt.events();
    // ASSERT stops the test on a wrong size, so the indexing below cannot run past the end of the
    // list.
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].kind, Kind::Beep);
    EXPECT_EQ(ev[0].beep, BeepKind::Warning);
    EXPECT_EQ(ev[1].kind, Kind::Box);
    EXPECT_EQ(ev[1].box, BoxKind::Warning);
    EXPECT_EQ(ev[1].text, QStringLiteral("ﾌｧｲﾙ\"a が存在しません"));
    EXPECT_EQ(ev[1].buttons, BoxButtons::Ok);
    EXPECT_TRUE(ev[1].title.isEmpty());
    EXPECT_EQ(ev[2].beep, BeepKind::Default);
    EXPECT_EQ(ev[4].box, BoxKind::Error);
    EXPECT_EQ(ev[4].title, QStringLiteral("T"));
    EXPECT_EQ(prompt.beeps(), (std::vector<BeepKind>{BeepKind::Warning, BeepKind::Default, BeepKind::Warning}));
    EXPECT_EQ(prompt.boxTexts(), (QStringList{QStringLiteral("ﾌｧｲﾙ\"a が存在しません"), QStringLiteral("x")}));
    EXPECT_EQ(prompt.count(Kind::Box), 2);
}

TEST(RecordingPrompt, ConfirmationBoxSoundsTheQuestionBeep)
{
    RecordingPrompt prompt;
    // Confirmation is the box kind whose beep has another name, Question; the other two here map
    // to the beep of their own name.
    prompt.alert(BoxKind::Confirmation, QStringLiteral("?"), BoxButtons::OkCancel);
    prompt.alert(BoxKind::Information, QStringLiteral("i"));
    prompt.alert(BoxKind::Error, QStringLiteral("e"));
    EXPECT_EQ(prompt.beeps(), (std::vector<BeepKind>{BeepKind::Question, BeepKind::Information, BeepKind::Error}));
}

TEST(RecordingPrompt, BoxesAnswerFromTheScriptThenTheDefault)
{
    // One row is one box: the answers queued for it, the prompt-wide default answer if there is
    // one, the buttons shown, the button expected back, and how many scripted answers must be
    // counted as invalid.
    struct Row {
        const char* name;
        std::vector<BoxAnswer> script;
        std::optional<BoxAnswer> defaultAnswer;
        BoxButtons buttons;
        BoxAnswer expected;
        int invalid;
    };
    // The fallbacks differ. A default answer of No on OK/Cancel is ignored without being counted
    // and gives Ok, while a scripted Yes on OK/Cancel gives Cancel and counts as one mistake. With
    // an OK button alone, a scripted Cancel can still only end as Ok.
    const Row rows[] = {
        {"unscripted OK/Cancel answers OK", {}, {}, BoxButtons::OkCancel, BoxAnswer::Ok, 0},
        {"unscripted Yes/No answers Yes", {}, {}, BoxButtons::YesNo, BoxAnswer::Yes, 0},
        {"scripted Cancel", {BoxAnswer::Cancel}, {}, BoxButtons::OkCancel, BoxAnswer::Cancel, 0},
        {"scripted No", {BoxAnswer::No}, {}, BoxButtons::YesNoCancel, BoxAnswer::No, 0},
        {"default Cancel", {}, BoxAnswer::Cancel, BoxButtons::OkCancel, BoxAnswer::Cancel, 0},
        {"default not a button falls back", {}, BoxAnswer::No, BoxButtons::OkCancel, BoxAnswer::Ok, 0},
        {"scripted Yes on OK/Cancel is a mistake", {BoxAnswer::Yes}, {}, BoxButtons::OkCancel, BoxAnswer::Cancel, 1},
        {"scripted Cancel on OK only is a mistake", {BoxAnswer::Cancel}, {}, BoxButtons::Ok, BoxAnswer::Ok, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingPrompt prompt;
        for (auto a : row.script)
            prompt.queueAnswer(a);
        // An empty optional means no default answer, which leaves the choice to the buttons
        // themselves.
        prompt.setDefaultAnswer(row.defaultAnswer);
        EXPECT_EQ(prompt.message(BoxKind::Confirmation, QStringLiteral("q"), row.buttons), row.expected);
        EXPECT_EQ(prompt.invalidAnswers(), row.invalid);
        // Zero also in the rows with an invalid script: a wrong answer is taken off the queue and
        // does not linger for the next box.
        EXPECT_EQ(prompt.pendingAnswers(), 0);
        EXPECT_EQ(prompt.boxes().at(0).answer, row.expected);
    }
}

TEST(RecordingPrompt, AnUnscriptedBoxPressesItsDefaultButtonAndRecordsWhichItIs)
{
    // The requested default button belongs to a single call, unlike setDefaultAnswer, which is set
    // on the prompt.
    struct Row {
        BoxButtons buttons;
        std::optional<BoxAnswer> requested;
        BoxAnswer enter;
    };
    const Row rows[] = {
        {BoxButtons::YesNoCancel, {}, BoxAnswer::Yes},
        {BoxButtons::YesNoCancel, BoxAnswer::No, BoxAnswer::No},
        {BoxButtons::YesNo, BoxAnswer::No, BoxAnswer::No},
        {BoxButtons::OkCancel, BoxAnswer::Cancel, BoxAnswer::Cancel},
        {BoxButtons::OkCancel, BoxAnswer::No, BoxAnswer::Ok}, // not one of its buttons
    };
    for (const auto& row : rows) {
        RecordingPrompt prompt;
        // The fifth argument asks for a default button. In the last row No is not on an OK/Cancel
        // box, so the first button, Ok, is both recorded as default and returned.
        EXPECT_EQ(prompt.message(BoxKind::Warning, QStringLiteral("q"), row.buttons, {}, row.requested), row.enter);
        ASSERT_EQ(prompt.boxes().size(), 1u);
        EXPECT_EQ(prompt.boxes()[0].defaultButton, row.enter);
        EXPECT_EQ(prompt.boxes()[0].answer, row.enter);
    }
}

TEST(RecordingPrompt, QueueIsUsedInOrder)
{
    RecordingPrompt prompt;
    prompt.queueAnswer(BoxAnswer::Cancel);
    prompt.queueAnswer(BoxAnswer::Ok);
    EXPECT_EQ(prompt.pendingAnswers(), 2);
    EXPECT_EQ(prompt.message(BoxKind::Warning, {}, BoxButtons::OkCancel), BoxAnswer::Cancel);
    EXPECT_EQ(prompt.message(BoxKind::Warning, {}, BoxButtons::OkCancel), BoxAnswer::Ok);
    // Both queued answers are gone by now, so this Ok comes from the unscripted rule and not from
    // the queue.
    EXPECT_EQ(prompt.message(BoxKind::Warning, {}, BoxButtons::OkCancel), BoxAnswer::Ok);
}

TEST(RecordingPrompt, DialogsAnswerFromTheirQueuesAndCancelWhenEmpty)
{
    RecordingPrompt prompt;
    prompt.queueInput(QStringLiteral("ABC.LZH"));
    // A queued nullopt is a scripted cancel. It takes up a place in the queue, so the second input
    // call uses it and the third finds the queue empty; both return the same.
    prompt.queueInput(std::nullopt);
    prompt.queueFolder(QStringLiteral("/tmp/x"));
    prompt.queueColor(QColor(Qt::red));
    QFont f;
    f.setPointSize(13);
    prompt.queueFont(f);

    EXPECT_EQ(prompt.inputText(QStringLiteral("ファイル名の入力"), QStringLiteral("ファイル名"), QStringLiteral("a")),
              QStringLiteral("ABC.LZH"));
    EXPECT_EQ(prompt.inputText({}, {}, {}), std::nullopt);
    EXPECT_EQ(prompt.inputText({}, {}, {}), std::nullopt);
    EXPECT_EQ(prompt.browseFolder(QStringLiteral("t"), QStringLiteral("/s")), QStringLiteral("/tmp/x"));
    EXPECT_EQ(prompt.browseFolder({}, {}), std::nullopt);
    EXPECT_EQ(prompt.chooseColor(Qt::blue), QColor(Qt::red));
    EXPECT_EQ(prompt.chooseColor(Qt::blue), std::nullopt);
    // value() throws when the optional is empty, so a cancelled font dialog would fail here and
    // not pass as some default font.
    EXPECT_EQ(prompt.chooseFont(QFont()).value().pointSize(), 13);
    EXPECT_EQ(prompt.chooseFont(QFont()), std::nullopt);
    EXPECT_EQ(prompt.pendingAnswers(), 0);

    const auto& ev = prompt.events();
    // Three inputs, two folders, two colours and two fonts make nine events, so the kinds start at
    // indexes 0, 3, 5 and 7. Cancelled dialogs are recorded as well.
    ASSERT_EQ(ev.size(), 9u);
    EXPECT_EQ(ev[0].kind, Kind::InputText);
    EXPECT_EQ(ev[0].title, QStringLiteral("ファイル名の入力"));
    EXPECT_EQ(ev[0].text, QStringLiteral("ファイル名"));
    EXPECT_EQ(ev[0].initial, QStringLiteral("a"));
    EXPECT_EQ(ev[3].kind, Kind::BrowseFolder);
    EXPECT_EQ(ev[3].initial, QStringLiteral("/s"));
    EXPECT_EQ(ev[5].kind, Kind::ChooseColor);
    // The event keeps the colour the dialog was opened with, blue, not the red that was answered.
    EXPECT_EQ(ev[5].color, QColor(Qt::blue));
    EXPECT_EQ(ev[7].kind, Kind::ChooseFont);
    EXPECT_EQ(prompt.count(Kind::Beep), 0);
}

TEST(RecordingPrompt, ChoicesAnswerFromTheScriptElseTheirEscapeButton)
{
    RecordingPrompt prompt;
    const QStringList captions{QStringLiteral("別の場所に保存(&S)"), QStringLiteral("保存せずに終了(&Q)"),
                               QStringLiteral("ｷｬﾝｾﾙ")};
    prompt.queueChoice(1);
    // Three captions have the indexes 0 to 2, so 3 is out of range. The second choose call
    // consumes it, returns its escape index 2 and counts one invalid answer.
    prompt.queueChoice(3); // not a button
    EXPECT_EQ(prompt.choose(BoxKind::Error, QStringLiteral("t"), captions, 2, QStringLiteral("T")), 1);
    EXPECT_EQ(prompt.choose(BoxKind::Error, QStringLiteral("t"), captions, 2), 2);
    EXPECT_EQ(prompt.invalidAnswers(), 1);
    EXPECT_EQ(prompt.choose(BoxKind::Warning, QStringLiteral("u"), captions, 0), 0) << "unscripted: the escape button";
    EXPECT_EQ(prompt.pendingAnswers(), 0);

    const auto& ev = prompt.events();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, Kind::Choice);
    EXPECT_EQ(ev[0].box, BoxKind::Error);
    EXPECT_EQ(ev[0].text, QStringLiteral("t"));
    EXPECT_EQ(ev[0].title, QStringLiteral("T"));
    EXPECT_EQ(ev[0].captions, captions);
    EXPECT_EQ(ev[0].choice, 1);
    EXPECT_EQ(ev[1].choice, 2);
    EXPECT_EQ(ev[2].box, BoxKind::Warning);
    EXPECT_EQ(ev[2].choice, 0);
    EXPECT_TRUE(prompt.boxes().empty()) << "a choice is not a message box";
}

TEST(RecordingPrompt, SaveFileAnswersFromItsQueueAndCancelsWhenEmpty)
{
    RecordingPrompt prompt;
    prompt.queueSaveFile(QStringLiteral("/tmp/LIB01.LOG"));
    prompt.queueSaveFile(std::nullopt);
    EXPECT_EQ(prompt.saveFile(QStringLiteral("保存先"), QStringLiteral("/home/u/LIB01.LOG")),
              QStringLiteral("/tmp/LIB01.LOG"));
    EXPECT_EQ(prompt.saveFile({}, {}), std::nullopt);
    // The queue ran out with the call before, which took the scripted cancel. An empty queue
    // cancels too, and the event is still recorded, giving three.
    EXPECT_EQ(prompt.saveFile({}, {}), std::nullopt);
    EXPECT_EQ(prompt.count(Kind::SaveFile), 3);
    EXPECT_EQ(prompt.events()[0].title, QStringLiteral("保存先"));
    EXPECT_EQ(prompt.events()[0].initial, QStringLiteral("/home/u/LIB01.LOG"));
}

TEST(RecordingPrompt, AnActionQueuedWhileOpenRunsInsideTheNextQuestion)
{
    RecordingPrompt prompt;
    // Both actions write to this vector and to the prompt by reference, so the two must live until
    // the last question has run them.
    std::vector<size_t> seen;
    prompt.queueWhileOpen([&] {
        seen.push_back(prompt.events().size()); // the box is recorded as it opens
        prompt.beep(BeepKind::Warning);         // something that happens while it is open
    });
    prompt.queueWhileOpen([&] { seen.push_back(prompt.events().size()); });
    // Queued actions count as pending just like answers, so a leftover action shows up in the
    // final check for zero.
    EXPECT_EQ(prompt.pendingAnswers(), 2);
    prompt.queueAnswer(BoxAnswer::Cancel);
    EXPECT_EQ(prompt.message(BoxKind::Confirmation, QStringLiteral("q"), BoxButtons::OkCancel), BoxAnswer::Cancel);
    EXPECT_EQ(prompt.saveFile({}, {}), std::nullopt);
    EXPECT_EQ(prompt.message(BoxKind::Information, QStringLiteral("i"), BoxButtons::Ok), BoxAnswer::Ok);
    // The first action sees 1 event, its own box, and adds a beep. The save dialog then opens as
    // the third event, so the second action sees 3. The last box finds no action left.
    EXPECT_EQ(seen, (std::vector<size_t>{1, 3}));
    EXPECT_EQ(prompt.pendingAnswers(), 0);

    const auto& ev = prompt.events();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].kind, Kind::Box);
    // The beep was appended while the box was open, so the answer has to go to the box's own
    // event, not to whichever is last.
    EXPECT_EQ(ev[0].answer, BoxAnswer::Cancel) << "the answer is filled in when the box closes";
    EXPECT_EQ(ev[1].kind, Kind::Beep);
    EXPECT_EQ(ev[2].kind, Kind::SaveFile);
    EXPECT_EQ(ev[3].kind, Kind::Box);
}
