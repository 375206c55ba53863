/*
 * Stores a sheet's cells in fixed-size slots kept in large blocks, with their texts packed into
 * separate character blocks. SetCellValue appends each reported cell in arrival order and notes
 * when that order stops being row by row. Normalize, run lazily by Find, ForEachCell, StoredCells
 * and Compact, sorts the slots and keeps the last report for each position. Texts that a reader
 * reports again under a reuse key are stored once and shared through the reused_ and farReused_
 * lists. Compact trims spare room and drops those lists, after which a repeated text is copied
 * again.
 */
#include "spreadsheets/model/sheetcells.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/text/cp1252.h"

namespace lorvane::spreadsheets {
namespace {

constexpr size_t kMaxTextUnits = std::numeric_limits<uint32_t>::max();

// Row-major order: row first, then column.
bool Before(int32_t rowA, int32_t colA, int32_t rowB, int32_t colB) { return rowA != rowB ? rowA < rowB : colA < colB; }

}  // namespace

void TSpreadSheetCells::Append(const Slot& slot) {
    // Every block but the last holds kBlockSlots, so the rest of count_ lies in the last one.
    const size_t inLast = blocks_.empty() ? 0 : count_ - (blocks_.size() - 1) * kBlockSlots;
    if (blocks_.empty() || inLast == kBlockSlots) {
        // The first block starts small, so a sheet of a few cells stays
        // small; later ones are taken whole.
        lastBlockSlots_ = blocks_.empty() ? kFirstBlockSlots : kBlockSlots;
        blocks_.push_back(std::make_unique_for_overwrite<Slot[]>(lastBlockSlots_));
    } else if (inLast == lastBlockSlots_) {
        const size_t grown = std::min(kBlockSlots, lastBlockSlots_ * 2);
        auto bigger = std::make_unique_for_overwrite<Slot[]>(grown);
        std::copy_n(blocks_.back().get(), inLast, bigger.get());
        blocks_.back() = std::move(bigger);
        lastBlockSlots_ = grown;
    }
    SlotAt(count_++) = slot;
}

TSpreadSheetCells::StoredText* TSpreadSheetCells::ReusedText(uint32_t key) {
    if (key < reused_.size() && reused_[key].stored) return &reused_[key];
    const auto far = farReused_.find(key);
    if (far != farReused_.end()) return &far->second;
    // Keys below twice the cell count plus kDenseReuseKeys go into the vector, so its size stays
    // in step with the sheet; larger keys go to the map. A key already in the map stays there even
    // once the vector could hold it.
    if (key < 2 * count_ + kDenseReuseKeys) {
        if (key >= reused_.size()) reused_.resize(size_t{key} + 1, StoredText{});
        return &reused_[key];
    }
    return &farReused_[key];
}

bool TSpreadSheetCells::StoreText(std::u16string_view text, const Variant& value, Slot& slot) {
    StoredText* reused = value.Reused() ? ReusedText(value.ReuseKey()) : nullptr;
    // A text seen before under the same key is not copied again; the slot points at the first
    // copy.
    if (reused != nullptr && reused->stored) {
        slot.ownTextBlock = reused->ownTextBlock;
        slot.data.text = {reused->block, reused->offset, reused->length};
        return true;
    }
    // Failing here stores nothing, and SetCellValue returns false.
    if (text.size() > kMaxTextUnits || text_.size() >= std::numeric_limits<uint32_t>::max()) return false;
    slot.ownTextBlock = 0;
    slot.data.text = {0, 0, 0};
    if (text.empty()) return true;  // needs no room at all
    // A text never spans two blocks; a long one gets a block of its own.
    const bool own = text.size() >= kOwnBlockText;
    // The last block is grown only if it is shared, lacks room, is below kTextBlock and would take
    // the text at full size: capacity 100 with 90 used and a 30-unit text doubles to 200, capped
    // at kTextBlock.
    if (!own && !text_.empty() && !text_.back().own && text_.back().capacity - text_.back().size < text.size() &&
        text_.back().capacity < kTextBlock && text_.back().size + text.size() <= kTextBlock) {
        // A block that started small grows in place up to the full size;
        // the texts in it keep their block and offset.
        TextBlock& last = text_.back();
        size_t grown = std::max<size_t>(last.capacity, 1);
        while (grown < last.size + text.size()) grown *= 2;
        grown = std::min(grown, kTextBlock);
        auto bigger = std::make_unique_for_overwrite<char16_t[]>(grown);
        std::copy_n(last.data.get(), last.size, bigger.get());
        last.data = std::move(bigger);
        last.capacity = static_cast<uint32_t>(grown);
    }
    // Otherwise a new block: one sized exactly for a long text, the first one at least
    // kFirstTextBlock, every other one kTextBlock.
    if (own || text_.empty() || text_.back().own || text_.back().capacity - text_.back().size < text.size()) {
        TextBlock block;
        block.own = own;
        block.capacity = static_cast<uint32_t>(own             ? text.size()
                                               : text_.empty() ? std::max(kFirstTextBlock, text.size())
                                                               : kTextBlock);
        block.data = std::make_unique_for_overwrite<char16_t[]>(block.capacity);
        text_.push_back(std::move(block));
    }
    TextBlock& block = text_.back();
    slot.ownTextBlock = own ? 1 : 0;
    slot.data.text.block = static_cast<uint32_t>(text_.size() - 1);
    // An own block keeps offset and length 0 and TextOf reads the whole block; shared texts store
    // both as 16-bit values.
    slot.data.text.offset = own ? 0 : static_cast<uint16_t>(block.size);
    slot.data.text.length = own ? 0 : static_cast<uint16_t>(text.size());
    std::memcpy(block.data.get() + block.size, text.data(), text.size() * sizeof(char16_t));
    block.size += static_cast<uint32_t>(text.size());
    if (reused != nullptr)
        *reused = {slot.data.text.block, slot.data.text.offset, slot.data.text.length, slot.ownTextBlock, 1};
    return true;
}

std::u16string_view TSpreadSheetCells::TextOf(const Slot& slot) const {
    // A shared text of length 0 is empty and has no block to read.
    if (!slot.ownTextBlock && slot.data.text.length == 0) return {};
    const TextBlock& block = text_[slot.data.text.block];
    if (slot.ownTextBlock) return std::u16string_view(block.data.get(), block.size);
    return std::u16string_view(block.data.get() + slot.data.text.offset, slot.data.text.length);
}

bool TSpreadSheetCells::SetCellValue(int col, int row, const Variant& value, TAlignment alignment, int formatIndex,
                                     TLVICellType cellType) {
    // An empty report stores nothing and leaves any earlier value at that position.
    if (value.IsNullOrEmpty()) return true;
    if (col < 0 || row < 0 || col >= kMaxCols || row >= kMaxRows) return false;
    // Reporting the position just appended again overwrites that slot, and is allowed even at
    // kMaxCells; its earlier text room is not reclaimed.
    const bool replacesLast = count_ != 0 && SlotAt(count_ - 1).row == row && SlotAt(count_ - 1).col == col;
    if (!replacesLast && count_ >= kMaxCells) return false;
    Slot slot{};
    slot.row = row;
    slot.col = col;
    slot.formatIndex = formatIndex;
    slot.type = value.Type();
    slot.alignment = alignment;
    slot.cellType = cellType;
    switch (value.Type()) {
        case VarType::WideString:
        case VarType::AnsiString:
            if (!StoreText(value.WideText(), value, slot)) return false;
            break;
        case VarType::Integer: slot.data.integer = value.AsInteger(); break;
        case VarType::Double:
        case VarType::DateTime: slot.data.number = value.AsDouble(); break;
        case VarType::Boolean: slot.data.boolean = value.AsBoolean(); break;
        case VarType::Null:
        case VarType::Empty: return true;
    }
    if (replacesLast) {
        SlotAt(count_ - 1) = slot;  // the usual way a cell is reported again
    } else {
        // The list stays known sorted only while each new position comes strictly after the last,
        // so a report out of order or at an older position makes Normalize sort.
        if (count_ != 0 && sorted_ && !Before(SlotAt(count_ - 1).row, SlotAt(count_ - 1).col, row, col))
            sorted_ = false;
        Append(slot);
    }
    // With AutoExtend the counts grow to take the cell: a cell at column 4 makes colCount_ at
    // least 5.
    if (AutoExtend) {
        if (colCount_ <= col) colCount_ = col + 1;
        if (rowCount_ <= row) rowCount_ = row + 1;
    }
    return true;
}

void TSpreadSheetCells::Normalize() const {
    if (sorted_) return;
    std::vector<Slot> all(count_);
    for (size_t i = 0; i < count_; ++i) all[i] = SlotAt(i);
    // stable_sort keeps reports of one position in arrival order, so the last of a run is the
    // latest: (row 0, col 1, "a"), (0, 0, "b"), (0, 1, "c") keep "b" and "c", count 2.
    std::stable_sort(all.begin(), all.end(),
                     [](const Slot& a, const Slot& b) { return Before(a.row, a.col, b.row, b.col); });
    // Of the reports at one position the last one counts.
    size_t out = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (i + 1 < all.size() && all[i + 1].row == all[i].row && all[i + 1].col == all[i].col) continue;
        SlotAt(out++) = all[i];
    }
    // The slots past the new count stay allocated until Compact.
    count_ = out;
    sorted_ = true;
}

