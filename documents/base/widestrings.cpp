#include "base/widestrings.h"

#include "base/documenterror.h"
#include "text/cp1252.h"

namespace documents {

void TWideStrings::Add(std::u16string s) { entries_.push_back(std::move(s)); }

void TWideStrings::Insert(int index, std::u16string s) {
    if (index < 0 || index > Count()) throw EDocumentError(std::string(kWideStringsIndexOutOfBounds));
    entries_.insert(entries_.begin() + index, std::move(s));
}

std::u16string TWideStrings::Get(int index) const {
    if (index < 0 || index >= Count()) return {};
    return entries_[static_cast<size_t>(index)];
}

std::u16string TWideStrings::GetText() const {
    size_t total = 0;
    for (const auto& e : entries_) total += e.size() + 2;
    std::u16string out;
    out.reserve(total);
    for (const auto& e : entries_) {
        out += e;
        out += u"\r\n";
    }
    return out;
}

std::string TWideStrings::GetAnsiText() const { return platform::WideToAnsi(GetText()); }

}  // namespace documents
