// Gathers the lines of a document from a stream of element events when
// line-giving elements (paragraphs) may nest: a nested element's line
// follows the line of the element around it, which keeps all of its own
// text, however deep the nesting.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace documents {

class LineCollector {
public:
    using Sink = std::function<void(std::u16string&& line)>;

    explicit LineCollector(Sink sink) : sink_(std::move(sink)), frames_(1) {}

    // A line-giving element begins.
    void Open() { frames_.emplace_back(); }
    // The innermost one ends: its line (when not empty, or always with
    // keepEmpty), then the lines that were nested in it, go to the element
    // around it or out.
    void Close(bool keepEmpty);
    // Text of the innermost open element; outside any, the loose text.
    std::u16string& Text() { return frames_.back().text; }
    bool InElement() const { return frames_.size() > 1; }
    size_t Depth() const { return frames_.size() - 1; }
    // A line of its own, placed after the line of the innermost open
    // element (or given out at once when none is open).
    void AddLine(std::u16string line);
    // Gives out the loose text as a line when it is not empty.
    void FlushLooseText(bool keepEmpty = false);
    // Closes whatever is still open (keeping their lines as Close(false)),
    // then flushes the loose text.
    void Finish();

private:
    struct Frame {
        std::u16string text;
        std::vector<std::u16string> nested;
    };

    void Emit(std::u16string&& line);

    Sink sink_;
    std::vector<Frame> frames_;
};

}  // namespace documents