const TSpreadSheetCells::Slot* TSpreadSheetCells::Find(int col, int row) const {
    Normalize();
    size_t lo = 0, hi = count_;
    // Lower bound over the sorted slots: the first one not before (row, col).
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const Slot& s = SlotAt(mid);
        if (Before(s.row, s.col, row, col)) lo = mid + 1;
        else hi = mid;
    }
    if (lo == count_ || SlotAt(lo).row != row || SlotAt(lo).col != col) return nullptr;
    return &SlotAt(lo);
}

VariantView TSpreadSheetCells::ViewOf(const Slot& slot) const {
    VariantView view;
    view.type = slot.type;
    switch (slot.type) {
        case VarType::WideString:
        // The view points into the text blocks and lasts only until a later store or Compact moves
        // them.
        case VarType::AnsiString: view.wide = TextOf(slot); break;
        case VarType::Integer: view.integer = slot.data.integer; break;
        case VarType::Double:
        case VarType::DateTime: view.number = slot.data.number; break;
        case VarType::Boolean: view.boolean = slot.data.boolean; break;
        case VarType::Null:
        case VarType::Empty: break;
    }
    return view;
}

Variant TSpreadSheetCells::ValueOf(const Slot& slot) const {
    const VariantView v = ViewOf(slot);
    switch (slot.type) {
        case VarType::WideString: return Variant::Wide(std::u16string(v.wide));
        // Texts are held as UTF-16 for both kinds; an Ansi value is converted back on each read.
        case VarType::AnsiString: return Variant::Ansi(platform::WideToAnsi(v.wide));
        case VarType::Integer: return Variant::Integer(v.integer);
        case VarType::Double: return Variant::Double(v.number);
        case VarType::DateTime: return Variant::DateTime(v.number);
        case VarType::Boolean: return Variant::Boolean(v.boolean);
        case VarType::Null:
        case VarType::Empty: break;
    }
    return Variant();
}

