// A one-line label for a text that may be far wider than the window, such
// as words followed by a long path: it never makes its window wider than the
// words before the path and an ellipsis need. When its text does not fit,
// those words are drawn whole and the rest with an ellipsis in its middle;
// its text stays whole, and so is its tooltip.
#pragma once

#include <QLabel>

namespace lorvane {

class TElidedLabel final : public QLabel {
public:
    // `lead`: the start of a text that is always drawn whole.
    TElidedLabel(const QString& lead, QWidget* parent = nullptr);

    // The text and its tooltip.
    void SetText(const QString& text);
    // What is drawn at the label's present width.
    QString ShownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int Room() const;
    QString Lead() const;

    QString lead_;
};

}  // namespace lorvane
