#include "ExplanationViewer.h"

#include "core/ExplanationFile.h"
#include "platform/Cp932.h"
#include "platform/Prompt.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace qm {

namespace {

qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ExplanationViewer::ExplanationViewer(QWidget* parent) : QTextEdit(parent), clock_(steadyMilliseconds)
{
    setObjectName(QStringLiteral("ExplEdit"));
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ExplanationViewer::onRangeChanged);
    naturalMaximum_ = verticalScrollBar()->maximum();
    updateLineStep();
    buildMenu();
}

ExplanationViewer::~ExplanationViewer() = default;

void ExplanationViewer::buildMenu()
{
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("ExplEditMenu"));

    closeItem_ = new QAction(QStringLiteral("説明文ﾋﾞｭｰﾜを閉じる"), this);
    closeItem_->setObjectName(QStringLiteral("ExplEditCloseMenuItem"));
    closeItem_->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Enter closes the viewer only while the viewer itself has the focus.
    closeItem_->setShortcutContext(Qt::WidgetShortcut);
    addAction(closeItem_);
    menu_->addAction(closeItem_);
    menu_->setDefaultAction(closeItem_);
    connect(closeItem_, &QAction::triggered, this, &ExplanationViewer::closeRequested);

    // The selected text, as Ctrl+C copies it while the viewer has the focus.
    commandsEnd_ = menu_->addSeparator();
    commandsEnd_->setObjectName(QStringLiteral("N4"));
    copyItem_ = new QAction(QStringLiteral("選択した文字のｺﾋﾟｰ(&O)"), this);
    copyItem_->setObjectName(QStringLiteral("ExplEditCopyMenuItem"));
    copyItem_->setShortcut(QKeySequence::Copy);
    copyItem_->setShortcutVisibleInContextMenu(true);
    copyItem_->setShortcutContext(Qt::WidgetShortcut); // the key itself is handled in event()
    copyItem_->setEnabled(false);
    menu_->addAction(copyItem_);
    connect(copyItem_, &QAction::triggered, this, &QTextEdit::copy);
    connect(this, &QTextEdit::copyAvailable, copyItem_, &QAction::setEnabled);
}

bool ExplanationViewer::event(QEvent* event)
{
    // Ctrl+C is the window's introduction command; with text selected here it copies that
    // text instead.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) && textCursor().hasSelection()) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void ExplanationViewer::setClock(std::function<qint64()> clock)
{
    clock_ = clock ? std::move(clock) : std::function<qint64()>(steadyMilliseconds);
}

// ---- text ---------------------------------------------------------------------------------

void ExplanationViewer::showExplanation(QByteArrayView cp932)
{
    setExtraLines(0);
    setExtraSelections({});
    // Plain text takes the document's default font, which follows the viewer's font: the
    // slot's font covers the whole text without any per-character format.
    setPlainText(cp932::toUnicode(cp932));
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void ExplanationViewer::showMarkedExplanation(QByteArrayView cp932,
                                              const std::vector<std::pair<qsizetype, qsizetype>>& marks)
{
    showExplanation(cp932);
    // Byte offsets become text positions through the decoded text before them, where the
    // document holds each line end (CR LF too) as one position.
    const auto position = [&](qsizetype byte) {
        QString before = cp932::toUnicode(cp932.first(std::clamp<qsizetype>(byte, 0, cp932.size())));
        before.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return static_cast<int>(before.size());
    };
    QTextCharFormat marked;
    marked.setBackground(palette().color(QPalette::Highlight));
    marked.setForeground(palette().color(QPalette::HighlightedText));
    QList<QTextEdit::ExtraSelection> selections;
    for (const auto& [begin, end] : marks) {
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(document());
        s.cursor.setPosition(position(begin));
        s.cursor.setPosition(position(end), QTextCursor::KeepAnchor);
        s.format = marked;
        selections << s;
    }
    setExtraSelections(selections);
    if (!selections.isEmpty()) {
        QTextCursor first = selections.first().cursor;
        first.clearSelection();
        setTextCursor(first);
        ensureCursorVisible();
    }
}

void ExplanationViewer::LoadExplanation(const QString& listingPath, const DataRecord& record, Prompt& prompt)
{
    const ExplanationText text = qm::LoadExplanation(listingPath, record);
    switch (text.status) {
    case ExplanationLoad::NoFile: return;
    case ExplanationLoad::CannotOpen: prompt.beep(BeepKind::Default); return;
    case ExplanationLoad::Loaded: showExplanation(text.bytes); return;
    }
}

void ExplanationViewer::applyStyle(const QFont& font, const QColor& background, const QColor& text)
{
    setFont(font);
    QPalette p = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, background);
        p.setColor(group, QPalette::Text, text);
    }
    setPalette(p);
}

void ExplanationViewer::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateLineStep();
}

// ---- scrolling ------------------------------------------------------------------------------

int ExplanationViewer::lineStep() const { return std::max(1, QFontMetrics(document()->defaultFont()).lineSpacing()); }

void ExplanationViewer::updateLineStep()
{
    // The wheel and the scroll bar's arrows move whole lines too.
    verticalScrollBar()->setSingleStep(lineStep());
}

