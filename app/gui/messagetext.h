// The text of a message box or prompt: it wraps between words, and inside
// a word (a path) that is wider than the line, without adding a character
// to it, so that what the user selects and copies is the text as given.
#pragma once

#include <QTextEdit>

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
};

// Shows the label's text in a TMessageText in the label's place in its
// layout, and hides the label; a label in no layout is left as it is.
void ShowAsMessageText(QLabel& label, Qt::Alignment alignment = {});

}  // namespace lorvane
