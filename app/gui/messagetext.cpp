#include "app/gui/messagetext.h"

#include <QLabel>
#include <QLayout>
#include <QMimeData>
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
    // keep itself needed.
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

int TMessageText::heightForWidth(int width) const {
    const int chrome = 2 * frameWidth();
    return qCeil(LaidOut(*document(), std::max(1, width - chrome))->size().height()) + chrome;
}

QSize TMessageText::sizeHint() const {
    const int chrome = 2 * frameWidth();
    const int reading = fontMetrics().horizontalAdvance(QLatin1Char('x')) * kReadingWidthLetters;
    const int unbroken = qCeil(LaidOut(*document(), -1)->size().width());
    const int width = std::min(unbroken, reading) + chrome;
    return {width, heightForWidth(width)};
}

QSize TMessageText::minimumSizeHint() const { return sizeHint(); }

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
