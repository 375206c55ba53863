// The viewer's plain-text editor. Qt lays out every line of the document
// again whenever the editor's width changes (a scroll bar appearing, the
// window resized), creating a layout object for each line: for a file of
// millions of lines that costs seconds and gigabytes. Lines that do not wrap
// need no new layout for a new width, so without wrapping only the scroll
// bars follow a resize; with wrapping the editor behaves as it always does.
#pragma once

#include <QPlainTextEdit>

namespace lorvane {

class TUnwrappedEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TUnwrappedEdit(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace lorvane
