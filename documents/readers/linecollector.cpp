#include "readers/linecollector.h"

namespace documents {

void LineCollector::Emit(std::u16string&& line) {
    if (frames_.size() > 1) frames_.back().nested.push_back(std::move(line));
    else sink_(std::move(line));
}

void LineCollector::Close(bool keepEmpty) {
    if (frames_.size() <= 1) return;
    Frame done = std::move(frames_.back());
    frames_.pop_back();
    if (keepEmpty || !done.text.empty()) Emit(std::move(done.text));
    for (auto& line : done.nested) Emit(std::move(line));
}

void LineCollector::AddLine(std::u16string line) { Emit(std::move(line)); }

void LineCollector::FlushLooseText(bool keepEmpty) {
    std::u16string& loose = frames_.front().text;
    if (keepEmpty || !loose.empty()) sink_(std::move(loose));
    loose.clear();
}

void LineCollector::Finish() {
    while (frames_.size() > 1) Close(false);
    FlushLooseText();
}

}  // namespace documents
