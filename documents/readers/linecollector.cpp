#include "readers/linecollector.h"

namespace documents {

void LineCollector::Open() {
    frames_.push_back(Frame{{}, pending_.size()});
    pending_.emplace_back();
}

void LineCollector::Close(bool keepEmpty) {
    if (frames_.empty()) return;
    Frame& done = frames_.back();
    if (keepEmpty || !done.text.empty()) pending_[done.slot] = std::move(done.text);
    frames_.pop_back();
    if (!frames_.empty()) return;
    for (auto& line : pending_)
        if (line) sink_(std::move(*line));
    pending_.clear();
}

void LineCollector::AddLine(std::u16string line) {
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

}  // namespace documents
