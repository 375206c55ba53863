/*
 * Keeps a list of UTF-16 texts, each with an integer tag, packing the characters into a few large
 * shared strings. Each entry records its block, offset and length, so Add and Put copy the text
 * once through Store, and View reads it back as a slice without allocating. Delete and Put change
 * only the entry list; the characters they drop stay in their block until Clear.
 */
#include "spreadsheets/common/taggedstrings.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "spreadsheets/model/sheeterror.h"

namespace lorvane::spreadsheets {
namespace {

[[noreturn]] void OutOfBounds() { throw ESpreadSheetError("WideStrings index out of bounds"); }

}  // namespace

std::u16string TWideStrings::Get(int index) const { return std::u16string(View(index)); }

std::u16string_view TWideStrings::View(int index) const {
    if (index < 0 || index >= Count()) return {};
    const Entry& e = entries_[static_cast<size_t>(index)];
    // Length 0 is tested before the block is read because an empty text is stored with block 0,
    // which need not exist.
    if (e.length == 0) return {};
    return std::u16string_view(blocks_[e.block]).substr(e.offset, e.length);
}

TWideStrings::Entry TWideStrings::Store(std::u16string_view s) {
    if (s.size() > UINT32_MAX) throw std::length_error("WideStrings text too long");
    Entry e{0, 0, static_cast<uint32_t>(s.size()), 0};
    if (s.empty()) return e;
    const bool own = s.size() >= kOwnBlockUnits;
    // A new block starts for a long text, before the first block, after a block holding one long
    // text, or when the text would overflow the last block: a 1000-unit text after 32000 units
    // makes 33000 > 32768.
    if (own || !lastTakesMore_ || blocks_.back().size() + s.size() > kBlockUnits) {
        std::u16string block;
        // The first block grows as texts come, so that a short list stays
        // small; later ones are taken whole.
        if (!own && !blocks_.empty()) block.reserve(kBlockUnits);
        blocks_.push_back(std::move(block));
        lastTakesMore_ = !own;
    }
    std::u16string& block = blocks_.back();
    e.block = static_cast<uint32_t>(blocks_.size() - 1);
    e.offset = static_cast<uint32_t>(block.size());
    block.append(s);
    return e;
}

void TWideStrings::Clear() {
    // Swapping with empty vectors gives their memory back, which clear() would keep.
    decltype(entries_)().swap(entries_);
    decltype(blocks_)().swap(blocks_);
    lastTakesMore_ = false;
}

int TWideStrings::GetTag(int index) const {
    if (index < 0 || index >= Count()) return 0;
    return entries_[static_cast<size_t>(index)].tag;
}

int TWideStrings::Add(std::u16string s) {
    entries_.push_back(Store(s));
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
    Entry& e = entries_[static_cast<size_t>(index)];
    // Store returns tag 0, so the old tag is saved and put back.
    const int32_t tag = e.tag;
    e = Store(s);
    e.tag = tag;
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