void ExplanationViewer::onRangeChanged(int, int maximum)
{
    if (adjustingRange_)
        return;
    // The text edit has set the range its text needs (new text, a resize): keep the room
    // below the end that Down has opened.
    naturalMaximum_ = maximum;
    if (extraLines_ > 0)
        setExtraLines(extraLines_);
}

void ExplanationViewer::setExtraLines(int lines)
{
    extraLines_ = lines;
    adjustingRange_ = true;
    verticalScrollBar()->setMaximum(naturalMaximum_ + lines * lineStep());
    adjustingRange_ = false;
}

bool ExplanationViewer::ScrollViewerPage(bool down)
{
    if (!isVisible())
        return false;
    QScrollBar* bar = verticalScrollBar();
    if (naturalMaximum_ <= bar->minimum() && bar->value() <= bar->minimum())
        return false; // the text fits: there is nothing to page
    if (down) {
        // The room below the end does not count: the end of the text is the end.
        if (bar->value() >= naturalMaximum_)
            return false;
        bar->setValue(std::min(pageTarget(true), naturalMaximum_));
        return true;
    }
    if (bar->value() <= bar->minimum())
        return false;
    bar->setValue(std::max(pageTarget(false), bar->minimum()));
    return true;
}

int ExplanationViewer::pageTarget(bool down) const
{
    // A page of pixels would cut a line at the edge it leaves and again at the edge it comes
    // to, so that line is never read whole: the line the edge cuts begins the next page (ends
    // the previous one).
    const QScrollBar* bar = verticalScrollBar();
    const int value = bar->value();
    const int height = viewport()->height();
    const int edge = down ? value + height : value;
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const QTextBlock block = document()->findBlock(layout->hitTest(QPointF(0, edge), Qt::FuzzyHit));
    if (!block.isValid())
        return down ? value + bar->pageStep() : value - bar->pageStep();
    const QRectF line = layout->blockBoundingRect(block);
    if (down) {
        const int target = static_cast<int>(std::floor(line.bottom() > edge ? line.top() : line.bottom()));
        // A line taller than the viewer: a page of pixels, so that Space still moves on.
        return target > value ? target : value + bar->pageStep();
    }
    const int target = static_cast<int>(std::ceil(line.top() < edge ? line.bottom() : line.top())) - height;
    return target < value ? target : value - bar->pageStep();
}

bool ExplanationViewer::lineKey(int key, Qt::KeyboardModifiers modifiers)
{
    modifiers &= ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier || !hasFocus())
        return false;
    QScrollBar* bar = verticalScrollBar();
    const int step = lineStep();
    if (key == Qt::Key_Up) {
        bar->setValue(bar->value() - step);
        return true;
    }
    if (key != Qt::Key_Down)
        return false;
    if (bar->value() < naturalMaximum_) {
        endCount_ = 0;
        setExtraLines(0);
        bar->setValue(std::min(bar->value() + step, naturalMaximum_));
    } else if (endCount_ < EndAllowance) {
        ++endCount_;
        const int target = bar->value() + step;
        const int needed = (target - naturalMaximum_ + step - 1) / step;
        if (needed > extraLines_)
            setExtraLines(needed);
        bar->setValue(target);
    }
    return true;
}

// ---- keys and mouse -------------------------------------------------------------------------

bool ExplanationViewer::viewerKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    modifiers &= ~Qt::KeypadModifier;
    if (key == Qt::Key_Space && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        const bool down = modifiers == Qt::NoModifier;
        if (!ScrollViewerPage(down))
            emit rowStepRequested(down);
        return true;
    }
    return lineKey(key, modifiers);
}

void ExplanationViewer::keyPressEvent(QKeyEvent* event)
{
    if (viewerKeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy) && textCursor().hasSelection()) {
        copy();
        event->accept();
        return;
    }
    // ExplEditKeyPress: typed characters are dropped, silently, and go no further.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void ExplanationViewer::ExplEditMouseDown()
{
    const bool closing = win98UI_ ? !textCursor().hasSelection() : [this] {
        const qint64 now = clock_();
        const bool quick = lastPress_ >= 0 && now - lastPress_ < DoublePressMs;
        lastPress_ = now;
        return quick;
    }();
    if (!closing)
        return;
    // The press that closed the viewer does not pair with one after it reopens.
    lastPress_ = -1;
    emit closeRequested();
}

void ExplanationViewer::handlePress(QMouseEvent* event, bool doubleClick)
{
    // The selection as it was before this press: a press that only ends a selection keeps
    // the viewer open in the Win98 style.
    const bool hadSelection = textCursor().hasSelection();
    if (doubleClick)
        QTextEdit::mouseDoubleClickEvent(event);
    else
        QTextEdit::mousePressEvent(event);
    if (win98UI_ && hadSelection)
        return;
    ExplEditMouseDown();
}

void ExplanationViewer::mousePressEvent(QMouseEvent* event) { handlePress(event, false); }

// The second press of a double click arrives as this event instead of a press.
void ExplanationViewer::mouseDoubleClickEvent(QMouseEvent* event) { handlePress(event, true); }

void ExplanationViewer::contextMenuEvent(QContextMenuEvent* event)
{
    menu_->popup(event->globalPos());
    event->accept();
}

} // namespace qm
