#include "app/gui/messagetext.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>
#include <algorithm>
#include <memory>

namespace lorvane {
namespace {

// The width, in letters x, past which a text is broken into lines; about
// what a box made for a sentence of the system's takes.
constexpr int kReadingWidthLetters = 80;

// Widths a box asks the text's height at; past that many, the earlier ones
// are forgotten.
constexpr std::size_t kHeightsKept = 64;

// A copy of the shown document laid out at `width` (unbroken lines for a
// negative width), so that measuring leaves the shown one as it is.
std::unique_ptr<QTextDocument> LaidOut(const QTextDocument& shown, int width) {
    std::unique_ptr<QTextDocument> copy(shown.clone());
    copy->setTextWidth(width);
    return copy;
}

// The text with each line break (CR LF, CR, LF, paragraph separator) as a
// line feed, as the system writes one.
QString WithLineFeeds(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar::ParagraphSeparator) {
            out += c;
            continue;
        }
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        out += QLatin1Char('\n');
    }
    return out;
}

}  // namespace

TMessageText::TMessageText(const QString& text, QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    // Like a box's label: selected with the mouse, copied with the keyboard
    // once clicked, passed over by Tab.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setBrush(QPalette::Text, colours.windowText());
    setPalette(colours);
    // It takes the height it needs at its width: a scroll bar, had it come
    // while the box was still being laid out, would narrow the lines and
    // keep itself needed. Only a text too tall for the screen has one.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);
    setPlainText(text);
    given_ = text;
    // The document breaks a block at a CR LF as at one character.
    int position = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++position) {
        if (text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            crLfBreaks_.push_back(position);
            ++i;
        }
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TMessageText::NeededHeight(int width) const {
    const int chrome = 2 * frameWidth() + (overflow_ > 0 ? verticalScrollBar()->sizeHint().width() : 0);
    const int lines = std::max(1, width - chrome);
    auto known = heights_.find(lines);
    if (known == heights_.end()) {
        if (heights_.size() >= kHeightsKept) heights_.clear();
        known = heights_.emplace(lines, qCeil(LaidOut(*document(), lines)->size().height())).first;
    }
    return known->second + 2 * frameWidth();
}

int TMessageText::ShortestHeight() const { return fontMetrics().lineSpacing() + 2 * frameWidth(); }

int TMessageText::heightForWidth(int width) const {
    const int needed = NeededHeight(width);
    return overflow_ > 0 ? std::max(ShortestHeight(), needed - overflow_) : needed;
}

QSize TMessageText::sizeHint() const {
    const int chrome = 2 * frameWidth();
    const int reading = fontMetrics().horizontalAdvance(QLatin1Char('x')) * kReadingWidthLetters;
    const int unbroken = qCeil(LaidOut(*document(), -1)->size().width());
    const int width = std::min(unbroken, reading) + chrome;
    return {width, heightForWidth(width)};
}

// A text that overflows may be as short as one line: its box's layout then
// takes its height from the width the box has.
QSize TMessageText::minimumSizeHint() const {
    const QSize hint = sizeHint();
    return overflow_ > 0 ? QSize(hint.width(), ShortestHeight()) : hint;
}

void TMessageText::SetOverflow(int height) {
    // Cut deeper than to one line at the width it has, it would look no
    // different, and its box would ask for a deeper cut again.
    height = std::clamp(height, 0, std::max(0, NeededHeight(width()) - ShortestHeight()));
    if (height == overflow_) return;
    const bool scrolls = height > 0;
    if (scrolls != (overflow_ > 0))
        setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    overflow_ = height;
    updateGeometry();
}

void TMessageText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) heights_.clear();
    QTextEdit::changeEvent(event);
}

QMimeData* TMessageText::createMimeDataFromSelection() const {
    const QTextCursor selection = textCursor();
    auto* data = new QMimeData;
    data->setText(GivenBetween(selection.selectionStart(), selection.selectionEnd()));
    return data;
}

QString TMessageText::GivenBetween(int from, int to) const {
    // A position past a CR LF's break is one character further on in the
    // text as given.
    const auto given = [this](int position) {
        const auto before = std::lower_bound(crLfBreaks_.begin(), crLfBreaks_.end(), position);
        return std::clamp<qsizetype>(position + (before - crLfBreaks_.begin()), 0, given_.size());
    };
    const qsizetype start = given(from);
    return WithLineFeeds(given_.mid(start, given(to) - start));
}

void ShowAsMessageText(QLabel& label, Qt::Alignment alignment) {
    QWidget* owner = label.parentWidget();
    QLayout* layout = owner ? owner->layout() : nullptr;
    if (!layout) return;
    auto* text = new TMessageText(label.text(), owner);
    const std::unique_ptr<QLayoutItem> old(layout->replaceWidget(&label, text));
    if (!old) {
        delete text;
        return;
    }
    if (alignment) layout->setAlignment(text, alignment);
    label.hide();
}

}  // namespace lorvane
