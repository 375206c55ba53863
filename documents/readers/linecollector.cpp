/*
 * Implements the room accounting and line ordering of LineCollector. Every Append and AddLine
 * charges its characters through Take, so the one room_ caps all text. Close hands the pending
 * lines to the sink only when the outermost element ends.
 */
#include "documents/readers/linecollector.h"

#include <algorithm>

#include "documents/xml/xmlreader.h"

namespace lorvane::documents {

// Grants min(n, room_) and sets full_ when the request was cut or the room is now used up exactly.
// With room 5, Take(3) gives 3, then Take(4) gives 2 and sets full_.
size_t LineCollector::Take(size_t n) {
    const size_t got = std::min(n, room_);
    room_ -= got;
    if (got < n || room_ == 0) full_ = true;
    return got;
}

void LineCollector::Append(std::u16string_view text) { Text().append(text.substr(0, Take(text.size()))); }

void LineCollector::Append(size_t count, char16_t c) { Text().append(Take(count), c); }

void LineCollector::Append(const XmlReader& reader) {
    std::u16string& text = Text();
    const size_t before = text.size();
    // The reader appends within room_ and reports whether the text fit; Take below then charges
    // what was really appended.
    if (!reader.AppendText(text, room_)) full_ = true;
    Take(text.size() - before);
}

void LineCollector::Open() {
    // The frame records the slot reserved now, so its line stays ahead of the lines its nested
    // elements place before it closes.
    frames_.push_back(Frame{{}, pending_.size()});
    pending_.emplace_back();
}

void LineCollector::Close(bool keepEmpty) {
    if (frames_.empty()) return;
    Frame& done = frames_.back();
    if (keepEmpty || !done.text.empty()) pending_[done.slot] = std::move(done.text);
    frames_.pop_back();
    if (!frames_.empty()) return;
    // An empty optional is a line dropped at Close and is skipped.
    for (auto& line : pending_)
        if (line) sink_(std::move(*line));
    pending_.clear();
}

void LineCollector::AddLine(std::u16string line) {
    line.resize(Take(line.size()));
    if (frames_.empty()) sink_(std::move(line));
    else pending_.emplace_back(std::move(line));
}

void LineCollector::FlushLooseText(bool keepEmpty) {
    if (keepEmpty || !loose_.empty()) sink_(std::move(loose_));
    loose_.clear();
}

void LineCollector::Finish() {
    while (!frames_.empty()) Close(false);
    FlushLooseText();
}

}  // namespace lorvane::documents
