#include "model/sheetcells.h"

#include <algorithm>
#include <limits>

#include "text/cp1252.h"

namespace sheets {
namespace {

constexpr size_t kMaxTextUnits = std::numeric_limits<uint32_t>::max();

bool Before(int32_t rowA, int32_t colA, int32_t rowB, int32_t colB) {
    return rowA != rowB ? rowA < rowB : colA < colB;
}

}  // namespace

bool TSpreadSheetCells::StoreText(std::u16string_view text, const Variant& value, Slot& slot) {
    if (value.Reused()) {
        const auto it = reusedText_.find(value.TextIdentity());
        if (it != reusedText_.end()) {
            slot.data.text.offset = it->second.first;
            slot.data.text.length = it->second.second;
            return true;
        }
    }
    if (text.size() > kMaxTextUnits - text_.size()) return false;
    slot.data.text.offset = static_cast<uint32_t>(text_.size());
    slot.data.text.length = static_cast<uint32_t>(text.size());
    text_.append(text);
    if (value.Reused()) {
        reusedText_.emplace(value.TextIdentity(), std::make_pair(slot.data.text.offset, slot.data.text.length));
        reusedHeld_.push_back(value);
    }
    return true;
}

bool TSpreadSheetCells::SetCellValue(int col, int row, const Variant& value, TAlignment alignment, int formatIndex,
                                     TLVICellType cellType) {
    if (value.IsNullOrEmpty()) return true;
    if (col < 0 || row < 0 || col >= kMaxCols || row >= kMaxRows) return false;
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
        case VarType::Integer:
            slot.data.integer = value.AsInteger();
            break;
        case VarType::Double:
        case VarType::DateTime:
            slot.data.number = value.AsDouble();
            break;
        case VarType::Boolean:
            slot.data.boolean = value.AsBoolean();
            break;
        case VarType::Null:
        case VarType::Empty:
            return true;
    }
    if (!slots_.empty() && slots_.back().row == row && slots_.back().col == col) {
        slots_.back() = slot;  // the usual way a cell is reported again
    } else {
        if (slots_.size() >= kMaxCells) return false;
        if (!slots_.empty() && sorted_ && !Before(slots_.back().row, slots_.back().col, row, col)) sorted_ = false;
        slots_.push_back(slot);
    }
    if (AutoExtend) {
        if (colCount_ <= col) colCount_ = col + 1;
        if (rowCount_ <= row) rowCount_ = row + 1;
    }
    return true;
}

void TSpreadSheetCells::Normalize() const {
    if (sorted_) return;
    std::stable_sort(slots_.begin(), slots_.end(),
                     [](const Slot& a, const Slot& b) { return Before(a.row, a.col, b.row, b.col); });
    // Of the reports at one position the last one counts.
    size_t out = 0;
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (i + 1 < slots_.size() && slots_[i + 1].row == slots_[i].row && slots_[i + 1].col == slots_[i].col)
            continue;
        slots_[out++] = slots_[i];
    }
    slots_.resize(out);
    sorted_ = true;
}

const TSpreadSheetCells::Slot* TSpreadSheetCells::Find(int col, int row) const {
    Normalize();
    const auto it = std::lower_bound(slots_.begin(), slots_.end(), std::make_pair(row, col),
                                     [](const Slot& s, const std::pair<int, int>& key) {
                                         return Before(s.row, s.col, key.first, key.second);
                                     });
    if (it == slots_.end() || it->row != row || it->col != col) return nullptr;
    return &*it;
}

VariantView TSpreadSheetCells::ViewOf(const Slot& slot) const {
    VariantView view;
    view.type = slot.type;
    switch (slot.type) {
        case VarType::WideString:
        case VarType::AnsiString:
            view.wide = std::u16string_view(text_).substr(slot.data.text.offset, slot.data.text.length);
            break;
        case VarType::Integer:
            view.integer = slot.data.integer;
            break;
        case VarType::Double:
        case VarType::DateTime:
            view.number = slot.data.number;
            break;
        case VarType::Boolean:
            view.boolean = slot.data.boolean;
            break;
        case VarType::Null:
        case VarType::Empty:
            break;
    }
    return view;
}

Variant TSpreadSheetCells::ValueOf(const Slot& slot) const {
    const VariantView v = ViewOf(slot);
    switch (slot.type) {
        case VarType::WideString:
            return Variant::Wide(std::u16string(v.wide));
        case VarType::AnsiString:
            return Variant::Ansi(platform::WideToAnsi(v.wide));
        case VarType::Integer:
            return Variant::Integer(v.integer);
        case VarType::Double:
            return Variant::Double(v.number);
        case VarType::DateTime:
            return Variant::DateTime(v.number);
        case VarType::Boolean:
            return Variant::Boolean(v.boolean);
        case VarType::Null:
        case VarType::Empty:
            break;
    }
    return Variant();
}

Variant TSpreadSheetCells::GetCellValue(int col, int row) const {
    const Slot* slot = Find(col, row);
    return slot ? ValueOf(*slot) : Variant();
}

bool TSpreadSheetCells::GetCell(int col, int row, TLVICell& cell) const {
    const Slot* slot = Find(col, row);
    if (!slot) return false;
    cell.Value = ValueOf(*slot);
    cell.Alignment = slot->alignment;
    cell.FormatIndex = slot->formatIndex;
    cell.CellType = slot->cellType;
    return true;
}

void TSpreadSheetCells::ForEachCell(const std::function<void(int col, int row, const VariantView& value)>& visit) const {
    Normalize();
    for (const Slot& slot : slots_) visit(slot.col, slot.row, ViewOf(slot));
}

size_t TSpreadSheetCells::StoredCells() const {
    Normalize();
    return slots_.size();
}

void TSpreadSheetCells::Clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    sorted_ = true;
    text_.clear();
    text_.shrink_to_fit();
    reusedText_.clear();
    reusedHeld_.clear();
    LastColumn = 0;
    LastRow = 0;
    colCount_ = 0;
    rowCount_ = 0;
}

void TSpreadSheetCells::Compact() {
    Normalize();
    slots_.shrink_to_fit();
    text_.shrink_to_fit();
    // Once the load is over no reader reports a text again.
    reusedText_ = {};
    reusedHeld_ = {};
}

size_t TSpreadSheetCells::RetainedBytes() const {
    return slots_.capacity() * sizeof(Slot) + text_.capacity() * sizeof(char16_t) +
           reusedHeld_.capacity() * sizeof(Variant) + reusedText_.size() * 32;
}

}  // namespace sheets
