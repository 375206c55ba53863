// The cells of one sheet, addressed by zero-based column and row.
//
// Storage is sparse: a cell costs one slot however far from the origin it
// lies, and texts live in one buffer per sheet. Slots are appended in the
// order the reader reports them and put in row, column order the first time
// they are read, the last report at a position winning.
//
// Limits: rows 0..kMaxRows-1, columns 0..kMaxCols-1 and at most kMaxCells
// reports per sheet; anything beyond is dropped, like a cell at a negative
// position.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spreadsheets/model/cell.h"

namespace lorvane::spreadsheets {

class TSpreadSheetCells {
public:
    static constexpr int32_t kMaxRows = 1048576;
    static constexpr int32_t kMaxCols = 16384;
    static constexpr size_t kMaxCells = 10000000;

    TSpreadSheetCells() = default;
    TSpreadSheetCells(const TSpreadSheetCells&) = delete;
    TSpreadSheetCells& operator=(const TSpreadSheetCells&) = delete;

    // Null where no cell is stored (any position, negative ones included).
    Variant GetCellValue(int col, int row) const;
    void GetCellValue(int col, int row, Variant& value) const { value = GetCellValue(col, row); }
    // False where no cell is stored.
    bool GetCell(int col, int row, TLVICell& cell) const;

    // Null and Empty values store nothing. Returns false when the cell was
    // dropped (position out of range, or a limit reached).
    bool SetCellValue(int col, int row, const Variant& value, TAlignment alignment, int formatIndex,
                      TLVICellType cellType);

    void Clear();
    // Gives back the spare room the load left behind; called once a load ends.
    void Compact();

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    void SetColCount(int n) { colCount_ = n; }
    void SetRowCount(int n) { rowCount_ = n; }
    size_t StoredCells() const;

    // Every stored cell in row, then column order.
    void ForEachCell(const std::function<void(int col, int row, const VariantView& value)>& visit) const;

    // Set by the dimensions event; they change the counts only without
    // AutoExtend.
    int LastColumn = 0;
    int LastRow = 0;
    bool AutoExtend = true;

    // Bytes held by the store (slots and text), for the memory figures.
    size_t RetainedBytes() const;

private:
    struct Slot {
        int32_t row;
        int32_t col;
        int32_t formatIndex;
        VarType type;
        TAlignment alignment;
        TLVICellType cellType;
        uint8_t ownTextBlock;  // the text fills a block of its own
        union {
            int64_t integer;
            double number;
            bool boolean;
            struct {
                uint32_t block;
                uint16_t offset;
                uint16_t length;  // both 0 for a text in a block of its own
            } text;
        } data;
    };
    static_assert(sizeof(Slot) == 24, "a stored cell is meant to take 24 bytes");

    // Slots and texts live in fixed blocks that never move, so a growing
    // sheet is not copied over and over while it loads; only the last block
    // of each is cut to size once the load ends.
    static constexpr size_t kBlockSlots = 4096;
    static constexpr size_t kFirstBlockSlots = 16;
    static constexpr size_t kTextBlock = 32768;  // UTF-16 units
    static constexpr size_t kFirstTextBlock = 256;
    static constexpr size_t kOwnBlockText = 4096;  // texts this long get a block
    struct TextBlock {
        std::unique_ptr<char16_t[]> data;
        uint32_t size = 0;
        uint32_t capacity = 0;
        bool own = false;  // holds one long text and nothing else
    };

    Slot& SlotAt(size_t i) const { return blocks_[i / kBlockSlots][i % kBlockSlots]; }
    void Append(const Slot& slot);
    void Normalize() const;
    const Slot* Find(int col, int row) const;
    bool StoreText(std::u16string_view text, const Variant& value, Slot& slot);
    std::u16string_view TextOf(const Slot& slot) const;
    VariantView ViewOf(const Slot& slot) const;
    Variant ValueOf(const Slot& slot) const;

    mutable std::vector<std::unique_ptr<Slot[]>> blocks_;
    mutable size_t count_ = 0;
    size_t lastBlockSlots_ = 0;  // room in the last block
    mutable bool sorted_ = true;
    std::vector<TextBlock> text_;
    // Where the texts the reader said it would report again are stored, by
    // the reader's key: a dense table for the keys up to a bound that grows
    // with the cells stored, so that a few cells naming far keys cost no
    // large table, and a map for the keys past it.
    struct StoredText {
        uint32_t block;
        uint16_t offset;
        uint16_t length;
        uint8_t ownTextBlock;
        uint8_t stored;
    };
    static constexpr size_t kDenseReuseKeys = 65536;  // besides two per stored cell
    StoredText* ReusedText(uint32_t key);
    std::vector<StoredText> reused_;
    std::unordered_map<uint32_t, StoredText> farReused_;
    int colCount_ = 0;
    int rowCount_ = 0;
};

}  // namespace lorvane::spreadsheets
