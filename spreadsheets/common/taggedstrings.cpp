#include "spreadsheets/common/taggedstrings.h"

#include <utility>

#include "spreadsheets/model/sheeterror.h"

namespace lorvane::spreadsheets {
namespace {

[[noreturn]] void OutOfBounds() { throw ESpreadSheetError("WideStrings index out of bounds"); }

}  // namespace

std::u16string TWideStrings::Get(int index) const {
    if (index < 0 || index >= Count()) return {};
    return entries_[static_cast<size_t>(index)].text;
}

int TWideStrings::GetTag(int index) const {
    if (index < 0 || index >= Count()) return 0;
    return entries_[static_cast<size_t>(index)].tag;
}

int TWideStrings::Add(std::u16string s) {
    entries_.push_back(TWString{std::move(s), 0});
    return Count() - 1;
}

int TWideStrings::AddWithTag(std::u16string s, int tag) {
    const int index = Add(std::move(s));
    SetTag(index, tag);
    return index;
}

void TWideStrings::SetTag(int index, int tag) {
    if (index < 0 || index >= Count()) OutOfBounds();
    entries_[static_cast<size_t>(index)].tag = tag;
}

void TWideStrings::Put(int index, std::u16string s) {
    if (index < 0 || index > Count()) OutOfBounds();
    if (index == Count()) {
        Add(std::move(s));
        return;
    }
    entries_[static_cast<size_t>(index)].text = std::move(s);
}

void TWideStrings::PutWithTag(int index, std::u16string s, int tag) {
    Put(index, std::move(s));
    SetTag(index, tag);
}

void TWideStrings::Delete(int index) {
    if (index < 0 || index >= Count()) OutOfBounds();
    entries_.erase(entries_.begin() + index);
}

}  // namespace lorvane::spreadsheets
