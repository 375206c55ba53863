#include "app/search/convertertext.h"

#include "platform/text/cp1252.h"

namespace lorvane::app::search {

namespace {

// Where the last sequence of `bytes` begins when it is still incomplete
// (its lead byte asks for more bytes than follow it); else bytes.size().
// Converting up to there gives what converting the whole text would.
size_t IncompleteTail(std::string_view bytes) {
    const size_t end = bytes.size();
    for (size_t back = 1; back <= 4 && back <= end; ++back) {
        const auto b = static_cast<unsigned char>(bytes[end - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        size_t need = 1;
        if ((b & 0xE0) == 0xC0) {
            need = 2;
        } else if ((b & 0xF0) == 0xE0) {
            need = 3;
        } else if ((b & 0xF8) == 0xF0) {
            need = 4;
        }
        return back < need ? end - back : end;
    }
    return end;
}

}  // namespace

bool ConverterText::Add(std::string_view utf8) {
    if (cut_) return false;
    if (utf8.empty()) return true;
    if (text_.size() >= maxChars_) {
        cut_ = true;
        return false;
    }
    pending_.append(utf8);
    const size_t complete = IncompleteTail(pending_);
    text_ += platform::Utf8ToAnsi(std::string_view(pending_).substr(0, complete));
    pending_.erase(0, complete);
    if (text_.size() > maxChars_) {
        text_.resize(maxChars_);
        pending_.clear();
        cut_ = true;
        return false;
    }
    return true;
}

std::string ConverterText::Take() {
    if (!pending_.empty() && !cut_) {
        text_ += platform::Utf8ToAnsi(pending_);
        if (text_.size() > maxChars_) {
            text_.resize(maxChars_);
            cut_ = true;
        }
    }
    pending_.clear();
    return std::move(text_);
}

}  // namespace lorvane::app::search
