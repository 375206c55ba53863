// Gathers the lines of a document from a stream of element events when
// line-giving elements (paragraphs) may nest: a nested element's line
// follows the line of the element around it, which keeps all of its own
// text, however deep the nesting. Each line takes its place once, when its
// element opens, so nesting costs no more than the lines themselves.
//
// The text it takes in is bounded: once `room` characters came in, further
// text is dropped and Full() tells the reader to stop reading.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace lorvane::documents {

class XmlReader;

class LineCollector {
public:
    using Sink = std::function<void(std::u16string&& line)>;

    explicit LineCollector(Sink sink, size_t room = std::numeric_limits<size_t>::max())
        : sink_(std::move(sink)), room_(room) {}

    // A line-giving element begins.
    void Open();
    // The innermost one ends with its line (dropped when empty, unless
    // keepEmpty). Lines go out once no element is open any more.
    void Close(bool keepEmpty);
    // Text of the innermost open element; outside any, the loose text.
    std::u16string& Text() { return frames_.empty() ? loose_ : frames_.back().text; }
    // Appends to Text() as far as the room goes.
    void Append(std::u16string_view text);
    void Append(size_t count, char16_t c);
    // The text of the reader's Text event.
    void Append(const XmlReader& reader);
    // The room is used up: what follows would be dropped.
    bool Full() const { return full_; }
    bool InElement() const { return !frames_.empty(); }
    size_t Depth() const { return frames_.size(); }
    // A line of its own (cut to the room), placed after the lines already placed (so after
    // the line of the innermost open element), or given out at once when no
    // element is open.
    void AddLine(std::u16string line);
    // Gives out the loose text as a line when it is not empty.
    void FlushLooseText(bool keepEmpty = false);
    // Closes whatever is still open (as Close(false)), then flushes the
    // loose text.
    void Finish();

private:
    struct Frame {
        std::u16string text;
        size_t slot = 0;  // its line's place in pending_
    };

    // Takes up to `n` characters of room; how many it got.
    size_t Take(size_t n);

    Sink sink_;
    size_t room_;
    bool full_ = false;
    std::vector<Frame> frames_;
    // Lines in their final order while an element is open; an empty
    // optional is a dropped line.
    std::vector<std::optional<std::u16string>> pending_;
    std::u16string loose_;
};

}  // namespace lorvane::documents
