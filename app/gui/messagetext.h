// The text of a message box or prompt: it wraps between words, and inside
// a word (a path) that is wider than the line, without adding a character
// to it, so that what the user selects and copies is the text as given.
#pragma once

#include <QTextEdit>
#include <map>
#include <vector>

class QLabel;

namespace lorvane {

class TMessageText final : public QTextEdit {
public:
    explicit TMessageText(const QString& text, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // A text whose lines fit a reading width is shown unbroken; a longer
    // one is broken to that width, whatever the longest word.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A text too tall for its box's screen is shown `height` shorter than
    // it needs, at least one line high, and scrolls; 0 shows it whole.
    void SetOverflow(int height);
    int Overflow() const { return overflow_; }

protected:
    void changeEvent(QEvent* event) override;
    // Every way of copying (the keyboard, the context menu, the selection
    // a middle click pastes, a drag) takes the text from here.
    QMimeData* createMimeDataFromSelection() const override;

private:
    // The selected part of the text as given: the document shows a no-break
    // space and a line separator as they are, but its plain text turns them
    // into a space and a line feed.
    QString GivenBetween(int from, int to) const;

    // The height the text needs at `width`, the scroll bar's width taken
    // off while it overflows.
    int NeededHeight(int width) const;
    int ShortestHeight() const;

    int overflow_ = 0;
    // The text's height by the width it is laid out at: its box asks for
    // the same few widths at every pass of its layout.
    mutable std::map<int, int> heights_;
    QString given_;
    // Where the document holds one block break for the two characters of a
    // CR LF: every other character of the text is one position of it.
    std::vector<int> crLfBreaks_;
};

// Shows the label's text in a TMessageText in the label's place in its
// layout, and hides the label; a label in no layout is left as it is.
void ShowAsMessageText(QLabel& label, Qt::Alignment alignment = {});

}  // namespace lorvane