Variant TSpreadSheetCells::GetCellValue(int col, int row) const {
    const Slot* slot = Find(col, row);
    return slot ? ValueOf(*slot) : Variant();
}

bool TSpreadSheetCells::GetCell(int col, int row, TLVICell& cell) const {
    const Slot* slot = Find(col, row);
    // On a miss the cell is left as it was.
    if (!slot) return false;
    cell.Value = ValueOf(*slot);
    cell.Alignment = slot->alignment;
    cell.FormatIndex = slot->formatIndex;
    cell.CellType = slot->cellType;
    return true;
}

void TSpreadSheetCells::ForEachCell(
    const std::function<void(int col, int row, const VariantView& value)>& visit) const {
    Normalize();
    for (size_t i = 0; i < count_; ++i) {
        const Slot& slot = SlotAt(i);
        visit(slot.col, slot.row, ViewOf(slot));
    }
}

size_t TSpreadSheetCells::StoredCells() const {
    Normalize();
    return count_;
}

void TSpreadSheetCells::Clear() {
    // Swapping with empty containers frees their memory; an empty list counts as sorted.
    decltype(blocks_)().swap(blocks_);
    count_ = 0;
    lastBlockSlots_ = 0;
    sorted_ = true;
    decltype(text_)().swap(text_);
    decltype(reused_)().swap(reused_);
    decltype(farReused_)().swap(farReused_);
    LastColumn = 0;
    LastRow = 0;
    colCount_ = 0;
    rowCount_ = 0;
}

void TSpreadSheetCells::Compact() {
    Normalize();
    // Blocks a sort emptied, and the spare room of the last one.
    const size_t used = (count_ + kBlockSlots - 1) / kBlockSlots;
    blocks_.resize(used);
    blocks_.shrink_to_fit();
    if (used != 0) {
        const size_t inLast = count_ - (used - 1) * kBlockSlots;
        // The last slot block is cut to its used slots, and lastBlockSlots_ follows so Append
        // grows it again from there.
        if (inLast < lastBlockSlots_) {
            auto cut = std::make_unique_for_overwrite<Slot[]>(inLast);
            std::copy_n(blocks_.back().get(), inLast, cut.get());
            blocks_.back() = std::move(cut);
        }
        lastBlockSlots_ = inLast;
    } else {
        lastBlockSlots_ = 0;
    }
    // Only the last text block is trimmed; earlier ones keep whatever room was left when the next
    // block began.
    if (!text_.empty() && text_.back().size < text_.back().capacity) {
        TextBlock& last = text_.back();
        auto cut = std::make_unique_for_overwrite<char16_t[]>(last.size);
        std::copy_n(last.data.get(), last.size, cut.get());
        last.data = std::move(cut);
        last.capacity = last.size;
    }
    text_.shrink_to_fit();
    // Once the load is over no reader reports a text again. (Assigning {}
    // would keep the room the lists had.)
    decltype(reused_)().swap(reused_);
    decltype(farReused_)().swap(farReused_);
}

size_t TSpreadSheetCells::RetainedBytes() const {
    size_t bytes = blocks_.capacity() * sizeof(blocks_[0]) + text_.capacity() * sizeof(TextBlock);
    if (!blocks_.empty()) bytes += ((blocks_.size() - 1) * kBlockSlots + lastBlockSlots_) * sizeof(Slot);
    for (const TextBlock& b : text_) bytes += b.capacity * sizeof(char16_t);
    // Counts each map entry as 32 bytes, and every slot block but the last as full.
    return bytes + reused_.capacity() * sizeof(StoredText) + farReused_.size() * 32;
}

}  // namespace lorvane::spreadsheets
